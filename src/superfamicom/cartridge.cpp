// Cartridge loading: the image and its battery RAM into the memories, the layout the header
// asks for, and the memories' state chunk.
#include "superfamicom/cartridge.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "driver/emu.h"
#include "driver/log.h"
#include "driver/state.h"
#include "platform/files.h"
#include "superfamicom/bus.h"
#include "superfamicom/machine.h"

namespace {

constexpr char kSfcMemoryChunk[] = "SUPER FAMICOM Memory";
// Both are offsets into the image as loaded, after any copier header has been skipped. The ROM
// area is allocated whole and zeroed, so reading them stays in range even for a tiny image and
// then gives 0.
constexpr uint32_t kSfcHiRomSizeByte = 0xFFD7;
constexpr uint32_t kSfcLoRomSizeByte = 0x7FD7;

uint8_t* SfcAllocate(uint32_t size) { return static_cast<uint8_t*>(std::calloc(size, 1)); }

// Smallest k with 2^k >= banks; the header's size byte counts 1 KB units, a bank is 8 KB.
int32_t SfcExpectedSizeCode(SfcMachine& m) {
  // 128 banks (1 MB) give k = 7 and code 10; 96 banks round up to the same code.
  int32_t k = 0;
  while ((int64_t{1} << k) < m.memory.romBanks) ++k;
  return k + 3;
}

// Reads the battery RAM: a missing file is fine, a short one fails the load.
int32_t SfcReadSaveFile(SfcMachine& m, const char* path) {
  char name[kEmuPathSize];
  BuildSiblingName(name, path, ".sav");
  std::FILE* file = PlatformOpenFile(name, "rb");
  if (file == nullptr) return 0;
  LogPrintf("  Reading %s\n", name);
  // Only the first 8 KB of battery RAM are filled, and the rest stays zero from the allocation.
  // Bytes past 8 KB in a longer file are ignored.
  size_t got = std::fread(m.memory.sram, 1, kSfcSaveSize, file);
  std::fclose(file);
  return got == kSfcSaveSize ? 0 : -1;
}

int32_t SfcReadImage(SfcMachine& m, const char* path) {
  LogLine("Allocating ROM Space");
  LogPrintf("  Opening %s\n", path);
  std::FILE* file = PlatformOpenFile(path, "rb");
  if (file == nullptr) return -1;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return -1;
  }
  // Any remainder is taken as a copier header, and reading it moves the file on so that the image
  // proper lands at rom[0]. A file of 1,049,088 bytes leaves 512 over and still counts as 128
  // banks, since the division below drops the remainder.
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
  m.memory.romBanks = static_cast<int32_t>(banks < kSfcMaxRomBanks ? banks : kSfcMaxRomBanks);

  LogLine("Allocatint ROM Space");
  // The full 8 MB is allocated whatever the image size, because the memory map points pages at the
  // first 4 MB without looking at romBanks.
  m.memory.rom = SfcAllocate(kSfcRomSize);
  LogLine("Allocating RAM Space");
  m.memory.wram = SfcAllocate(kSfcWramSize + 1);
  LogLine("Allocating SRAM Space");
  m.memory.sram = SfcAllocate(kSfcSramSize + 1);
  // What was allocated stays in the machine on failure; SfcLoad releases it through SfcUnload.
  if (m.memory.rom == nullptr || m.memory.wram == nullptr || m.memory.sram == nullptr) {
    std::fclose(file);
    return -1;
  }
  LogPrintf("  Allocate %d x 8k Bank Memory ", m.memory.romBanks);
  size_t want = static_cast<size_t>(m.memory.romBanks) * kSfcBankSize;
  size_t got = std::fread(m.memory.rom, 1, want, file);
  std::fclose(file);
  if (got != want) return -1;
  LogLine(" Ok");
  LogPrintf("  Closing %s\n", path);
  return 0;
}

}  // namespace

SfcLayout SfcChooseLayout(SfcMachine& m) {
  int32_t code = SfcExpectedSizeCode(m);
  int hi = m.memory.rom[kSfcHiRomSizeByte];
  int lo = m.memory.rom[kSfcLoRomSizeByte];
  // HiROM is tested first, so it wins when both bytes match. A zero byte matches neither, as the
  // smallest code is 3.
  if (hi == code) {
    LogPrintf("  HiROM - (Hi %d : Lo %d : Ac : %d)\n", hi, lo, m.memory.romBanks);
    return SfcLayout::HiRom;
  }
  if (lo == code) {
    LogPrintf("  LoROM - (Hi %d : Lo %d : Ac %d)\n", hi, lo, m.memory.romBanks);
  } else {
    LogPrintf("  Map Error (force LoROM) - (Hi %d : Lo %d : Ac : %d)\n", hi, lo, m.memory.romBanks);
  }
  return SfcLayout::LoRom;
}

int32_t SfcCartLoad(SfcMachine& m, const char* path) {
  LogLine("Allocating IO Space");
  m.memory.ioRegs = SfcAllocate(kSfcIoSize);
  if (m.memory.ioRegs == nullptr) return -1;
  if (SfcReadImage(m, path) != 0) return -1;
  if (SfcReadSaveFile(m, path) != 0) return -1;
  LogLine("Mapping Memory");
  // This must come after the image is read: the choice needs romBanks and the header bytes, and
  // the page tables store pointers into the allocated memories.
  SfcMapMemory(m, SfcChooseLayout(m));
  return 0;
}

void SfcFreeMemories(SfcMachine& m) {
  for (uint8_t** memory : {&m.memory.ioRegs, &m.memory.rom, &m.memory.wram, &m.memory.sram}) {
    // Clearing each pointer makes a second call harmless. The page tables still hold the old
    // addresses, so the processor must not run until memory is mapped again.
    std::free(*memory);
    *memory = nullptr;
  }
}

void SfcMemorySerialize(StateIo& io) { io.Tag(kSfcMemoryChunk); }
