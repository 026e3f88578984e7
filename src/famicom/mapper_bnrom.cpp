// Mapper 34, two boards under one number: BNROM selects 32 KB program banks by writes to ROM;
// NINA-001 has its registers at the top of battery RAM (0x7FFD program, 0x7FFE and 0x7FFF the
// two 4 KB character pages).
#include "famicom/banks.h"
#include "famicom/mappers.h"
#include "famicom/memory.h"

namespace {

constexpr uint16_t kNinaPrg = 0x7FFD;
constexpr uint16_t kNinaChrLow = 0x7FFE;
constexpr uint16_t kNinaChrHigh = 0x7FFF;

void BnromSetup() { FcMapPrg32(0); }

void BnromWrite(uint16_t, uint8_t value) { FcMapPrg32(value & (FcMemory.FcPrgBankCount - 1)); }

void BnromWriteLow(uint16_t address, uint8_t value) {
  int32_t chrMask = 2 * FcMemory.FcChrBankCount - 1;
  switch (address) {
    case kNinaPrg: BnromWrite(address, value); break;
    case kNinaChrLow: FcMapChr4(0, value & chrMask); break;
    case kNinaChrHigh: FcMapChr4(1, value & chrMask); break;
    default: FcMapperWriteBatteryRam(address, value); break;
  }
}

}  // namespace

extern const FcMapperOps FcMapperBnrom = {
    34, BnromSetup, BnromWrite, BnromWriteLow, nullptr, nullptr, nullptr};
