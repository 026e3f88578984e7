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
#include "famicom/render.h"
#include "famicom/ppu.h"
#include "famicom/sound.h"

// Turns a cartridge file into heap blocks held by FcMemory, and points the processor's 2 KB page
// table at them. FcLoad clears the old machine, reads the cartridge, then starts the devices; any
// failing step ends in FcUnload, which releases whatever had been allocated so far. The bank
// tables hold the cartridge's own banks first and aliases of the RAM blocks in the slots from 256
// up, so a state file can name a page by index instead of by pointer. Saving and loading run the
// same serializing functions, whose order of calls is therefore the file format.
FcOptionsState FcOptions;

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
// The sound range stops at 0x4013 because 0x4014 is the sprite DMA port; 0x4015 is tested
// separately.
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

// Takes the pointer by reference and nulls it, so a second FcUnload, as when a load fails after
// FcClearMachine, frees nothing twice.
void FreeBlock(uint8_t*& block) {
  std::free(block);
  block = nullptr;
}

// Resets the tables without freeing anything, so the blocks must already be released or not yet
// allocated. Processor pages go to the absent page rather than null, which leaves no pointer into
// freed memory.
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
  // A nonzero result from building the name is kept as a flag that stops FcUnload from writing the
  // battery file.
  FcMemory.FcSavWriteDisabled = BuildSiblingName(FcMemory.FcSavName, path, ".sav");
  std::FILE* file = std::fopen(FcMemory.FcSavName, "rb");
  if (file == nullptr) return 0;
  LogPrintf("  Reading %s\n", FcMemory.FcSavName);
  // A file shorter than the full 8 KB counts as a failure and makes the whole load fail, unlike a
  // missing one.
  bool complete = ReadExactly(file, FcMemory.FcSram, kFcSramSize);
  std::fclose(file);
  return complete ? 0 : -1;
}

// Each block is stored in its slot before it is read, so after a short read or a failed allocation
// FcUnload can still find and free it. A count of 0 succeeds and reads nothing.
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
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return -1;
  // Closes the file only; blocks already allocated stay in FcMemory for FcLoad's call to FcUnload.
  auto fail = [file] {
    std::fclose(file);
    return -1;
  };
  LogLine("  Reading Header");
  if (!ReadExactly(file, header, kHeaderSize) ||
      std::memcmp(header, kInesSignature, sizeof kInesSignature) != 0) {
    return fail();
  }
  // Example: bytes 6 and 7 of 0x31 and 0x10 give 3 | 0x10 = 19. With 0x44 in byte 7 the result
  // would stay 3.
  memory.FcMapperNumber = header[6] >> 4;
  if (header[7] != kHeaderIgnoreHighNibble) memory.FcMapperNumber |= header[7] & 0xF0;
  // Holds 0 or 2, the masked bit itself, so it has to be tested against 0 and not compared with 1.
  memory.FcHasBattery = header[6] & kHeaderBattery;
  // A header byte gives at most 255 banks, which fits below slot 256, where the RAM aliases begin.
  memory.FcPrgBankCount = header[4];
  memory.FcChrBankCount = header[5];
  FcPpu.PpuScreens = (header[6] & kHeaderFourScreens) != 0 ? 4 : 2;
  FcPpu.PpuMirroring = header[6] & kHeaderVertical;

  // Allocated even without a battery, since pages 12 to 15 map it either way; the battery bit
  // decides only whether it is read from and written to disk.
  memory.FcSram = AllocateZeroed(kFcSramSize);
  if (memory.FcSram == nullptr) return fail();
  memory.FcPrgBanks[kFcPrgSlotSram] = memory.FcSram;
  if ((header[6] & kHeaderTrainer) != 0) {
    LogLine("  Reading 512-byte trainer");
    // A full 2 KB page is allocated although 512 bytes are read, because the block is mapped as
    // one processor page; the remainder stays zero.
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

// Processor pages below the cartridge's program ROM; 0x8000-0xFFFF start as absent memory,
// so a mapper that maps nothing there leaves zeros rather than an unmapped page.
void BuildProcessorMap() {
  FcMemoryState& memory = FcMemory;
  // All twelve pages share the one 2 KB block, so page 1 at 0x0800 shows the same bytes as page 0.
  for (int page = 0; page < kRamPages; ++page) memory.FcCpuPages[page] = memory.FcRam;
  for (int i = 0; i < 4; ++i) memory.FcCpuPages[kSramFirstPage + i] = memory.FcSram + i * 0x800;
  // Must follow the battery RAM loop, as it replaces that loop's third page: 12 + 2 = 14, and 14 *
  // 0x800 = 0x7000.
  if (memory.FcTrainer != nullptr) memory.FcCpuPages[kTrainerPage] = memory.FcTrainer;
  for (int page = kRomFirstPage; page < kFcCpuPageCount; ++page)
    memory.FcCpuPages[page] = memory.FcAbsentPage;
}

}  // namespace

// Expects the previous blocks to be freed already, since it overwrites their pointers. On failure
// it returns -1 and leaves the cleanup to the caller.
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
  // Runs before the mapper's setup; in the other order the absent pages would cover the program
  // ROM just mapped.
  BuildProcessorMap();
  return FcMapperInit();
}

// FcUnload comes first because it needs the old pointers, both to write the battery file and to
// free the blocks. FcOptions is not reset here, so the frame IRQ option carries over to the next
// cartridge.
void FcClearMachine() {
  FcUnload();
  FcCpu = {};
  FcMemory = {};
  FcMapper = {};
  FcPpu = {};
  FcRenderer = {};
  FcSound = {};
  FcPad = {};
}

int32_t FcLoad(const char* path) {
  FcClearMachine();
  if (FcLoadCartridge(path) != 0 || FcPpuInit() != 0 || FcSoundInit() != 0) {
    FcUnload();
    return -1;
  }
  FcPadInit();
  FcCpuReset();
  return 0;
}

// Keeps the loaded blocks and bank counts and rebuilds only the mapping and the device states,
// with no reading of the cartridge file.
void FcReset() {
  BuildProcessorMap();
  FcMapperInit();
  FcPpuReset();
  FcSoundInit();
  FcPadReset();
  FcCpuReset();
  FcPpu.FcLine = -1;
}

void FcUnload() {
  FcMemoryState& memory = FcMemory;
  FcPpuFree();
  // The battery file has to be written before FcSram is freed below. Clearing FcHasBattery at the
  // end keeps a repeated call from writing again.
  if (memory.FcHasBattery != 0 && memory.FcSavWriteDisabled == 0 && memory.FcSram != nullptr) {
    std::FILE* file = std::fopen(memory.FcSavName, "wb");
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
  // Stops at slot 255: the higher slots alias blocks already freed through their own pointers, and
  // freeing them here would be a double free.
  for (int bank = 0; bank < kFcMaxBanks; ++bank) {
    FreeBlock(memory.FcPrgBanks[bank]);
    FreeBlock(memory.FcChrBanks[bank]);
  }
  ClearTables();
  memory.FcHasBattery = 0;
}

// Ids other than 14 and 16 to 21 are ignored without an error.
void FcSetOption(int32_t id, uint32_t value) {
  if (id == kOptionFrameIrq)
    FcOptions.FrameIrq = value;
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
    // Collects the 256 bytes of the page named by the written value; 0x02 copies 0x0200 to 0x02FF.
    for (int i = 0; i < 256; ++i) page[i] = FcCpuPeek(static_cast<uint16_t>(value << 8 | i));
    return FcSpriteDma(page);
  }
  if (address == kPadPort1) return FcPadWrite(address, value);
  // Dropped here so that the write does not fall through to the mapper, which gets the addresses
  // no device above claims.
  if (address == kPadPort2) return;
  FcMapperWriteLow(address, value);
}

void FcMemorySerialize(StateIo& io) {
  io.Tag(kMemoryTag);
  io.Block(FcMemory.FcRam, kFcRamSize);
  io.Block(FcMemory.FcVram, kFcVramSize);
  io.Block(FcMemory.FcChr1kBuffer, kFcChr1kBufferSize);
  io.Block(FcMemory.FcSram, kFcSramSize);
  // Pages are stored as bank-table indices, because pointers differ from run to run. When saving,
  // the arrays are filled before U32 writes them; when loading, U32 fills them from the file.
  uint32_t pages[kFcCpuPageCount] = {};
  uint32_t patterns[kFcPatternPages] = {};
  if (io.Saving()) {
    for (int i = 0; i < kFcCpuPageCount; ++i) pages[i] = FcPrgIndexOfPage(FcMemory.FcCpuPages[i]);
    for (int i = 0; i < kFcPatternPages; ++i)
      patterns[i] = FcPatternIndexOfPage(FcMemory.FcPatternPages[i]);
  }
  for (uint32_t& index : pages) io.U32(index);
  for (uint32_t& index : patterns) io.U32(index);
  if (io.Loading()) {
    // Indices come from the file: one that designates nothing fails the load rather than
    // leaving a page the processor or the renderer would follow into nowhere.
    uint8_t* cpuPages[kFcCpuPageCount];
    uint8_t* patternPages[kFcPatternPages];
    for (int i = 0; i < kFcCpuPageCount; ++i) cpuPages[i] = FcPrgPageOfIndex(pages[i]);
    for (int i = 0; i < kFcPatternPages; ++i) patternPages[i] = FcPatternPageOfIndex(patterns[i]);
    for (uint8_t* page : cpuPages) {
      if (page == nullptr) io.Refuse();
    }
    for (uint8_t* page : patternPages) {
      if (page == nullptr) io.Refuse();
    }
    // The live tables are replaced only after both lists have passed, so a single bad index leaves
    // the current mapping in place.
    if (io.Ok()) {
      std::memcpy(FcMemory.FcCpuPages, cpuPages, sizeof cpuPages);
      std::memcpy(FcMemory.FcPatternPages, patternPages, sizeof patternPages);
    }
  }
  FcMapperSerialize(io);
}

namespace {

// The top-level chunk: the line counter, then each device's chunk in file order.
void SerializeMachine(StateIo& io) {
  io.Tag(kStateTag);
  io.U32(FcPpu.FcLine);
  // The line counter runs -1..260 (-2 just before it wraps); anything else is not a state
  // this console wrote.
  if (io.Loading() && (FcPpu.FcLine < -2 || FcPpu.FcLine > 260)) io.Refuse();
  FcCpuSerialize(io);
  FcMemorySerialize(io);
  FcPpuSerialize(io);
  FcSoundSerialize(io);
  FcPadSerialize(io);
}

}  // namespace

int32_t FcLoadState() {
  return StatePass(StateIo::Direction::kLoad, SerializeMachine);
}

int32_t FcSaveState() {
  return StatePass(StateIo::Direction::kSave, SerializeMachine);
}
