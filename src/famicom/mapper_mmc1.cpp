// Mapper 1 (MMC1): registers are loaded serially, one bit per write (bit 0 of the value), the
// fifth write delivering five bits to the register chosen by address bits 13-14. A write with
// bit 7 set restarts the sequence. Large cartridges (512 KB) take the upper program bits from
// the character registers.
#include "famicom/banks.h"
#include "famicom/mappers.h"
#include "famicom/memory.h"

namespace {

struct Mmc1Registers {
  int32_t PrgSlot;  // 16 KB mode: the slot the selectable bank goes to
  int32_t Prg32;    // 1: 32 KB program mode
  int32_t Chr4;     // 1: two 4 KB character pages
  int32_t Shift;
  int32_t Count;
  int32_t PrgBank;
  int32_t PrgHigh;
  int32_t PrgHigh2;
};
Mmc1Registers Mmc1{};

int32_t* const kMmc1State[] = {&Mmc1.PrgSlot, &Mmc1.Prg32,   &Mmc1.Chr4,    &Mmc1.Shift,
                               &Mmc1.Count,   &Mmc1.PrgBank, &Mmc1.PrgHigh, &Mmc1.PrgHigh2};

constexpr uint8_t kMmc1Reset = 0x80;
constexpr int32_t kMmc1LastBit = 4;
constexpr int32_t kMmc1BigCartridgeBanks = 64;

int32_t HighBits() { return Mmc1.PrgHigh2 | Mmc1.PrgHigh; }

void MapSelectedProgram() {
  if (Mmc1.Prg32 != 0)
    FcMapPrg32((HighBits() | Mmc1.PrgBank) >> 1);
  else
    FcMapPrg16(Mmc1.PrgSlot, HighBits() | Mmc1.PrgBank);
}

// After a character register: the 16 KB modes first re-fix bank 15 of the current 256 KB
// half at 0xC000 (which only exists on 256 KB cartridges and up).
void RemapProgram() {
  if (Mmc1.Prg32 == 0) FcMapPrg16(1, HighBits() | 15);
  MapSelectedProgram();
}

void Mmc1Setup() {
  Mmc1 = {};
  FcMapFirstAndLastPrg16();
}

void Mmc1Control(int32_t s) {
  FcMirrorSync(~s & 1);
  FcScreensSync((s & 2) != 0 ? 2 : 1);
  Mmc1.PrgSlot = 1 - ((s >> 2) & 1);
  Mmc1.Prg32 = 1 - ((s >> 3) & 1);
  Mmc1.Chr4 = (s >> 4) & 1;
}

void Mmc1Character0(int32_t s) {
  Mmc1.PrgHigh = s & (FcPrgBankCount - 1) & 0x10;
  if (FcPrgBankCount == kMmc1BigCartridgeBanks) Mmc1.PrgHigh2 = Mmc1.PrgHigh * 2;
  if (Mmc1.Chr4 != 0)
    FcMapChr4(0, s & 15);
  else
    FcMapChr8(s & 15);
  RemapProgram();
}

void Mmc1Character1(int32_t s) {
  if (Mmc1.Chr4 != 0) {
    Mmc1.PrgHigh2 = (FcPrgBankCount - 1) & ((s & 0x10) * 2);
    FcMapChr4(1, s & 15);
  }
  RemapProgram();
}

void Mmc1Program(int32_t s) {
  Mmc1.PrgBank = s & (FcPrgBankCount - 1) & 15;
  MapSelectedProgram();
}

void Mmc1Write(uint16_t address, uint8_t value) {
  if ((value & kMmc1Reset) != 0) {
    Mmc1.Shift = Mmc1.Count = 0;
    return;
  }
  // A count restored from a state file outside 0..4 cannot shift past the register: above
  // the last bit it counts as the last write.
  if (Mmc1.Count < kMmc1LastBit) {
    Mmc1.Shift |= (value & 1) << (Mmc1.Count & 3);
    ++Mmc1.Count;
    return;
  }
  int32_t s = (Mmc1.Shift | (value & 1) << kMmc1LastBit) & 0x1F;
  Mmc1.Shift = Mmc1.Count = 0;
  switch ((address >> 13) & 3) {
    case 0: Mmc1Control(s); break;
    case 1: Mmc1Character0(s); break;
    case 2: Mmc1Character1(s); break;
    default: Mmc1Program(s); break;
  }
}

}  // namespace

extern const FcMapper FcMapperMmc1 = {1,       Mmc1Setup, Mmc1Write,  nullptr,
                                      nullptr, nullptr,   kMmc1State, 8};
