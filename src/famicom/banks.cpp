// Bank-switching primitives and the page indices of the state file.
#include "famicom/banks.h"

#include <cstring>

#include "famicom/bus.h"
#include "famicom/cpu.h"
#include "famicom/machine.h"
#include "famicom/video.h"

namespace {

constexpr int kRomFirstPage = 16;  // 0x8000
constexpr int kPagesPer8k = 4;
constexpr int kPagesPerBank = 8;  // 2 KB pieces of a 16 KB bank
constexpr int32_t kChr1kSize = 0x400;

bool IsBank(int32_t bank) { return bank >= 0 && bank < kFcMaxBanks; }

uint8_t* ProgramBank(const FcMemoryState& memory, int32_t bank) {
  return IsBank(bank) ? memory.prgBanks[bank] : nullptr;
}
uint8_t* VromBank(const FcMemoryState& memory, int32_t bank) {
  return IsBank(bank) ? memory.chrBanks[bank] : nullptr;
}

void PointPages(FcMemoryState& memory, int firstPage, uint8_t* from, int count) {
  for (int i = 0; i < count; ++i) memory.cpuPages[firstPage + i] = from + i * 0x800;
}

bool Within(const uint8_t* at, const uint8_t* block, int32_t size) {
  return block != nullptr && reinterpret_cast<uintptr_t>(at) - reinterpret_cast<uintptr_t>(block) <
                                 static_cast<uintptr_t>(size);
}

// The 4 KB half (index mod 2) of character slot (index div 2); null for an empty slot.
uint8_t* DesignatedPatternPage(const FcMemoryState& memory, uint32_t index) {
  uint8_t* data = memory.chrBanks[index / 2];
  return data != nullptr ? data + (index % 2) * kFcPatternPageSize : nullptr;
}

// 2 KB pieces a bank-table slot holds.
int PiecesOfPrgSlot(int slot) {
  if (slot == kFcPrgSlotRam || slot == kFcPrgSlotTrainer) return 1;
  if (slot == kFcPrgSlotSram) return kFcSramSize / 0x800;
  return kPagesPerBank;
}

}  // namespace

int32_t FcMapPrg16(FcMachine& m, int32_t slot, int32_t bank) {
  uint8_t* data = ProgramBank(m.memory, bank);
  if (data == nullptr || slot < 0 || slot > 1) return -1;
  PointPages(m.memory, kRomFirstPage + slot * kPagesPerBank, data, kPagesPerBank);
  return 0;
}

int32_t FcMapPrg32(FcMachine& m, int32_t bank) {
  if (bank < 0 || bank >= kFcMaxBanks / 2) return -1;
  uint8_t* low = ProgramBank(m.memory, 2 * bank);
  uint8_t* high = ProgramBank(m.memory, 2 * bank + 1);
  if (low == nullptr || high == nullptr) return -1;
  PointPages(m.memory, kRomFirstPage, low, kPagesPerBank);
  PointPages(m.memory, kRomFirstPage + kPagesPerBank, high, kPagesPerBank);
  return 0;
}

int32_t FcMapPrg8(FcMachine& m, int32_t slot, int32_t bank) {
  uint8_t* data = bank >= 0 ? ProgramBank(m.memory, bank / 2) : nullptr;
  if (data == nullptr || slot < 0 || slot > 3) return -1;
  PointPages(m.memory, kRomFirstPage + slot * kPagesPer8k, data + (bank % 2) * 0x2000, kPagesPer8k);
  return 0;
}

int32_t FcMapChr8(FcMachine& m, int32_t bank) {
  FcPpuCatchUp(m);
  uint8_t* data = VromBank(m.memory, bank);
  int32_t result = 0;
  if (data == nullptr) {
    data = m.memory.vram;
    result = -1;
  }
  m.memory.patternPages[0] = data;
  m.memory.patternPages[1] = data + kFcPatternPageSize;
  return result;
}

int32_t FcMapChr4(FcMachine& m, int32_t half, int32_t bank) {
  if (half < 0 || half > 1) return -1;
  FcPpuCatchUp(m);
  uint8_t* data = bank >= 0 ? VromBank(m.memory, bank / 2) : nullptr;
  if (data == nullptr) {
    m.memory.patternPages[half] = m.memory.vram + half * kFcPatternPageSize;
    return -1;
  }
  m.memory.patternPages[half] = data + (bank % 2) * kFcPatternPageSize;
  return 0;
}

// 1 KB banks are staged: the piece is copied into the staging buffer, which the pattern page
// points at, so a 4 KB page can be assembled from four unrelated pieces.
int32_t FcMapChr1(FcMachine& m, int32_t slot, int32_t bank) {
  if (slot < 0 || slot > 7) return -1;
  FcPpuCatchUp(m);
  m.memory.patternPages[slot / 4] = m.memory.chr1kBuffer + (slot / 4) * kFcPatternPageSize;
  uint8_t* data = bank >= 0 ? VromBank(m.memory, bank / 8) : nullptr;
  if (data == nullptr) return -1;
  std::memcpy(m.memory.chr1kBuffer + slot * kChr1kSize, data + (bank % 8) * kChr1kSize, kChr1kSize);
  return 0;
}

int32_t FcMapChrRam8(FcMachine& m, int32_t bank) {
  FcPpuCatchUp(m);
  uint8_t* quarter = m.memory.vram + (bank & 3) * kFcChrBankSize;
  m.memory.patternPages[0] = quarter;
  m.memory.patternPages[1] = quarter + kFcPatternPageSize;
  return 0;
}

uint8_t* FcPrgPageOfIndex(FcMemoryState& memory, uint32_t index) {
  if (index >= kFcPrgPageIndices) return nullptr;
  int slot = static_cast<int>(index / kPagesPerBank);
  int piece = static_cast<int>(index % kPagesPerBank);
  if (piece >= PiecesOfPrgSlot(slot)) return nullptr;
  uint8_t* data = memory.prgBanks[slot];
  if (data == nullptr) return slot < kFcMaxBanks ? memory.absentPage : nullptr;
  return data + piece * 0x800;
}

// A VROM bank the cartridge lacks reads as the matching half of character RAM, which is where
// the character primitives point a page for such a bank.
uint8_t* FcPatternPageOfIndex(FcMemoryState& memory, uint32_t index) {
  if (index >= kFcPatternPageIndices) return nullptr;
  uint8_t* page = DesignatedPatternPage(memory, index);
  if (page == nullptr && memory.vram != nullptr)
    return memory.vram + (index % 2) * kFcPatternPageSize;
  return page;
}

uint32_t FcPrgIndexOfPage(FcMemoryState& memory, const uint8_t* page) {
  for (uint32_t index = 0; index < kFcPrgPageIndices; ++index) {
    if (FcPrgPageOfIndex(memory, index) == page) return index;
  }
  return 0;
}

// Character RAM is found at its own slots (its first 8 KB are 512 and 513), never through an
// empty VROM slot.
uint32_t FcPatternIndexOfPage(const FcMemoryState& memory, const uint8_t* page) {
  for (uint32_t index = 0; index < kFcPatternPageIndices; ++index) {
    if (DesignatedPatternPage(memory, index) == page) return index;
  }
  return 0;
}

bool FcPatternPageWritable(const FcMemoryState& memory, const uint8_t* page) {
  if (Within(page, memory.vram, kFcVramSize)) return true;
  // Without VROM the board's character memory is RAM, and the staging buffer stands in for it.
  return memory.chrBankCount == 0 && Within(page, memory.chr1kBuffer, kFcChr1kBufferSize);
}
