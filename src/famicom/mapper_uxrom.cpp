// Mapper 2 (UxROM): any write selects the 16 KB bank at 0x8000; the last bank stays at 0xC000.
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"

namespace {

void UxromWrite(FcMachine& m, uint16_t, uint8_t value) {
  FcMapPrg16(m, 0, value & (m.memory.prgBankCount - 1));
}

}  // namespace

extern const FcMapperOps kFcMapperUxrom = {
    .number = 2,
    .setup = FcMapFirstAndLastPrg16,
    .write = UxromWrite,
};
