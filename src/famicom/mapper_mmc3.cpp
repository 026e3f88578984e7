// Mapper 4 (MMC3): 8 KB program banks and 1 KB/2 KB character banks selected through a
// command/data pair, and a counter of rendered lines that raises an IRQ. Registers are decoded
// by address & 0xE001. The plug-in model counts visible lines at slice ends; the full picture
// counts as the chip does, on the PPU's A12 rising edges, with the chip's IRQ registers.
#include <initializer_list>

#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"
#include "famicom/video.h"

namespace {

constexpr int32_t kCommandPrgSwap = 0x40;  // selectable bank at 0xC000, fixed one at 0x8000
constexpr int32_t kCommandChrSwap = 0x80;  // 2 KB banks at 0x1000, 1 KB banks at 0x0000
constexpr int32_t kLastVisibleLine = 239;

// The selectable bank and the second-to-last bank share 0x8000 and 0xC000 (8 KB slots 0, 2).
void MapProgram(FcMachine& m) {
  int32_t banks8k = 2 * m.memory.prgBankCount;
  int32_t selectable = (m.mapper.Mmc3Command & kCommandPrgSwap) != 0 ? 2 : 0;
  FcMapPrg8(m, selectable, m.mapper.Mmc3Prg0 & (banks8k - 1));
  FcMapPrg8(m, selectable ^ 2, banks8k - 2);
}

void Mmc3Data(FcMachine& m, uint8_t value) {
  int32_t bank = value & (8 * m.memory.chrBankCount - 1);
  int32_t halfSwap = (m.mapper.Mmc3Command & kCommandChrSwap) != 0 ? 4 : 0;  // slots 0-3 <-> 4-7
  int32_t target = m.mapper.Mmc3Command & 7;
  switch (target) {
    case 0:
    case 1: {
      int32_t slot = (2 * target) ^ halfSwap;
      FcMapChr1(m, slot, bank & 0xFE);
      FcMapChr1(m, slot + 1, (bank & 0xFE) | 1);
      break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
      FcMapChr1(m, (target + 2) ^ halfSwap, bank);
      break;
    case 6:
      m.mapper.Mmc3Prg0 = value;
      MapProgram(m);
      break;
    default:
      FcMapPrg8(m, 1, value & (2 * m.memory.prgBankCount - 1));
      break;
  }
}

// The chip's IRQ registers: 0xC000 the reload value, 0xC001 a reload at the next clock, 0xE000
// off (acknowledging a pending IRQ), 0xE001 on.
void Mmc3FullIrqWrite(FcMachine& m, uint16_t address, uint8_t value) {
  switch (address & 0xE001) {
    case 0xC000:
      m.mapper.Mmc3IrqLatch = value;
      break;
    case 0xC001:
      m.mapper.Mmc3IrqCounter = 0;
      m.mapper.Mmc3IrqReload = 1;
      break;
    case 0xE000:
      m.mapper.Mmc3IrqEnable = 0;
      m.mapper.IrqLine = 0;
      break;
    default:  // 0xE001
      m.mapper.Mmc3IrqEnable = 1;
      break;
  }
}

void Mmc3Write(FcMachine& m, uint16_t address, uint8_t value) {
  if (m.fullPicture && address >= 0xC000) return Mmc3FullIrqWrite(m, address, value);
  switch (address & 0xE001) {
    case 0x8000:
      m.mapper.Mmc3Command = value;
      MapProgram(m);
      break;
    case 0x8001:
      Mmc3Data(m, value);
      break;
    case 0xA000:
      FcMirrorSync(m, ~value & 1);
      break;
    case 0xC000:
      m.mapper.Mmc3IrqCounter = value;
      break;
    case 0xC001:
      m.mapper.Mmc3IrqLatch = value;
      break;
    case 0xE000:
      m.mapper.Mmc3IrqEnable = 0;
      m.mapper.Mmc3IrqCounter = m.mapper.Mmc3IrqLatch;
      break;
    case 0xE001:
      m.mapper.Mmc3IrqEnable = 1;
      break;
    default:
      break;  // 0xA001 (battery RAM protection) is not modelled
  }
}

// Counts visible lines while something is shown. It fires once, going from 1 to 0, and is
// not reloaded: it keeps counting down until the program sets it again.
int32_t Mmc3Irq(FcMachine& m) {
  if (m.fullPicture || m.mapper.Mmc3IrqEnable == 0 || m.ppu.line < 0 || m.ppu.line > kLastVisibleLine ||
      (m.ppu.PpuMask & (kFcMaskBackground | kFcMaskSprites)) == 0) {
    return 0;
  }
  int32_t& counter = m.mapper.Mmc3IrqCounter;
  counter = static_cast<int32_t>(static_cast<uint32_t>(counter) - 1);
  return counter == 0 ? -1 : 0;
}

// A clock reloads an empty counter (or one told to reload) and otherwise counts down; reaching 0
// with the IRQ on raises it.
int32_t Mmc3CountA12(FcMachine& m) {
  int32_t& counter = m.mapper.Mmc3IrqCounter;
  if (counter == 0 || m.mapper.Mmc3IrqReload != 0) {
    counter = m.mapper.Mmc3IrqLatch;
    m.mapper.Mmc3IrqReload = 0;
  } else {
    --counter;
  }
  if (counter != 0 || m.mapper.Mmc3IrqEnable == 0) return 0;
  m.mapper.IrqLine = 1;
  return -1;
}

void Mmc3Serialize(FcMapperState& mapper, StateIo& io) {
  for (int32_t* field : {&mapper.Mmc3Command, &mapper.Mmc3Prg0, &mapper.Mmc3IrqEnable,
                         &mapper.Mmc3IrqCounter, &mapper.Mmc3IrqLatch}) {
    io.U32(*field);
  }
}

}  // namespace

extern const FcMapperOps kFcMapperMmc3 = {
    .number = 4,
    .setup = FcMapFirstAndLastPrg16,
    .write = Mmc3Write,
    .irq = Mmc3Irq,
    .countA12 = Mmc3CountA12,
    .serialize = Mmc3Serialize,
};
