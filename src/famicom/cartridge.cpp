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

#include "driver/emu.h"
#include "driver/log.h"
#include "famicom/bus.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"
#include "famicom/video.h"
#include "platform/files.h"

namespace {

constexpr int kHeaderSize = 16;
constexpr uint8_t kHeaderVertical = 0x01;
constexpr uint8_t kHeaderBattery = 0x02;
constexpr uint8_t kHeaderTrainer = 0x04;
constexpr uint8_t kHeaderFourScreens = 0x08;
constexpr uint8_t kHeaderIgnoreHighNibble = 0x44;

// Returns null when memory runs out, so each caller tests the result before using the block.
uint8_t* AllocateZeroed(std::size_t size) { return static_cast<uint8_t*>(std::calloc(size, 1)); }

// Takes the pointer by reference so that it ends up null. Since free accepts null, releasing a
// block twice or one never allocated does nothing.
void FreeBlock(uint8_t*& block) {
  std::free(block);
  block = nullptr;
}

// Only forgets pointers and frees nothing, so blocks must be released before their slots are
// cleared. Processor pages fall back to the absent page, which lives inside the state itself, so
// they never dangle.
void ClearTables(FcMemoryState& memory) {
  std::memset(memory.prgBanks, 0, sizeof memory.prgBanks);
  std::memset(memory.chrBanks, 0, sizeof memory.chrBanks);
  for (uint8_t*& page : memory.cpuPages) page = memory.absentPage;
  memory.patternPages[0] = memory.patternPages[1] = nullptr;
}

bool ReadExactly(std::FILE* file, uint8_t* into, std::size_t size) {
  return std::fread(into, 1, size, file) == size;
}

// Reads the battery RAM beside the cartridge; a missing file is not an error.
int32_t ReadBatteryRam(FcMemoryState& memory, const char* path) {
  // Set even when no file exists yet: a result of 0 here is what lets FcFreeCartridge write the
  // file later.
  memory.savWriteDisabled = BuildSiblingName(memory.savName, path, ".sav");
  std::FILE* file = PlatformOpenFile(memory.savName, "rb");
  if (file == nullptr) return 0;
  LogPrintf("  Reading %s\n", memory.savName);
  bool complete = ReadExactly(file, memory.sram, kFcSramSize);
  std::fclose(file);
  return complete ? 0 : -1;
}

// Each bank goes into its slot before it is read, so after a failure FcFreeCartridge still finds
// and frees it.
int32_t ReadBanks(std::FILE* file, uint8_t** slots, int32_t count, std::size_t size) {
  for (int32_t i = 0; i < count; ++i) {
    slots[i] = static_cast<uint8_t*>(std::malloc(size));
    if (slots[i] == nullptr || !ReadExactly(file, slots[i], size)) return -1;
  }
  return 0;
}

int32_t ReadCartridgeFile(FcMachine& m, const char* path, uint8_t* header) {
  FcMemoryState& memory = m.memory;
  LogPrintf("  Opening %s\n", path);
  std::FILE* file = PlatformOpenFile(path, "rb");
  if (file == nullptr) return -1;
  // Closes the file only. Blocks allocated so far stay in the state, and FcLoad releases them
  // through FcUnload.
  auto fail = [file] {
    std::fclose(file);
    return -1;
  };
  LogLine("  Reading Header");
  if (!ReadExactly(file, header, kHeaderSize) ||
      std::memcmp(header, kEmuInesSignature, sizeof kEmuInesSignature) != 0) {
    return fail();
  }
  // With byte 6 = 0x12 and byte 7 = 0x40, the low nibble gives 1 and the high one 0x40, so the
  // mapper is 0x41, or 65.
  memory.mapperNumber = header[6] >> 4;
  if (header[7] != kHeaderIgnoreHighNibble) memory.mapperNumber |= header[7] & 0xF0;
  memory.hasBattery = header[6] & kHeaderBattery;
  // A header byte counts at most 255 banks, so the cartridge's banks cannot run into the special
  // slots from 256 up.
  memory.prgBankCount = header[4];
  memory.chrBankCount = header[5];
  m.ppu.PpuScreens = (header[6] & kHeaderFourScreens) != 0 ? 4 : 2;
  m.ppu.PpuMirroring = header[6] & kHeaderVertical;

  // Allocated with or without a battery, because FcBusBuildMap points 0x6000-0x7FFF at it in
  // either case.
  memory.sram = AllocateZeroed(kFcSramSize);
  if (memory.sram == nullptr) return fail();
  memory.prgBanks[kFcPrgSlotSram] = memory.sram;
  if ((header[6] & kHeaderTrainer) != 0) {
    LogLine("  Reading 512-byte trainer");
    // A whole 2 KB page, as the page table maps nothing smaller; the file fills the first 512
    // bytes and the other 1536 stay zero.
    memory.trainer = AllocateZeroed(0x800);
    if (memory.trainer == nullptr || !ReadExactly(file, memory.trainer, kFcTrainerSize))
      return fail();
    memory.prgBanks[kFcPrgSlotTrainer] = memory.trainer;
  }
  LogPrintf("  Allocate %d x 16k ROM Bank ", memory.prgBankCount);
  // The file is read straight through without seeking, so trainer, program banks and VROM banks
  // must be read in this order.
  if (ReadBanks(file, memory.prgBanks, memory.prgBankCount, kFcPrgBankSize) != 0) return fail();
  LogLine(" Ok");
  LogPrintf("  Allocate %d x 8k VROM Bank ", memory.chrBankCount);
  if (ReadBanks(file, memory.chrBanks, memory.chrBankCount, kFcChrBankSize) != 0) return fail();
  LogLine(" Ok");
  LogPrintf("  Closing %s\n", path);
  std::fclose(file);
  return 0;
}

}  // namespace

int32_t FcLoadCartridge(FcMachine& m, const char* path) {
  FcMemoryState& memory = m.memory;
  ClearTables(memory);
  memory.prgBankCount = memory.chrBankCount = 0;
  LogLine("Allocating RAM Bank");
  memory.ram = AllocateZeroed(kFcRamSize);
  if (memory.ram == nullptr) return -1;
  memory.prgBanks[kFcPrgSlotRam] = memory.ram;
  LogLine("Allocating VRAM Bank");
  memory.vram = AllocateZeroed(kFcVramSize);
  if (memory.vram == nullptr) return -1;
  // The quarters point into one block: i = 3 puts vram + 0x6000 in slot 259.
  for (int i = 0; i < 4; ++i)
    memory.chrBanks[kFcChrSlotVram + i] = memory.vram + i * kFcChrBankSize;
  LogLine("Allocating VROM Bank for 1K Bank Change");
  memory.chr1kBuffer = AllocateZeroed(kFcChr1kBufferSize);
  if (memory.chr1kBuffer == nullptr) return -1;
  memory.chrBanks[kFcChrSlot1kBuffer] = memory.chr1kBuffer;

  uint8_t header[kHeaderSize] = {};
  if (ReadCartridgeFile(m, path, header) != 0) return -1;
  if (memory.hasBattery != 0 && ReadBatteryRam(memory, path) != 0) return -1;

  LogPrintf("Mapping Memory ( Type %d )\n", memory.mapperNumber);
  // Needs the RAM, battery RAM and trainer pointers set above, and must precede the mapper, whose
  // program pages it would otherwise overwrite with absent memory.
  FcBusBuildMap(memory);
  return FcMapperInit(m);
}

// The battery RAM goes back to its file first, unless the host turned that off.
void FcFreeCartridge(FcMemoryState& memory) {
  if (memory.hasBattery != 0 && memory.savWriteDisabled == 0 && memory.sram != nullptr) {
    std::FILE* file = PlatformOpenFile(memory.savName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", memory.savName);
      std::fwrite(memory.sram, 1, kFcSramSize, file);
      std::fclose(file);
    }
  }
  FreeBlock(memory.ram);
  FreeBlock(memory.vram);
  FreeBlock(memory.chr1kBuffer);
  FreeBlock(memory.sram);
  FreeBlock(memory.trainer);
  // Only the first 256 slots own their blocks. Those above are aliases of the blocks just freed,
  // or point inside them, and must not be freed again.
  for (int bank = 0; bank < kFcMaxBanks; ++bank) {
    FreeBlock(memory.prgBanks[bank]);
    FreeBlock(memory.chrBanks[bank]);
  }
  // Drops the aliases and page pointers that still refer to freed memory.
  ClearTables(memory);
  memory.hasBattery = 0;
}
