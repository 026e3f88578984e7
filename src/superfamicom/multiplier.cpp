// Unsigned 8 x 8 multiplication and 16 / 8 division. Both share the result registers: a
// product goes to RDMPY and leaves WRMPYB in RDDIV; a division leaves its quotient in RDDIV
// and its remainder in RDMPY, and a division by zero gives 0xFFFF and the dividend.
#include "superfamicom/multiplier.h"

#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/machine.h"

namespace {

constexpr uint32_t kSfcRegMultiplyA = 0x4202;  // WRMPYA
constexpr uint32_t kSfcRegDividend = 0x4204;   // WRDIVL/H
constexpr uint32_t kSfcRegQuotient = 0x4214;   // RDDIVL/H
constexpr uint32_t kSfcRegProduct = 0x4216;    // RDMPYL/H

void SfcSetWord(SfcMachine& m, uint32_t low, uint32_t value) {
  SfcIoReg(m.memory, low) = static_cast<uint8_t>(value);
  SfcIoReg(m.memory, low + 1) = static_cast<uint8_t>(value >> 8);
}

}  // namespace

void SfcMultiplierStart(SfcMachine& m, uint32_t address) {
  uint32_t b = SfcIoReg(m.memory, address);
  if (address == kSfcRegMultiplyB) {
    SfcSetWord(m, kSfcRegProduct, SfcIoReg(m.memory, kSfcRegMultiplyA) * b);
    SfcSetWord(m, kSfcRegQuotient, b);
    return;
  }
  uint32_t dividend = static_cast<uint32_t>(SfcIoReg(m.memory, kSfcRegDividend) |
                                            SfcIoReg(m.memory, kSfcRegDividend + 1) << 8);
  SfcSetWord(m, kSfcRegQuotient, b == 0 ? 0xFFFF : dividend / b);
  SfcSetWord(m, kSfcRegProduct, b == 0 ? dividend : dividend % b);
}
