// Mapper 34, two boards under one number: BNROM selects 32 KB program banks by writes to ROM;
// NINA-001 has its registers at the top of battery RAM (0x7FFD program, 0x7FFE and 0x7FFF the
// two 4 KB character pages).
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"

namespace {

constexpr uint16_t kNinaPrg = 0x7FFD;
constexpr uint16_t kNinaChrLow = 0x7FFE;
constexpr uint16_t kNinaChrHigh = 0x7FFF;

void BnromSetup(FcMachine& m) { FcMapPrg32(m, 0); }

// The board wires as many bank lines as its ROM needs, so a program selects its last 32 KB
// bank with 0xFF. A size that is not a power of two wraps round the banks it has.
int32_t BnromBank(FcMachine& m, uint8_t value) {
  int32_t banks = m.memory.prgBankCount / 2;
  if (banks <= 1) return 0;
  return (banks & (banks - 1)) == 0 ? value & (banks - 1) : value % banks;
}

void BnromWrite(FcMachine& m, uint16_t, uint8_t value) { FcMapPrg32(m, BnromBank(m, value)); }

void BnromWriteLow(FcMachine& m, uint16_t address, uint8_t value) {
  int32_t chrMask = 2 * m.memory.chrBankCount - 1;
  switch (address) {
    case kNinaPrg:
      BnromWrite(m, address, value);
      break;
    case kNinaChrLow:
      FcMapChr4(m, 0, value & chrMask);
      break;
    case kNinaChrHigh:
      FcMapChr4(m, 1, value & chrMask);
      break;
    default:
      FcMapperWriteBatteryRam(m, address, value);
      break;
  }
}

}  // namespace

extern const FcMapperOps kFcMapperBnrom = {
    .number = 34,
    .setup = BnromSetup,
    .write = BnromWrite,
    .writeLow = BnromWriteLow,
};
