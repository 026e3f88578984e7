// Cartridge loading and the memory map.
//
// Banks 0x80-0xFF mirror 0x00-0x7F. Within banks 0x00-0x7F (offsets o within the bank):
//   00-3F  0000-1FFF  work RAM, its first 8 KB in every bank
//          2000-5FFF  I/O registers (io.cpp)
//          6000-7FFF  battery RAM, its first 8 KB in every bank
//          8000-FFFF  ROM: LoROM 32 KB per bank, HiROM the upper half of a 64 KB bank
//   40-6F  ROM: LoROM the bank's 32 KB in both halves, HiROM 64 KB bank (b - 0x40)
//   70-77  battery RAM, all 512 KB, linear
//   78-7D  ROM, as 40-6F
//   7E-7F  work RAM, all 128 KB, linear
// Only the first 4 MB of the image are reachable this way.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "driver/emu.h"
#include "driver/log.h"
#include "driver/state.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/memory.h"

SfcMemoryState SfcMemory;

namespace {

constexpr char kSfcMemoryChunk[] = "SUPER FAMICOM Memory";
constexpr uint32_t kSfcHiRomSizeByte = 0xFFD7;
constexpr uint32_t kSfcLoRomSizeByte = 0x7FD7;
constexpr int kSfcPagesPerBank = 8;

uint8_t* SfcAllocate(uint32_t size) { return static_cast<uint8_t*>(std::calloc(size, 1)); }

void SfcMapPage(uint32_t bank, uint32_t page, SfcPageKind kind, uint8_t* storage) {
  for (uint32_t half : {0x00u, 0x80u}) {
    SfcSetPage(static_cast<int>((bank | half) * kSfcPagesPerBank + page), kind, storage);
  }
}

// ROM storage for page `page` (0..7) of bank `bank` (0x00..0x7F) in either layout.
uint8_t* SfcRomPage(SfcLayout layout, uint32_t bank, uint32_t page) {
  uint32_t offset = page * kSfcPageSize;
  if (layout == SfcLayout::LoRom) return SfcMemory.SfcRom + bank * 0x8000 + (offset & 0x7FFF);
  uint32_t romBank = bank < 0x40 ? bank : bank - 0x40;
  return SfcMemory.SfcRom + romBank * 0x10000 + offset;
}

void SfcMapCommonPages() {
  for (uint32_t bank = 0x00; bank < 0x40; ++bank) {
    SfcMapPage(bank, 0, kSfcPageRam, SfcMemory.SfcWram);
    SfcMapPage(bank, 1, kSfcPageIo, nullptr);
    SfcMapPage(bank, 2, kSfcPageIo, nullptr);
    SfcMapPage(bank, 3, kSfcPageRam, SfcMemory.SfcSram);
  }
  for (uint32_t bank = 0x70; bank < 0x78; ++bank) {
    for (uint32_t page = 0; page < kSfcPagesPerBank; ++page) {
      SfcMapPage(bank, page, kSfcPageRam,
                 SfcMemory.SfcSram + (bank - 0x70) * 0x10000 + page * kSfcPageSize);
    }
  }
  for (uint32_t bank = 0x7E; bank < 0x80; ++bank) {
    for (uint32_t page = 0; page < kSfcPagesPerBank; ++page) {
      SfcMapPage(bank, page, kSfcPageRam,
                 SfcMemory.SfcWram + (bank - 0x7E) * 0x10000 + page * kSfcPageSize);
    }
  }
}

// Smallest k with 2^k >= banks; the header's size byte counts 1 KB units, a bank is 8 KB.
int32_t SfcExpectedSizeCode() {
  int32_t k = 0;
  while ((int64_t{1} << k) < SfcMemory.SfcRomBanks) ++k;
  return k + 3;
}

// Reads the battery RAM: a missing file is fine, a short one fails the load.
int32_t SfcReadSaveFile(const char* path) {
  char name[kEmuPathSize];
  BuildSiblingName(name, path, ".sav");
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return 0;
  LogPrintf("  Reading %s\n", name);
  size_t got = std::fread(SfcMemory.SfcSram, 1, kSfcSaveSize, file);
  std::fclose(file);
  return got == kSfcSaveSize ? 0 : -1;
}

int32_t SfcReadImage(const char* path) {
  LogLine("Allocating ROM Space");
  LogPrintf("  Opening %s\n", path);
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return -1;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return -1;
  }
  if (size % kSfcBankSize != 0) {
    LogLine("  Reading Header");
    char header[kSfcCopierHeaderSize];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
      std::fclose(file);
      return -1;
    }
  }
  // An image larger than the ROM area is cut to its first 8 MB rather than overrunning it.
  long banks = size / static_cast<long>(kSfcBankSize);
  SfcMemory.SfcRomBanks = static_cast<int32_t>(banks < kSfcMaxRomBanks ? banks : kSfcMaxRomBanks);

  LogLine("Allocatint ROM Space");
  SfcMemory.SfcRom = SfcAllocate(kSfcRomSize);
  LogLine("Allocating RAM Space");
  SfcMemory.SfcWram = SfcAllocate(kSfcWramSize + 1);
  LogLine("Allocating SRAM Space");
  SfcMemory.SfcSram = SfcAllocate(kSfcSramSize + 1);
  if (SfcMemory.SfcRom == nullptr || SfcMemory.SfcWram == nullptr || SfcMemory.SfcSram == nullptr) {
    std::fclose(file);
    return -1;
  }
  LogPrintf("  Allocate %d x 8k Bank Memory ", SfcMemory.SfcRomBanks);
  size_t want = static_cast<size_t>(SfcMemory.SfcRomBanks) * kSfcBankSize;
  size_t got = std::fread(SfcMemory.SfcRom, 1, want, file);
  std::fclose(file);
  if (got != want) return -1;
  LogLine(" Ok");
  LogPrintf("  Closing %s\n", path);
  return 0;
}

}  // namespace

SfcLayout SfcChooseLayout() {
  int32_t code = SfcExpectedSizeCode();
  int hi = SfcMemory.SfcRom[kSfcHiRomSizeByte];
  int lo = SfcMemory.SfcRom[kSfcLoRomSizeByte];
  if (hi == code) {
    LogPrintf("  HiROM - (Hi %d : Lo %d : Ac : %d)\n", hi, lo, SfcMemory.SfcRomBanks);
    return SfcLayout::HiRom;
  }
  if (lo == code) {
    LogPrintf("  LoROM - (Hi %d : Lo %d : Ac %d)\n", hi, lo, SfcMemory.SfcRomBanks);
  } else {
    LogPrintf("  Map Error (force LoROM) - (Hi %d : Lo %d : Ac : %d)\n", hi, lo,
              SfcMemory.SfcRomBanks);
  }
  return SfcLayout::LoRom;
}

void SfcMapMemory(SfcLayout layout) {
  for (uint32_t bank = 0x00; bank < 0x80; ++bank) {
    for (uint32_t page = 0; page < kSfcPagesPerBank; ++page) {
      SfcMapPage(bank, page, kSfcPageRom, SfcRomPage(layout, bank, page));
    }
  }
  // The lower half of banks 00-3F, and the RAM banks, overwrite the ROM pages.
  SfcMapCommonPages();
}

int32_t SfcCartLoad(const char* path) {
  LogLine("Allocating IO Space");
  SfcMemory.SfcIoRegs = SfcAllocate(kSfcIoSize);
  if (SfcMemory.SfcIoRegs == nullptr) return -1;
  if (SfcReadImage(path) != 0) return -1;
  if (SfcReadSaveFile(path) != 0) return -1;
  LogLine("Mapping Memory");
  SfcMapMemory(SfcChooseLayout());
  return 0;
}

void SfcFreeMemories() {
  for (uint8_t** memory :
       {&SfcMemory.SfcIoRegs, &SfcMemory.SfcRom, &SfcMemory.SfcWram, &SfcMemory.SfcSram}) {
    std::free(*memory);
    *memory = nullptr;
  }
}

void SfcMemorySerialize(StateIo& io) { io.Tag(kSfcMemoryChunk); }
