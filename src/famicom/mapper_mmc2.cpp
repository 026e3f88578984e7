// Mapper 9 (MMC2): an 8 KB program bank at 0x8000 with the last three fixed, two 4 KB
// character pages. The real chip switches each page between two banks by the tiles being
// drawn; here the last write of each register pair decides.
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"

namespace {

void Mmc2Setup(FcMachine& m) {
  int32_t last8k = 2 * m.memory.prgBankCount - 1;
  FcMapPrg8(m, 0, 0);
  FcMapPrg8(m, 1, last8k - 2);
  FcMapPrg8(m, 2, last8k - 1);
  FcMapPrg8(m, 3, last8k);
}

void Mmc2Write(FcMachine& m, uint16_t address, uint8_t value) {
  int32_t prgMask = 2 * m.memory.prgBankCount - 1;
  int32_t chrMask = 2 * m.memory.chrBankCount - 1;
  switch (address & 0xF000) {
    case 0xA000:
      FcMapPrg8(m, 0, value & prgMask);
      break;
    case 0xB000:
    case 0xC000:
      FcMapChr4(m, 0, value & chrMask);
      break;
    case 0xD000:
    case 0xE000:
      FcMapChr4(m, 1, value & chrMask);
      break;
    case 0xF000:
      FcMirrorSync(m, ~value & 1);
      break;
    default:
      break;
  }
}

}  // namespace

extern const FcMapperOps kFcMapperMmc2 = {
    .number = 9,
    .setup = Mmc2Setup,
    .write = Mmc2Write,
};
