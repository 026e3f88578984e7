// Mapper 3 (CNROM): program ROM as on NROM; any write selects the 8 KB VROM bank.
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/mappers.h"

namespace {

void CnromWrite(uint16_t, uint8_t value) { FcMapChr8(value & (FcMemory.FcChrBankCount - 1)); }

}  // namespace

extern const FcMapperOps FcMapperCnrom = {
    .number = 3,
    .setup = FcMapFixedPrg32,
    .write = CnromWrite,
};
