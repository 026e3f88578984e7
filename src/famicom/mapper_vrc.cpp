// Konami VRC2 and VRC4 (mappers 21, 22, 23 and 25): 8 KB program banks, eight 1 KB character
// banks written a nibble at a time, and (VRC4) a counter of lines. The boards differ in which
// address lines carry the sub-register number, so each mapper number is the same design over
// its own decoding. VRC2a (22) drops the lowest bit of its character bank numbers.
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"

namespace {

constexpr int32_t kIrqCounting = 2;

// Sub-register 0..3 of a register group, from the address lines each board wires.
int Vrc4Register(uint16_t address) {  // 21 and 25 (variants a-d)
  int r = (address & 0xC0) != 0 ? (address >> 6) & 3 : 0;
  if ((address & 0x02) != 0) r = 1;
  if ((address & 0x04) != 0) r |= 2;
  if ((address & 0x01) != 0) r |= 2;
  return r;
}
int Vrc2aRegister(uint16_t address) {  // 22
  return ((address & 0x02) != 0 ? 1 : 0) | ((address & 0x01) != 0 ? 2 : 0);
}
int Vrc2bRegister(uint16_t address) {  // 23 (also VRC4e)
  int r = address & 3;
  if ((address & 0x0C) != 0) r = (address >> 2) & 3;
  return r;
}

void MapProgram(FcMachine& m) {
  FcMapPrg8(m, m.mapper.VrcPrgMode & 2, m.mapper.VrcPrg0 & (2 * m.memory.prgBankCount - 1));
  FcMapPrg8(m, ~m.mapper.VrcPrgMode & 2, 2 * m.memory.prgBankCount - 2);
}

void WriteCharacter(FcMachine& m, int n, int r, uint8_t value, int bankShift) {
  uint8_t& reg = m.mapper.VrcChr[n];
  reg = (r & 1) == 0 ? static_cast<uint8_t>((reg & 0xF0) | (value & 15))
                     : static_cast<uint8_t>((reg & 0x0F) | (value & 15) << 4);
  FcMapChr1(m, n, (reg >> bankShift) & (8 * m.memory.chrBankCount - 1));
}

void WriteIrq(FcMachine& m, int r, uint8_t value) {
  switch (r) {
    case 0:
      m.mapper.VrcIrqLatch = (m.mapper.VrcIrqLatch & 0xF0) | (value & 15);
      m.mapper.VrcIrqCounter = m.mapper.VrcIrqLatch;
      break;
    case 1:
      m.mapper.VrcIrqLatch = (m.mapper.VrcIrqLatch & 0x0F) | (value & 15) << 4;
      m.mapper.VrcIrqCounter = m.mapper.VrcIrqLatch;
      break;
    case 2:
      m.mapper.VrcIrqControl = value & 3;
      break;
    default:
      break;
  }
}

template <int (*SubRegister)(uint16_t), int kBankShift>
void VrcWrite(FcMachine& m, uint16_t address, uint8_t value) {
  int r = SubRegister(address);
  int group = address >> 12;
  switch (group) {
    case 0x8:
      m.mapper.VrcPrg0 = value;
      MapProgram(m);
      break;
    case 0x9:
      if (r == 0) {
        FcScreensSync(m, (value & 2) != 0 ? 1 : 2);
        FcMirrorSync(m, ~value & 1);
      } else if (r == 2) {
        m.mapper.VrcPrgMode = value;
        MapProgram(m);
      }
      break;
    case 0xA:
      FcMapPrg8(m, 1, value & (2 * m.memory.prgBankCount - 1));
      break;
    case 0xF:
      WriteIrq(m, r, value);
      break;
    default:  // 0xB000-0xE000: two character registers a group
      WriteCharacter(m, 2 * (group - 0xB) + (r >> 1), r, value, kBankShift);
      break;
  }
}

// Counts polls; fires when the 8-bit counter reaches 0xFF and is not reloaded by itself.
int32_t VrcIrq(FcMachine& m) {
  if ((m.mapper.VrcIrqControl & kIrqCounting) == 0) return 0;
  int32_t& counter = m.mapper.VrcIrqCounter;
  counter = static_cast<int32_t>((static_cast<uint32_t>(counter) + 1) & 0xFF);
  return counter == 0xFF ? -1 : 0;
}

// The counter, in the state file of mappers 21, 23 and 25 (22 keeps nothing there).
void VrcSerialize(FcMapperState& mapper, StateIo& io) {
  io.U32(mapper.VrcIrqControl);
  io.U32(mapper.VrcIrqCounter);
}

}  // namespace

extern const FcMapperOps kFcMapperVrc4a = {
    .number = 21,
    .setup = FcMapFirstAndLastPrg16,
    .write = VrcWrite<Vrc4Register, 0>,
    .irq = VrcIrq,
    .serialize = VrcSerialize,
};
extern const FcMapperOps kFcMapperVrc2a = {
    .number = 22,
    .setup = FcMapFirstAndLastPrg16,
    .write = VrcWrite<Vrc2aRegister, 1>,
    .irq = VrcIrq,
};
extern const FcMapperOps kFcMapperVrc2b = {
    .number = 23,
    .setup = FcMapFirstAndLastPrg16,
    .write = VrcWrite<Vrc2bRegister, 0>,
    .irq = VrcIrq,
    .serialize = VrcSerialize,
};
extern const FcMapperOps kFcMapperVrc4b = {
    .number = 25,
    .setup = FcMapFirstAndLastPrg16,
    .write = VrcWrite<Vrc4Register, 0>,
    .irq = VrcIrq,
    .serialize = VrcSerialize,
};
