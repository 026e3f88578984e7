// Mapper 2 (UxROM): any write selects the 16 KB bank at 0x8000; the last bank stays at 0xC000.
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/mappers.h"

namespace {

void UxromWrite(uint16_t, uint8_t value) { FcMapPrg16(0, value & (FcMemory.FcPrgBankCount - 1)); }

}  // namespace

extern const FcMapperOps FcMapperUxrom = {
    .number = 2,
    .setup = FcMapFirstAndLastPrg16,
    .write = UxromWrite,
};
