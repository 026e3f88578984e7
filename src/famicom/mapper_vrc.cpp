// Konami VRC2 and VRC4 (mappers 21, 22, 23 and 25): 8 KB program banks, eight 1 KB character
// banks written a nibble at a time, and (VRC4) a counter of lines. The boards differ in which
// address lines carry the sub-register number, so each mapper number is the same design over
// its own decoding. VRC2a (22) drops the lowest bit of its character bank numbers.
#include "famicom/banks.h"
#include "famicom/bus.h"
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

void MapProgram() {
  FcMapPrg8(FcMapper.VrcPrgMode & 2, FcMapper.VrcPrg0 & (2 * FcMemory.FcPrgBankCount - 1));
  FcMapPrg8(~FcMapper.VrcPrgMode & 2, 2 * FcMemory.FcPrgBankCount - 2);
}

void WriteCharacter(int n, int r, uint8_t value, int bankShift) {
  uint8_t& reg = FcMapper.VrcChr[n];
  reg = (r & 1) == 0 ? static_cast<uint8_t>((reg & 0xF0) | (value & 15))
                     : static_cast<uint8_t>((reg & 0x0F) | (value & 15) << 4);
  FcMapChr1(n, (reg >> bankShift) & (8 * FcMemory.FcChrBankCount - 1));
}

void WriteIrq(int r, uint8_t value) {
  switch (r) {
    case 0:
      FcMapper.VrcIrqLatch = (FcMapper.VrcIrqLatch & 0xF0) | (value & 15);
      FcMapper.VrcIrqCounter = FcMapper.VrcIrqLatch;
      break;
    case 1:
      FcMapper.VrcIrqLatch = (FcMapper.VrcIrqLatch & 0x0F) | (value & 15) << 4;
      FcMapper.VrcIrqCounter = FcMapper.VrcIrqLatch;
      break;
    case 2:
      FcMapper.VrcIrqControl = value & 3;
      break;
    default:
      break;
  }
}

template <int (*SubRegister)(uint16_t), int kBankShift>
void VrcWrite(uint16_t address, uint8_t value) {
  int r = SubRegister(address);
  int group = address >> 12;
  switch (group) {
    case 0x8:
      FcMapper.VrcPrg0 = value;
      MapProgram();
      break;
    case 0x9:
      if (r == 0) {
        FcScreensSync((value & 2) != 0 ? 1 : 2);
        FcMirrorSync(~value & 1);
      } else if (r == 2) {
        FcMapper.VrcPrgMode = value;
        MapProgram();
      }
      break;
    case 0xA:
      FcMapPrg8(1, value & (2 * FcMemory.FcPrgBankCount - 1));
      break;
    case 0xF:
      WriteIrq(r, value);
      break;
    default:  // 0xB000-0xE000: two character registers a group
      WriteCharacter(2 * (group - 0xB) + (r >> 1), r, value, kBankShift);
      break;
  }
}

// Counts polls; fires when the 8-bit counter reaches 0xFF and is not reloaded by itself.
int32_t VrcIrq() {
  if ((FcMapper.VrcIrqControl & kIrqCounting) == 0) return 0;
  int32_t& counter = FcMapper.VrcIrqCounter;
  counter = static_cast<int32_t>((static_cast<uint32_t>(counter) + 1) & 0xFF);
  return counter == 0xFF ? -1 : 0;
}

// The counter, in the state file of mappers 21, 23 and 25 (22 keeps nothing there).
void VrcSerialize(StateIo& io) {
  io.U32(FcMapper.VrcIrqControl);
  io.U32(FcMapper.VrcIrqCounter);
}

}  // namespace

extern const FcMapperOps FcMapperVrc4a = {
    .number = 21,
    .setup = FcMapFirstAndLastPrg16,
    .write = VrcWrite<Vrc4Register, 0>,
    .irq = VrcIrq,
    .serialize = VrcSerialize,
};
extern const FcMapperOps FcMapperVrc2a = {
    .number = 22,
    .setup = FcMapFirstAndLastPrg16,
    .write = VrcWrite<Vrc2aRegister, 1>,
    .irq = VrcIrq,
};
extern const FcMapperOps FcMapperVrc2b = {
    .number = 23,
    .setup = FcMapFirstAndLastPrg16,
    .write = VrcWrite<Vrc2bRegister, 0>,
    .irq = VrcIrq,
    .serialize = VrcSerialize,
};
extern const FcMapperOps FcMapperVrc4b = {
    .number = 25,
    .setup = FcMapFirstAndLastPrg16,
    .write = VrcWrite<Vrc4Register, 0>,
    .irq = VrcIrq,
    .serialize = VrcSerialize,
};
