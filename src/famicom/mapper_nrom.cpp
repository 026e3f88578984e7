// Mapper 0 (NROM): no registers; 16 or 32 KB of program ROM at 0x8000-0xFFFF.
#include "famicom/mappers.h"

extern const FcMapperOps kFcMapperNrom = {
    .number = 0,
    .setup = FcMapFixedPrg32,
};
