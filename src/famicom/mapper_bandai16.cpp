// Mapper 16 (Bandai FCG): eight 1 KB character banks, a 16 KB program bank at 0x8000 and a
// cycle counter, all on registers decoded by address & 15 anywhere in 0x6000-0xFFFF. The
// board has no battery RAM in this model: reads of 0x4018-0x7FFF give 0.
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/cpu.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"

namespace {

constexpr uint16_t kRegistersFirst = 0x6000;
// Loading the high byte takes off what one line's worth of polls is about to count.
constexpr int32_t kCounterHighAdjust = 112;

void Bandai16Write(FcMachine& m, uint16_t address, uint8_t value) {
  if (address < kRegistersFirst) return;
  int32_t reg = address & 15;
  switch (reg) {
    case 8:
      FcMapPrg16(m, 0, value & (m.memory.prgBankCount - 1));
      break;
    case 9:
      FcScreensSync(m, (value & 2) != 0 ? 1 : 2);
      FcMirrorSync(m, ~value & 1);
      break;
    case 10:
      m.mapper.Bandai16IrqEnable = value & 1;
      break;
    case 11:
      m.mapper.Bandai16IrqCounter = value;
      break;
    case 12:
      m.mapper.Bandai16IrqCounter = static_cast<int32_t>(
          static_cast<uint32_t>((value << 8) | m.mapper.Bandai16IrqCounter) - kCounterHighAdjust);
      break;
    default:
      if (reg < 8) FcMapChr1(m, reg, value & (8 * m.memory.chrBankCount - 1));
      break;
  }
}

uint8_t Bandai16Read(FcMachine&, uint16_t) { return 0; }

// Counts down a line's cycles a poll and keeps requesting the IRQ while below zero. The
// subtraction wraps rather than overflow on a counter restored far below zero.
int32_t Bandai16Irq(FcMachine& m) {
  if (m.mapper.Bandai16IrqEnable == 0) return 0;
  m.mapper.Bandai16IrqCounter =
      static_cast<int32_t>(static_cast<uint32_t>(m.mapper.Bandai16IrqCounter) - kFcCyclesPerLine);
  return m.mapper.Bandai16IrqCounter < 0 ? -1 : 0;
}

void Bandai16Serialize(FcMapperState& mapper, StateIo& io) {
  io.U32(mapper.Bandai16IrqEnable);
  io.U32(mapper.Bandai16IrqCounter);
}

}  // namespace

extern const FcMapperOps kFcMapperBandai16 = {
    .number = 16,
    .setup = FcMapFirstAndLastPrg16,
    .write = Bandai16Write,
    .writeLow = Bandai16Write,
    .read = Bandai16Read,
    .irq = Bandai16Irq,
    .serialize = Bandai16Serialize,
};
