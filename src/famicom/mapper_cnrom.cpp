// Mapper 3 (CNROM): program ROM as on NROM; any write selects the 8 KB VROM bank.
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"

namespace {

void CnromWrite(FcMachine& m, uint16_t, uint8_t value) {
  FcMapChr8(m, value & (m.memory.chrBankCount - 1));
}

}  // namespace

extern const FcMapperOps kFcMapperCnrom = {
    .number = 3,
    .setup = FcMapFixedPrg32,
    .write = CnromWrite,
};
