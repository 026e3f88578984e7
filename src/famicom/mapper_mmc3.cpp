// Mapper 4 (MMC3): 8 KB program banks and 1 KB/2 KB character banks selected through a
// command/data pair, and a counter of rendered lines that raises an IRQ. Registers are decoded
// by address & 0xE001.
#include <initializer_list>

#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/mappers.h"
#include "famicom/video.h"

namespace {

constexpr int32_t kCommandPrgSwap = 0x40;  // selectable bank at 0xC000, fixed one at 0x8000
constexpr int32_t kCommandChrSwap = 0x80;  // 2 KB banks at 0x1000, 1 KB banks at 0x0000
constexpr int32_t kLastVisibleLine = 239;

// The selectable bank and the second-to-last bank share 0x8000 and 0xC000 (8 KB slots 0, 2).
void MapProgram() {
  int32_t banks8k = 2 * FcMemory.FcPrgBankCount;
  int32_t selectable = (FcMapper.Mmc3Command & kCommandPrgSwap) != 0 ? 2 : 0;
  FcMapPrg8(selectable, FcMapper.Mmc3Prg0 & (banks8k - 1));
  FcMapPrg8(selectable ^ 2, banks8k - 2);
}

void Mmc3Data(uint8_t value) {
  int32_t bank = value & (8 * FcMemory.FcChrBankCount - 1);
  int32_t halfSwap = (FcMapper.Mmc3Command & kCommandChrSwap) != 0 ? 4 : 0;  // slots 0-3 <-> 4-7
  int32_t target = FcMapper.Mmc3Command & 7;
  switch (target) {
    case 0:
    case 1: {
      int32_t slot = (2 * target) ^ halfSwap;
      FcMapChr1(slot, bank & 0xFE);
      FcMapChr1(slot + 1, (bank & 0xFE) | 1);
      break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
      FcMapChr1((target + 2) ^ halfSwap, bank);
      break;
    case 6:
      FcMapper.Mmc3Prg0 = value;
      MapProgram();
      break;
    default:
      FcMapPrg8(1, value & (2 * FcMemory.FcPrgBankCount - 1));
      break;
  }
}

void Mmc3Write(uint16_t address, uint8_t value) {
  switch (address & 0xE001) {
    case 0x8000:
      FcMapper.Mmc3Command = value;
      MapProgram();
      break;
    case 0x8001:
      Mmc3Data(value);
      break;
    case 0xA000:
      FcMirrorSync(~value & 1);
      break;
    case 0xC000:
      FcMapper.Mmc3IrqCounter = value;
      break;
    case 0xC001:
      FcMapper.Mmc3IrqLatch = value;
      break;
    case 0xE000:
      FcMapper.Mmc3IrqEnable = 0;
      FcMapper.Mmc3IrqCounter = FcMapper.Mmc3IrqLatch;
      break;
    case 0xE001:
      FcMapper.Mmc3IrqEnable = 1;
      break;
    default:
      break;  // 0xA001 (battery RAM protection) is not modelled
  }
}

// Counts visible lines while something is shown. It fires once, going from 1 to 0, and is
// not reloaded: it keeps counting down until the program sets it again.
int32_t Mmc3Irq() {
  if (FcMapper.Mmc3IrqEnable == 0 || FcPpu.FcLine < 0 || FcPpu.FcLine > kLastVisibleLine ||
      (FcPpu.PpuMask & (kFcMaskBackground | kFcMaskSprites)) == 0) {
    return 0;
  }
  int32_t& counter = FcMapper.Mmc3IrqCounter;
  counter = static_cast<int32_t>(static_cast<uint32_t>(counter) - 1);
  return counter == 0 ? -1 : 0;
}

void Mmc3Serialize(StateIo& io) {
  for (int32_t* field : {&FcMapper.Mmc3Command, &FcMapper.Mmc3Prg0, &FcMapper.Mmc3IrqEnable,
                         &FcMapper.Mmc3IrqCounter, &FcMapper.Mmc3IrqLatch}) {
    io.U32(*field);
  }
}

}  // namespace

extern const FcMapperOps FcMapperMmc3 = {
    .number = 4,
    .setup = FcMapFirstAndLastPrg16,
    .write = Mmc3Write,
    .irq = Mmc3Irq,
    .serialize = Mmc3Serialize,
};
