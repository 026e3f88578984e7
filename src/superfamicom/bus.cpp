// The memory map and the routing of the I/O pages.
//
// Banks 0x80-0xFF mirror 0x00-0x7F. Within banks 0x00-0x7F (offsets o within the bank):
//   00-3F  0000-1FFF  work RAM, its first 8 KB in every bank
//          2000-5FFF  I/O registers (below)
//          6000-7FFF  battery RAM, its first 8 KB in every bank
//          8000-FFFF  ROM: LoROM 32 KB per bank, HiROM the upper half of a 64 KB bank
//   40-6F  ROM: LoROM the bank's 32 KB in both halves, HiROM 64 KB bank (b - 0x40)
//   70-77  battery RAM, all 512 KB, linear
//   78-7D  ROM, as 40-6F
//   7E-7F  work RAM, all 128 KB, linear
// Only the first 4 MB of the image are reachable this way.
//
// Register routing for the I/O pages. Only the low 16 bits of an address count:
//   2100-213F  picture processor (video.cpp)
//   2140-217F  sound ports, read from a generator, writes dropped (sound.cpp)
//   4210       NMI flag, cleared by its read (timing.cpp through video.cpp)
//   4218-421F  pad result registers, writes dropped (pad.cpp)
//   4300-437F  DMA channels (dma.cpp)
// While the full picture is wanted, some of the stored bytes act as on the console (see
// SfcFullModeWrite and SfcIoRead): TIMEUP and HVBJOY (timer.cpp), the multiplier and divider
// (multiplier.cpp) and the DMA start register 0x420B (dma.cpp).
// Every other address, the work-RAM port 2180-2183 and the serial pad ports included, is a
// stored byte that reads back what was written.
#include "superfamicom/bus.h"

#include <initializer_list>

#include "driver/emu.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/dma.h"
#include "superfamicom/machine.h"
#include "superfamicom/multiplier.h"
#include "superfamicom/pad.h"
#include "superfamicom/sound.h"
#include "superfamicom/timer.h"
#include "superfamicom/timing.h"
#include "superfamicom/video.h"

namespace {

bool SfcIsPpu(uint32_t a) { return a >= 0x2100 && a <= 0x213F; }
bool SfcIsSoundPort(uint32_t a) { return a >= 0x2140 && a <= 0x217F; }
bool SfcIsPad(uint32_t a) { return a >= 0x4218 && a <= 0x421F; }
bool SfcIsDma(uint32_t a) { return a >= 0x4300 && a <= 0x437F; }
bool SfcIsTimerRead(uint32_t a) { return a == kSfcRegIrqFlag || a == kSfcRegVblankFlag; }

constexpr int kSfcPagesPerBank = 8;

void SfcMapPage(SfcMachine& m, uint32_t bank, uint32_t page, SfcPageKind kind, uint8_t* storage) {
  for (uint32_t half : {0x00u, 0x80u}) {
    SfcSetPage(m, static_cast<int>((bank | half) * kSfcPagesPerBank + page), kind, storage);
  }
}

// ROM storage for page `page` (0..7) of bank `bank` (0x00..0x7F) in either layout.
uint8_t* SfcRomPage(SfcMachine& m, SfcLayout layout, uint32_t bank, uint32_t page) {
  uint32_t offset = page * kSfcPageSize;
  if (layout == SfcLayout::LoRom) return m.memory.rom + bank * 0x8000 + (offset & 0x7FFF);
  uint32_t romBank = bank < 0x40 ? bank : bank - 0x40;
  return m.memory.rom + romBank * 0x10000 + offset;
}

void SfcMapCommonPages(SfcMachine& m) {
  for (uint32_t bank = 0x00; bank < 0x40; ++bank) {
    SfcMapPage(m, bank, 0, kSfcPageRam, m.memory.wram);
    SfcMapPage(m, bank, 1, kSfcPageIo, nullptr);
    SfcMapPage(m, bank, 2, kSfcPageIo, nullptr);
    SfcMapPage(m, bank, 3, kSfcPageRam, m.memory.sram);
  }
  for (uint32_t bank = 0x70; bank < 0x78; ++bank) {
    for (uint32_t page = 0; page < kSfcPagesPerBank; ++page) {
      SfcMapPage(m, bank, page, kSfcPageRam,
                 m.memory.sram + (bank - 0x70) * 0x10000 + page * kSfcPageSize);
    }
  }
  for (uint32_t bank = 0x7E; bank < 0x80; ++bank) {
    for (uint32_t page = 0; page < kSfcPagesPerBank; ++page) {
      SfcMapPage(m, bank, page, kSfcPageRam,
                 m.memory.wram + (bank - 0x7E) * 0x10000 + page * kSfcPageSize);
    }
  }
}

// Stored bytes that act, after being stored, only while the full picture is wanted.
void SfcFullModeWrite(SfcMachine& m, uint32_t a, uint8_t value) {
  switch (a) {
    case kSfcRegNmiEnable:
      SfcTimerControlWrite(m, value);
      break;
    case kSfcRegMultiplyB:
    case kSfcRegDivisor:
      SfcMultiplierStart(m, a);
      break;
    case kSfcRegDmaStart:
      SfcDmaStart(m, value);
      break;
    default:
      break;
  }
}

}  // namespace

void SfcMapMemory(SfcMachine& m, SfcLayout layout) {
  for (uint32_t bank = 0x00; bank < 0x80; ++bank) {
    for (uint32_t page = 0; page < kSfcPagesPerBank; ++page) {
      SfcMapPage(m, bank, page, kSfcPageRom, SfcRomPage(m, layout, bank, page));
    }
  }
  // The lower half of banks 00-3F, and the RAM banks, overwrite the ROM pages.
  SfcMapCommonPages(m);
}

uint8_t SfcIoRead(SfcMachine& m, uint32_t address) {
  uint32_t a = address & 0xFFFF;
  if (SfcIsPpu(a) || a == kSfcRegNmiFlag) return SfcPpuRead(m, a);
  if (SfcIsSoundPort(a)) return SfcSoundPortRead(m, a);
  if (SfcIsPad(a)) return SfcPadRead(m, a);
  if (SfcIsDma(a)) return SfcDmaRead(m, a);
  if (m.fullPicture && SfcIsTimerRead(a)) return SfcTimerRead(m, a);
  return m.memory.ioRegs[SfcIoIndex(a)];
}

void SfcIoWrite(SfcMachine& m, uint32_t address, uint8_t value) {
  uint32_t a = address & 0xFFFF;
  if (SfcIsPpu(a)) {
    SfcPpuWrite(m, a, value);
  } else if (SfcIsDma(a)) {
    SfcDmaWrite(m, a, value);
  } else if (!SfcIsSoundPort(a) && !SfcIsPad(a)) {
    SfcIoReg(m.memory, a) = value;
    if (m.fullPicture) SfcFullModeWrite(m, a, value);
  }
}
