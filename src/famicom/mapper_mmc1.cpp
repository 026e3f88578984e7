// Mapper 1 (MMC1): registers are loaded serially, one bit per write (bit 0 of the value), the
// fifth write delivering five bits to the register chosen by address bits 13-14. A write with
// bit 7 set restarts the sequence. Large cartridges (512 KB) take the upper program bits from
// the character registers.
#include <initializer_list>

#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/mappers.h"

namespace {

constexpr uint8_t kMmc1Reset = 0x80;
constexpr int32_t kMmc1LastBit = 4;
constexpr int32_t kMmc1BigCartridgeBanks = 64;

int32_t HighBits() { return FcMapper.Mmc1PrgHigh2 | FcMapper.Mmc1PrgHigh; }

void MapSelectedProgram() {
  if (FcMapper.Mmc1Prg32 != 0)
    FcMapPrg32((HighBits() | FcMapper.Mmc1PrgBank) >> 1);
  else
    FcMapPrg16(FcMapper.Mmc1PrgSlot, HighBits() | FcMapper.Mmc1PrgBank);
}

// After a character register: the 16 KB modes first re-fix bank 15 of the current 256 KB
// half at 0xC000 (which only exists on 256 KB cartridges and up).
void RemapProgram() {
  if (FcMapper.Mmc1Prg32 == 0) FcMapPrg16(1, HighBits() | 15);
  MapSelectedProgram();
}

void Mmc1Control(int32_t s) {
  FcMirrorSync(~s & 1);
  FcScreensSync((s & 2) != 0 ? 2 : 1);
  FcMapper.Mmc1PrgSlot = 1 - ((s >> 2) & 1);
  FcMapper.Mmc1Prg32 = 1 - ((s >> 3) & 1);
  FcMapper.Mmc1Chr4 = (s >> 4) & 1;
}

void Mmc1Character0(int32_t s) {
  int32_t banks = FcMemory.FcPrgBankCount;
  FcMapper.Mmc1PrgHigh = s & (banks - 1) & 0x10;
  if (banks == kMmc1BigCartridgeBanks) FcMapper.Mmc1PrgHigh2 = FcMapper.Mmc1PrgHigh * 2;
  if (FcMapper.Mmc1Chr4 != 0)
    FcMapChr4(0, s & 15);
  else
    FcMapChr8(s & 15);
  RemapProgram();
}

void Mmc1Character1(int32_t s) {
  if (FcMapper.Mmc1Chr4 != 0) {
    FcMapper.Mmc1PrgHigh2 = (FcMemory.FcPrgBankCount - 1) & ((s & 0x10) * 2);
    FcMapChr4(1, s & 15);
  }
  RemapProgram();
}

void Mmc1Program(int32_t s) {
  FcMapper.Mmc1PrgBank = s & (FcMemory.FcPrgBankCount - 1) & 15;
  MapSelectedProgram();
}

void Mmc1Write(uint16_t address, uint8_t value) {
  int32_t& shift = FcMapper.Mmc1Shift;
  int32_t& count = FcMapper.Mmc1Count;
  if ((value & kMmc1Reset) != 0) {
    shift = count = 0;
    return;
  }
  // A count restored from a state file outside 0..4 cannot shift past the register: above
  // the last bit it counts as the last write.
  if (count < kMmc1LastBit) {
    shift |= (value & 1) << (count & 3);
    ++count;
    return;
  }
  int32_t s = (shift | (value & 1) << kMmc1LastBit) & 0x1F;
  shift = count = 0;
  switch ((address >> 13) & 3) {
    case 0:
      Mmc1Control(s);
      break;
    case 1:
      Mmc1Character0(s);
      break;
    case 2:
      Mmc1Character1(s);
      break;
    default:
      Mmc1Program(s);
      break;
  }
}

void Mmc1Serialize(StateIo& io) {
  for (int32_t* field : {&FcMapper.Mmc1PrgSlot, &FcMapper.Mmc1Prg32, &FcMapper.Mmc1Chr4,
                         &FcMapper.Mmc1Shift, &FcMapper.Mmc1Count, &FcMapper.Mmc1PrgBank,
                         &FcMapper.Mmc1PrgHigh, &FcMapper.Mmc1PrgHigh2}) {
    io.U32(*field);
  }
}

}  // namespace

extern const FcMapperOps FcMapperMmc1 = {
    .number = 1,
    .setup = FcMapFirstAndLastPrg16,
    .write = Mmc1Write,
    .serialize = Mmc1Serialize,
};
