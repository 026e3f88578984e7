// Mapper 6 (FFE F4xxx copier boards): one write selects a 16 KB program bank at 0x8000 and a
// quarter of the 32 KB character RAM; the copier's own registers sit in the I/O window
// (decoded by address & 0xFFF, so 0x22FE and 0x42FE act alike) and include a cycle counter
// that raises an IRQ when it passes 0xFFFF.
#include "famicom/banks.h"
#include "famicom/cpu.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"

namespace {

constexpr uint16_t kLowRegisterMask = 0xFFF;
constexpr uint16_t kScreens = 0x2FE;
constexpr uint16_t kMirroring = 0x2FF;
constexpr uint16_t kIrqDisable = 0x501;
constexpr uint16_t kIrqCounterLow = 0x502;
constexpr uint16_t kIrqCounterHigh = 0x503;  // also enables
constexpr int32_t kCounterEnd = 0x10000;
constexpr int32_t kFixedBank = 7;  // what the board's loader expects at 0xC000

// On a cartridge with fewer than eight banks 0xC000 keeps the absent memory it starts with.
void Ffe6Setup(FcMachine& m) {
  FcMapPrg16(m, 0, 0);
  FcMapPrg16(m, 1, kFixedBank);
}

void Ffe6Write(FcMachine& m, uint16_t, uint8_t value) {
  FcMapPrg16(m, 0, (value >> 2) & 15);
  FcMapChrRam8(m, value & 3);
}

void Ffe6WriteLow(FcMachine& m, uint16_t address, uint8_t value) {
  if (address >= 0x6000) return FcMapperWriteBatteryRam(m, address, value);
  switch (address & kLowRegisterMask) {
    case kScreens:
      FcScreensSync(m, (value & 0x10) != 0 ? 2 : 1);
      break;
    case kMirroring:
      FcMirrorSync(m, (~value >> 4) & 1);
      break;
    case kIrqDisable:
      m.mapper.Ffe6IrqEnable = 0;
      break;
    case kIrqCounterLow:
      m.mapper.Ffe6IrqCounter = value;
      break;
    case kIrqCounterHigh:
      m.mapper.Ffe6IrqEnable = 1;
      m.mapper.Ffe6IrqCounter |= value << 8;
      break;
    default:
      break;
  }
}

// Counts processor cycles, one line's worth a poll, from the value set up to 0x10000.
int32_t Ffe6Irq(FcMachine& m) {
  if (m.mapper.Ffe6IrqEnable == 0 || m.mapper.Ffe6IrqCounter == 0) return 0;
  if (m.mapper.Ffe6IrqCounter >= kCounterEnd - kFcCyclesPerLine) {
    m.mapper.Ffe6IrqCounter = 0;
    return -1;
  }
  m.mapper.Ffe6IrqCounter += kFcCyclesPerLine;
  return 0;
}

void Ffe6Serialize(FcMapperState& mapper, StateIo& io) {
  io.U32(mapper.Ffe6IrqEnable);
  io.U32(mapper.Ffe6IrqCounter);
}

}  // namespace

extern const FcMapperOps kFcMapperFfe6 = {
    .number = 6,
    .setup = Ffe6Setup,
    .write = Ffe6Write,
    .writeLow = Ffe6WriteLow,
    .irq = Ffe6Irq,
    .serialize = Ffe6Serialize,
};
