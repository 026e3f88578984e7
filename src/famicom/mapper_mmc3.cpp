// Mapper 4 (MMC3): 8 KB program banks and 1 KB/2 KB character banks selected through a
// command/data pair, and a counter of rendered lines that raises an IRQ. Registers are decoded
// by address & 0xE001.
#include "famicom/banks.h"
#include "famicom/mappers.h"
#include "famicom/memory.h"
#include "famicom/ppu.h"

namespace {

struct Mmc3Registers {
  int32_t Command;
  int32_t Prg0;
  int32_t IrqEnable;
  int32_t IrqCounter;
  int32_t IrqLatch;
};
Mmc3Registers Mmc3{};

int32_t* const kMmc3State[] = {&Mmc3.Command, &Mmc3.Prg0, &Mmc3.IrqEnable, &Mmc3.IrqCounter,
                               &Mmc3.IrqLatch};

constexpr int32_t kCommandPrgSwap = 0x40;  // selectable bank at 0xC000, fixed one at 0x8000
constexpr int32_t kCommandChrSwap = 0x80;  // 2 KB banks at 0x1000, 1 KB banks at 0x0000
constexpr int32_t kLastVisibleLine = 239;

void Mmc3Setup() {
  Mmc3 = {};
  FcMapFirstAndLastPrg16();
}

// The selectable bank and the second-to-last bank share 0x8000 and 0xC000 (8 KB slots 0, 2).
void MapProgram() {
  int32_t selectable = (Mmc3.Command & kCommandPrgSwap) != 0 ? 2 : 0;
  FcMapPrg8(selectable, Mmc3.Prg0 & (2 * FcPrgBankCount - 1));
  FcMapPrg8(selectable ^ 2, 2 * FcPrgBankCount - 2);
}

void Mmc3Data(uint8_t value) {
  int32_t bank = value & (8 * FcChrBankCount - 1);
  int32_t halfSwap = (Mmc3.Command & kCommandChrSwap) != 0 ? 4 : 0;  // 1 KB slots 0-3 <-> 4-7
  int32_t target = Mmc3.Command & 7;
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
    case 5: FcMapChr1((target + 2) ^ halfSwap, bank); break;
    case 6:
      Mmc3.Prg0 = value;
      MapProgram();
      break;
    default: FcMapPrg8(1, value & (2 * FcPrgBankCount - 1)); break;
  }
}

void Mmc3Write(uint16_t address, uint8_t value) {
  switch (address & 0xE001) {
    case 0x8000:
      Mmc3.Command = value;
      MapProgram();
      break;
    case 0x8001: Mmc3Data(value); break;
    case 0xA000: FcMirrorSync(~value & 1); break;
    case 0xC000: Mmc3.IrqCounter = value; break;
    case 0xC001: Mmc3.IrqLatch = value; break;
    case 0xE000:
      Mmc3.IrqEnable = 0;
      Mmc3.IrqCounter = Mmc3.IrqLatch;
      break;
    case 0xE001: Mmc3.IrqEnable = 1; break;
    default: break;  // 0xA001 (battery RAM protection) is not modelled
  }
}

// Counts visible lines while something is shown. It fires once, going from 1 to 0, and is
// not reloaded: it keeps counting down until the program sets it again.
int32_t Mmc3Irq() {
  if (Mmc3.IrqEnable == 0 || FcLine < 0 || FcLine > kLastVisibleLine ||
      (PpuMask & (kFcMaskBackground | kFcMaskSprites)) == 0) {
    return 0;
  }
  Mmc3.IrqCounter = static_cast<int32_t>(static_cast<uint32_t>(Mmc3.IrqCounter) - 1);
  return Mmc3.IrqCounter == 0 ? -1 : 0;
}

}  // namespace

extern const FcMapper FcMapperMmc3 = {4,       Mmc3Setup, Mmc3Write,  nullptr,
                                      nullptr, Mmc3Irq,   kMmc3State, 5};
