// Cartridge loading (iNES), the memory blocks a load allocates and their release, and the
// battery RAM file.
//
// iNES header: bytes 0-3 "NES" 0x1A; 4 program banks (16 KB); 5 VROM banks (8 KB); 6 bit 0
// vertical mirroring, bit 1 battery, bit 2 512-byte trainer, bit 3 four screens, bits 4-7 low
// mapper nibble; 7 bits 4-7 high mapper nibble, ignored when byte 7 is 0x44 (a common tag of
// old dumping tools that would otherwise read as a mapper number). Bytes 8-15 are ignored.
#include "famicom/cartridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/log.h"
#include "famicom/bus.h"
#include "famicom/mappers.h"
#include "famicom/video.h"
#include "platform/files.h"

namespace {

constexpr uint8_t kInesSignature[4] = {0x4E, 0x45, 0x53, 0x1A};
constexpr int kHeaderSize = 16;
constexpr uint8_t kHeaderVertical = 0x01;
constexpr uint8_t kHeaderBattery = 0x02;
constexpr uint8_t kHeaderTrainer = 0x04;
constexpr uint8_t kHeaderFourScreens = 0x08;
constexpr uint8_t kHeaderIgnoreHighNibble = 0x44;

uint8_t* AllocateZeroed(std::size_t size) { return static_cast<uint8_t*>(std::calloc(size, 1)); }

void FreeBlock(uint8_t*& block) {
  std::free(block);
  block = nullptr;
}

void ClearTables() {
  std::memset(FcMemory.FcPrgBanks, 0, sizeof FcMemory.FcPrgBanks);
  std::memset(FcMemory.FcChrBanks, 0, sizeof FcMemory.FcChrBanks);
  for (uint8_t*& page : FcMemory.FcCpuPages) page = FcMemory.FcAbsentPage;
  FcMemory.FcPatternPages[0] = FcMemory.FcPatternPages[1] = nullptr;
}

bool ReadExactly(std::FILE* file, uint8_t* into, std::size_t size) {
  return std::fread(into, 1, size, file) == size;
}

// Reads the battery RAM beside the cartridge; a missing file is not an error.
int32_t ReadBatteryRam(const char* path) {
  FcMemory.FcSavWriteDisabled = BuildSiblingName(FcMemory.FcSavName, path, ".sav");
  std::FILE* file = PlatformOpenFile(FcMemory.FcSavName, "rb");
  if (file == nullptr) return 0;
  LogPrintf("  Reading %s\n", FcMemory.FcSavName);
  bool complete = ReadExactly(file, FcMemory.FcSram, kFcSramSize);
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
  FcMemoryState& memory = FcMemory;
  LogPrintf("  Opening %s\n", path);
  std::FILE* file = PlatformOpenFile(path, "rb");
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
  memory.FcMapperNumber = header[6] >> 4;
  if (header[7] != kHeaderIgnoreHighNibble) memory.FcMapperNumber |= header[7] & 0xF0;
  memory.FcHasBattery = header[6] & kHeaderBattery;
  memory.FcPrgBankCount = header[4];
  memory.FcChrBankCount = header[5];
  FcPpu.PpuScreens = (header[6] & kHeaderFourScreens) != 0 ? 4 : 2;
  FcPpu.PpuMirroring = header[6] & kHeaderVertical;

  memory.FcSram = AllocateZeroed(kFcSramSize);
  if (memory.FcSram == nullptr) return fail();
  memory.FcPrgBanks[kFcPrgSlotSram] = memory.FcSram;
  if ((header[6] & kHeaderTrainer) != 0) {
    LogLine("  Reading 512-byte trainer");
    memory.FcTrainer = AllocateZeroed(0x800);
    if (memory.FcTrainer == nullptr || !ReadExactly(file, memory.FcTrainer, kFcTrainerSize))
      return fail();
    memory.FcPrgBanks[kFcPrgSlotTrainer] = memory.FcTrainer;
  }
  LogPrintf("  Allocate %d x 16k ROM Bank ", memory.FcPrgBankCount);
  if (ReadBanks(file, memory.FcPrgBanks, memory.FcPrgBankCount, kFcPrgBankSize) != 0) return fail();
  LogLine(" Ok");
  LogPrintf("  Allocate %d x 8k VROM Bank ", memory.FcChrBankCount);
  if (ReadBanks(file, memory.FcChrBanks, memory.FcChrBankCount, kFcChrBankSize) != 0) return fail();
  LogLine(" Ok");
  LogPrintf("  Closing %s\n", path);
  std::fclose(file);
  return 0;
}

}  // namespace

int32_t FcLoadCartridge(const char* path) {
  FcMemoryState& memory = FcMemory;
  ClearTables();
  memory.FcPrgBankCount = memory.FcChrBankCount = 0;
  LogLine("Allocating RAM Bank");
  memory.FcRam = AllocateZeroed(kFcRamSize);
  if (memory.FcRam == nullptr) return -1;
  memory.FcPrgBanks[kFcPrgSlotRam] = memory.FcRam;
  LogLine("Allocating VRAM Bank");
  memory.FcVram = AllocateZeroed(kFcVramSize);
  if (memory.FcVram == nullptr) return -1;
  for (int i = 0; i < 4; ++i)
    memory.FcChrBanks[kFcChrSlotVram + i] = memory.FcVram + i * kFcChrBankSize;
  LogLine("Allocating VROM Bank for 1K Bank Change");
  memory.FcChr1kBuffer = AllocateZeroed(kFcChr1kBufferSize);
  if (memory.FcChr1kBuffer == nullptr) return -1;
  memory.FcChrBanks[kFcChrSlot1kBuffer] = memory.FcChr1kBuffer;

  uint8_t header[kHeaderSize] = {};
  if (ReadCartridgeFile(path, header) != 0) return -1;
  if (memory.FcHasBattery != 0 && ReadBatteryRam(path) != 0) return -1;

  LogPrintf("Mapping Memory ( Type %d )\n", memory.FcMapperNumber);
  FcBusBuildMap();
  return FcMapperInit();
}

// The battery RAM goes back to its file first, unless the host turned that off.
void FcFreeCartridge() {
  FcMemoryState& memory = FcMemory;
  if (memory.FcHasBattery != 0 && memory.FcSavWriteDisabled == 0 && memory.FcSram != nullptr) {
    std::FILE* file = PlatformOpenFile(memory.FcSavName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", memory.FcSavName);
      std::fwrite(memory.FcSram, 1, kFcSramSize, file);
      std::fclose(file);
    }
  }
  FreeBlock(memory.FcRam);
  FreeBlock(memory.FcVram);
  FreeBlock(memory.FcChr1kBuffer);
  FreeBlock(memory.FcSram);
  FreeBlock(memory.FcTrainer);
  for (int bank = 0; bank < kFcMaxBanks; ++bank) {
    FreeBlock(memory.FcPrgBanks[bank]);
    FreeBlock(memory.FcChrBanks[bank]);
  }
  ClearTables();
  memory.FcHasBattery = 0;
}
