// Mapper 1 (MMC1): registers are loaded serially, one bit per write (bit 0 of the value), the
// fifth write delivering five bits to the register chosen by address bits 13-14. A write with
// bit 7 set restarts the sequence. Large cartridges (512 KB) take the upper program bits from
// the character registers. The full picture adds two things the chip does: it ignores a write
// on the cycle after another (the second write of a read-modify-write), and in 8 KB character
// mode it ignores bit 0 of the bank number (the plug-in model takes the value as an 8 KB bank).
#include <initializer_list>

#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/full_bus.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"

namespace {

constexpr uint8_t kMmc1Reset = 0x80;
constexpr int32_t kMmc1LastBit = 4;
constexpr int32_t kMmc1BigCartridgeBanks = 64;

int32_t HighBits(FcMachine& m) { return m.mapper.Mmc1PrgHigh2 | m.mapper.Mmc1PrgHigh; }

void MapSelectedProgram(FcMachine& m) {
  if (m.mapper.Mmc1Prg32 != 0)
    FcMapPrg32(m, (HighBits(m) | m.mapper.Mmc1PrgBank) >> 1);
  else
    FcMapPrg16(m, m.mapper.Mmc1PrgSlot, HighBits(m) | m.mapper.Mmc1PrgBank);
}

// After a character register: the 16 KB modes first re-fix bank 15 of the current 256 KB
// half at 0xC000 (which only exists on 256 KB cartridges and up).
void RemapProgram(FcMachine& m) {
  if (m.mapper.Mmc1Prg32 == 0) FcMapPrg16(m, 1, HighBits(m) | 15);
  MapSelectedProgram(m);
}

void Mmc1Control(FcMachine& m, int32_t s) {
  FcMirrorSync(m, ~s & 1);
  FcScreensSync(m, (s & 2) != 0 ? 2 : 1);
  m.mapper.Mmc1PrgSlot = 1 - ((s >> 2) & 1);
  m.mapper.Mmc1Prg32 = 1 - ((s >> 3) & 1);
  m.mapper.Mmc1Chr4 = (s >> 4) & 1;
}

void Mmc1Character0(FcMachine& m, int32_t s) {
  int32_t banks = m.memory.prgBankCount;
  m.mapper.Mmc1PrgHigh = s & (banks - 1) & 0x10;
  if (banks == kMmc1BigCartridgeBanks) m.mapper.Mmc1PrgHigh2 = m.mapper.Mmc1PrgHigh * 2;
  if (m.mapper.Mmc1Chr4 != 0)
    FcMapChr4(m, 0, s & 15);
  else
    FcMapChr8(m, m.fullPicture ? s >> 1 : s & 15);
  RemapProgram(m);
}

void Mmc1Character1(FcMachine& m, int32_t s) {
  if (m.mapper.Mmc1Chr4 != 0) {
    m.mapper.Mmc1PrgHigh2 = (m.memory.prgBankCount - 1) & ((s & 0x10) * 2);
    FcMapChr4(m, 1, s & 15);
  }
  RemapProgram(m);
}

void Mmc1Program(FcMachine& m, int32_t s) {
  m.mapper.Mmc1PrgBank = s & (m.memory.prgBankCount - 1) & 15;
  MapSelectedProgram(m);
}

void Mmc1Write(FcMachine& m, uint16_t address, uint8_t value) {
  int32_t& shift = m.mapper.Mmc1Shift;
  int32_t& count = m.mapper.Mmc1Count;
  if (m.fullPicture) {
    int64_t now = FcFullNow(m);
    bool consecutive = now - m.mapper.Mmc1LastWrite <= 1;
    m.mapper.Mmc1LastWrite = now;
    if (consecutive) return;
  }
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
      Mmc1Control(m, s);
      break;
    case 1:
      Mmc1Character0(m, s);
      break;
    case 2:
      Mmc1Character1(m, s);
      break;
    default:
      Mmc1Program(m, s);
      break;
  }
}

void Mmc1Serialize(FcMapperState& mapper, StateIo& io) {
  for (int32_t* field :
       {&mapper.Mmc1PrgSlot, &mapper.Mmc1Prg32, &mapper.Mmc1Chr4, &mapper.Mmc1Shift,
        &mapper.Mmc1Count, &mapper.Mmc1PrgBank, &mapper.Mmc1PrgHigh, &mapper.Mmc1PrgHigh2}) {
    io.U32(*field);
  }
}

}  // namespace

extern const FcMapperOps kFcMapperMmc1 = {
    .number = 1,
    .setup = FcMapFirstAndLastPrg16,
    .write = Mmc1Write,
    .serialize = Mmc1Serialize,
};
