// Mapper 19 (Namco 106): 1 KB character banks at 0x8000-0xBFFF, 8 KB program banks at
// 0xE000-0xF7FF, and a 15-bit cycle counter at 0x5000/0x5800 that requests an IRQ while it
// stands at 0x7FFF. Registers are decoded by address & 0xF800. The chip's name-table and sound
// registers are not modelled.
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/cpu.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"

namespace {

constexpr uint16_t kCounterLow = 0x5000;
constexpr uint16_t kCounterHigh = 0x5800;
constexpr int32_t kCounterTop = 0x7FFF;

void Namco19Write(FcMachine& m, uint16_t address, uint8_t value) {
  uint16_t reg = address & 0xF800;
  if (reg == kCounterLow) {
    m.mapper.Namco19IrqCounter = (m.mapper.Namco19IrqCounter & 0x7F00) | value;
  } else if (reg == kCounterHigh) {
    m.mapper.Namco19IrqEnable = value & 0x80;
    m.mapper.Namco19IrqCounter = (value & 0x7F) << 8 | (m.mapper.Namco19IrqCounter & 0xFF);
  } else if (reg >= 0x6000 && reg < 0x8000) {
    FcMapperWriteBatteryRam(m, address, value);
  } else if (reg >= 0x8000 && reg < 0xC000) {
    FcMapChr1(m, (address >> 11) & 7, value & (8 * m.memory.chrBankCount - 1));
  } else if (reg >= 0xE000 && reg < 0xF800) {
    FcMapPrg8(m, (address >> 11) & 3, value & (2 * m.memory.prgBankCount - 1));
  }
}

// Only the lower half of battery RAM reads back; 0x7000-0x7FFF reads 0 although writes land.
uint8_t Namco19Read(FcMachine& m, uint16_t address) {
  uint16_t reg = address & 0xF800;
  if (reg == kCounterLow) return static_cast<uint8_t>(m.mapper.Namco19IrqCounter & 0xFF);
  if (reg == kCounterHigh)
    return static_cast<uint8_t>(((m.mapper.Namco19IrqCounter >> 8) & 0x7F) |
                                m.mapper.Namco19IrqEnable);
  if (address >= 0x6000 && address < 0x7000) return FcCpuPeek(m.memory, address);
  return 0;
}

int32_t Namco19Irq(FcMachine& m) {
  m.mapper.Namco19IrqCounter = m.mapper.Namco19IrqCounter >= kCounterTop - kFcCyclesPerLine
                                   ? kCounterTop
                                   : m.mapper.Namco19IrqCounter + kFcCyclesPerLine;
  return m.mapper.Namco19IrqEnable != 0 && m.mapper.Namco19IrqCounter == kCounterTop ? -1 : 0;
}

void Namco19Serialize(FcMapperState& mapper, StateIo& io) {
  io.U32(mapper.Namco19IrqEnable);
  io.U32(mapper.Namco19IrqCounter);
}

}  // namespace

extern const FcMapperOps kFcMapperNamco19 = {
    .number = 19,
    .setup = FcMapFirstAndLastPrg16,
    .write = Namco19Write,
    .writeLow = Namco19Write,
    .read = Namco19Read,
    .irq = Namco19Irq,
    .serialize = Namco19Serialize,
};
