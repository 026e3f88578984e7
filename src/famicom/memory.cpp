// Cartridge loading (iNES), the memory blocks and their lifetime, the routing of the I/O
// window, and the console-level operations and state file.
//
// iNES header: bytes 0-3 "NES" 0x1A; 4 program banks (16 KB); 5 VROM banks (8 KB); 6 bit 0
// vertical mirroring, bit 1 battery, bit 2 512-byte trainer, bit 3 four screens, bits 4-7 low
// mapper nibble; 7 bits 4-7 high mapper nibble, ignored when byte 7 is 0x44 (a common tag of
// old dumping tools that would otherwise read as a mapper number). Bytes 8-15 are ignored.
#include "famicom/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/log.h"
#include "driver/state.h"
#include "famicom/banks.h"
#include "famicom/cpu.h"
#include "famicom/mappers.h"
#include "famicom/pad.h"
#include "famicom/ppu.h"
#include "famicom/sound.h"

uint8_t* FcVram = nullptr;
uint8_t* FcChr1kBuffer = nullptr;
uint8_t* FcSram = nullptr;
uint8_t* FcTrainer = nullptr;
uint8_t* FcPrgBanks[kFcPrgSlots] = {};
uint8_t* FcChrBanks[kFcChrSlots] = {};
uint8_t FcAbsentPage[0x800] = {};

int32_t FcPrgBankCount = 0;
int32_t FcChrBankCount = 0;
int32_t FcMapperNumber = 0;
int32_t FcHasBattery = 0;
char FcSavName[kEmuPathSize] = {};
int32_t FcSavWriteDisabled = -1;
uint32_t FcFrameIrqSetting = 0;

namespace {

constexpr uint8_t kInesSignature[4] = {0x4E, 0x45, 0x53, 0x1A};
constexpr int kHeaderSize = 16;
constexpr uint8_t kHeaderVertical = 0x01;
constexpr uint8_t kHeaderBattery = 0x02;
constexpr uint8_t kHeaderTrainer = 0x04;
constexpr uint8_t kHeaderFourScreens = 0x08;
constexpr uint8_t kHeaderIgnoreHighNibble = 0x44;

constexpr uint16_t kPadPort1 = 0x4016;
constexpr uint16_t kPadPort2 = 0x4017;
constexpr uint16_t kSpriteDmaPort = 0x4014;
constexpr uint16_t kSoundStatusPort = 0x4015;
constexpr uint16_t kSoundLast = 0x4013;
constexpr int32_t kOptionFrameIrq = 14;
constexpr int32_t kOptionSoundFirst = 16;
constexpr int32_t kOptionSoundLast = 21;

constexpr int kRamPages = 12;       // 0x0000-0x5FFF
constexpr int kSramFirstPage = 12;  // 0x6000
constexpr int kTrainerPage = 14;    // 0x7000
constexpr int kRomFirstPage = 16;

constexpr char kStateTag[] = "FAMICOM State File";
constexpr char kMemoryTag[] = "FAMICOM Memory";

uint8_t* AllocateZeroed(std::size_t size) { return static_cast<uint8_t*>(std::calloc(size, 1)); }

void FreeBlock(uint8_t*& block) {
  std::free(block);
  block = nullptr;
}

void ClearTables() {
  std::memset(FcPrgBanks, 0, sizeof FcPrgBanks);
  std::memset(FcChrBanks, 0, sizeof FcChrBanks);
  for (uint8_t*& page : FcCpuPages) page = FcAbsentPage;
  FcPatternPages[0] = FcPatternPages[1] = nullptr;
}

bool ReadExactly(std::FILE* file, uint8_t* into, std::size_t size) {
  return std::fread(into, 1, size, file) == size;
}

// Reads the battery RAM beside the cartridge; a missing file is not an error.
int32_t ReadBatteryRam(const char* path) {
  FcSavWriteDisabled = BuildSiblingName(FcSavName, path, ".sav");
  std::FILE* file = std::fopen(FcSavName, "rb");
  if (file == nullptr) return 0;
  LogPrintf("  Reading %s\n", FcSavName);
  bool complete = ReadExactly(file, FcSram, kFcSramSize);
  std::fclose(file);
  return complete ? 0 : -1;
}

int32_t ReadBanks(std::FILE* file, uint8_t** slots, int32_t count, std::size_t size) {
  for (int32_t i = 0; i < count; ++i) {
    slots[i] = static_cast<uint8_t*>(std::malloc(size));
    if (slots[i] == nullptr || !ReadExactly(file, slots[i], size)) return -1;
  }
  return 0;
}

int32_t ReadCartridgeFile(const char* path, uint8_t* header) {
  LogPrintf("  Opening %s\n", path);
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return -1;
  auto fail = [file] {
    std::fclose(file);
    return -1;
  };
  LogLine("  Reading Header");
  if (!ReadExactly(file, header, kHeaderSize) ||
      std::memcmp(header, kInesSignature, sizeof kInesSignature) != 0) {
    return fail();
  }
  FcMapperNumber = header[6] >> 4;
  if (header[7] != kHeaderIgnoreHighNibble) FcMapperNumber |= header[7] & 0xF0;
  FcHasBattery = header[6] & kHeaderBattery;
  FcPrgBankCount = header[4];
  FcChrBankCount = header[5];
  PpuScreens = (header[6] & kHeaderFourScreens) != 0 ? 4 : 2;
  PpuMirroring = header[6] & kHeaderVertical;

  FcSram = AllocateZeroed(kFcSramSize);
  if (FcSram == nullptr) return fail();
  FcPrgBanks[kFcPrgSlotSram] = FcSram;
  if ((header[6] & kHeaderTrainer) != 0) {
    LogLine("  Reading 512-byte trainer");
    FcTrainer = AllocateZeroed(0x800);
    if (FcTrainer == nullptr || !ReadExactly(file, FcTrainer, kFcTrainerSize)) return fail();
    FcPrgBanks[kFcPrgSlotTrainer] = FcTrainer;
  }
  LogPrintf("  Allocate %d x 16k ROM Bank ", FcPrgBankCount);
  if (ReadBanks(file, FcPrgBanks, FcPrgBankCount, kFcPrgBankSize) != 0) return fail();
  LogLine(" Ok");
  LogPrintf("  Allocate %d x 8k VROM Bank ", FcChrBankCount);
  if (ReadBanks(file, FcChrBanks, FcChrBankCount, kFcChrBankSize) != 0) return fail();
  LogLine(" Ok");
  LogPrintf("  Closing %s\n", path);
  std::fclose(file);
  return 0;
}

// Processor pages below the cartridge's program ROM; 0x8000-0xFFFF start as absent memory,
// so a mapper that maps nothing there leaves zeros rather than an unmapped page.
void BuildProcessorMap() {
  for (int page = 0; page < kRamPages; ++page) FcCpuPages[page] = FcRam;
  for (int i = 0; i < 4; ++i) FcCpuPages[kSramFirstPage + i] = FcSram + i * 0x800;
  if (FcTrainer != nullptr) FcCpuPages[kTrainerPage] = FcTrainer;
  for (int page = kRomFirstPage; page < kFcCpuPageCount; ++page) FcCpuPages[page] = FcAbsentPage;
}

}  // namespace

int32_t FcLoadCartridge(const char* path) {
  ClearTables();
  FcPrgBankCount = FcChrBankCount = 0;
  LogLine("Allocating RAM Bank");
  FcRam = AllocateZeroed(kFcRamSize);
  if (FcRam == nullptr) return -1;
  FcPrgBanks[kFcPrgSlotRam] = FcRam;
  LogLine("Allocating VRAM Bank");
  FcVram = AllocateZeroed(kFcVramSize);
  if (FcVram == nullptr) return -1;
  for (int i = 0; i < 4; ++i) FcChrBanks[kFcChrSlotVram + i] = FcVram + i * kFcChrBankSize;
  LogLine("Allocating VROM Bank for 1K Bank Change");
  FcChr1kBuffer = AllocateZeroed(kFcChr1kBufferSize);
  if (FcChr1kBuffer == nullptr) return -1;
  FcChrBanks[kFcChrSlot1kBuffer] = FcChr1kBuffer;

  uint8_t header[kHeaderSize] = {};
  if (ReadCartridgeFile(path, header) != 0) return -1;
  if (FcHasBattery != 0 && ReadBatteryRam(path) != 0) return -1;

  LogPrintf("Mapping Memory ( Type %d )\n", FcMapperNumber);
  BuildProcessorMap();
  return FcMapperInit();
}

int32_t FcLoad(const char* path) {
  FcLine = -1;
  FcFrameIrqSetting = 0;
  if (FcLoadCartridge(path) != 0 || FcPpuInit() != 0 || FcSoundInit() != 0) {
    FcUnload();
    return -1;
  }
  FcPadInit();
  FcCpuReset();
  return 0;
}

void FcReset() {
  BuildProcessorMap();
  FcMapperInit();
  FcPpuReset();
  FcSoundInit();
  FcPadReset();
  FcCpuReset();
  FcLine = -1;
}

void FcUnload() {
  FcPpuFree();
  if (FcHasBattery != 0 && FcSavWriteDisabled == 0 && FcSram != nullptr) {
    std::FILE* file = std::fopen(FcSavName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", FcSavName);
      std::fwrite(FcSram, 1, kFcSramSize, file);
      std::fclose(file);
    }
  }
  FreeBlock(FcRam);
  FreeBlock(FcVram);
  FreeBlock(FcChr1kBuffer);
  FreeBlock(FcSram);
  FreeBlock(FcTrainer);
  for (int bank = 0; bank < kFcMaxBanks; ++bank) {
    FreeBlock(FcPrgBanks[bank]);
    FreeBlock(FcChrBanks[bank]);
  }
  ClearTables();
  FcHasBattery = 0;
}

void FcSetOption(int32_t id, uint32_t value) {
  if (id == kOptionFrameIrq)
    FcFrameIrqSetting = value;
  else if (id >= kOptionSoundFirst && id <= kOptionSoundLast)
    FcSoundSetOption(id, value);
}

uint8_t FcIoRead(uint16_t address) {
  if (address >= kFcPpuFirst && address <= kFcPpuLast) return FcPpuRead(address);
  if ((address >= kFcSoundFirst && address <= kSoundLast) || address == kSoundStatusPort) {
    return FcSoundRead(address);
  }
  if (address == kPadPort1 || address == kPadPort2) return FcPadRead(address);
  return FcMapperRead(address);
}

void FcIoWrite(uint16_t address, uint8_t value) {
  if (address >= kFcPpuFirst && address <= kFcPpuLast) return FcPpuWrite(address, value);
  if ((address >= kFcSoundFirst && address <= kSoundLast) || address == kSoundStatusPort) {
    return FcSoundWrite(address, value);
  }
  if (address == kSpriteDmaPort) {
    uint8_t page[256];
    for (int i = 0; i < 256; ++i) page[i] = FcCpuPeek(static_cast<uint16_t>(value << 8 | i));
    return FcSpriteDma(page);
  }
  if (address == kPadPort1) return FcPadWrite(address, value);
  if (address == kPadPort2) return;
  FcMapperWriteLow(address, value);
}

int32_t FcMemoryLoadState() {
  if (StateReadTag(kMemoryTag) != 0) return -1;
  if (StateReadBlock(FcRam, kFcRamSize) != 0 || StateReadBlock(FcVram, kFcVramSize) != 0 ||
      StateReadBlock(FcChr1kBuffer, kFcChr1kBufferSize) != 0 ||
      StateReadBlock(FcSram, kFcSramSize) != 0) {
    return -1;
  }
  // Indices come from the file: one that designates nothing fails the load rather than
  // leaving a page the processor or the renderer would follow into nowhere.
  uint8_t* pages[kFcCpuPageCount];
  for (uint8_t*& page : pages) {
    page = FcPrgPageOfIndex(StateRead32());
    if (page == nullptr) return -1;
  }
  uint8_t* patterns[kFcPatternPages];
  for (uint8_t*& page : patterns) {
    page = FcPatternPageOfIndex(StateRead32());
    if (page == nullptr) return -1;
  }
  std::memcpy(FcCpuPages, pages, sizeof pages);
  std::memcpy(FcPatternPages, patterns, sizeof patterns);
  return FcMapperLoadState();
}

int32_t FcMemorySaveState() {
  if (StateWriteTag(kMemoryTag) != 0) return -1;
  StateWriteBlock(FcRam, kFcRamSize);
  StateWriteBlock(FcVram, kFcVramSize);
  StateWriteBlock(FcChr1kBuffer, kFcChr1kBufferSize);
  StateWriteBlock(FcSram, kFcSramSize);
  for (uint8_t* page : FcCpuPages) StateWrite32(FcPrgIndexOfPage(page));
  for (uint8_t* page : FcPatternPages) StateWrite32(FcPatternIndexOfPage(page));
  return FcMapperSaveState();
}

int32_t FcLoadState() {
  if (StateReadTag(kStateTag) != 0) return -1;
  auto line = static_cast<int32_t>(StateRead32());
  // The line counter runs -1..260 (-2 just before it wraps); anything else is not a state
  // this console wrote.
  if (line < -2 || line > 260) return -1;
  FcLine = line;
  if (FcCpuLoadState() != 0 || FcMemoryLoadState() != 0 || FcPpuLoadState() != 0 ||
      FcSoundLoadState() != 0 || FcPadLoadState() != 0) {
    return -1;
  }
  return 0;
}

int32_t FcSaveState() {
  if (StateWriteTag(kStateTag) != 0) return -1;
  StateWrite32(static_cast<uint32_t>(FcLine));
  if (FcCpuSaveState() != 0 || FcMemorySaveState() != 0 || FcPpuSaveState() != 0 ||
      FcSoundSaveState() != 0 || FcPadSaveState() != 0) {
    return -1;
  }
  return 0;
}
