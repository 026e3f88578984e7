// Register routing for the I/O pages. Only the low 16 bits of an address count:
//   2100-213F  picture processor (ppu.cpp)
//   2140-217F  sound ports, read from a generator, writes dropped (sound_port.cpp)
//   4210       NMI flag, cleared by its read (timing.cpp through ppu.cpp)
//   4218-421F  pad result registers, writes dropped (pad.cpp)
//   4300-437F  DMA channels (dma.cpp)
// Every other address, the work-RAM port 2180-2183 and the serial pad ports included, is a
// stored byte that reads back what was written.
#include "superfamicom/io.h"

#include "superfamicom/dma.h"
#include "superfamicom/memory.h"
#include "superfamicom/pad.h"
#include "superfamicom/ppu.h"
#include "superfamicom/sound_port.h"
#include "superfamicom/timing.h"

namespace {

bool SfcIsPpu(uint32_t a) { return a >= 0x2100 && a <= 0x213F; }
bool SfcIsSoundPort(uint32_t a) { return a >= 0x2140 && a <= 0x217F; }
bool SfcIsPad(uint32_t a) { return a >= 0x4218 && a <= 0x421F; }
bool SfcIsDma(uint32_t a) { return a >= 0x4300 && a <= 0x437F; }

}  // namespace

uint8_t SfcIoRead(uint32_t address) {
  uint32_t a = address & 0xFFFF;
  if (SfcIsPpu(a) || a == kSfcRegNmiFlag) return SfcPpuRead(a);
  if (SfcIsSoundPort(a)) return SfcSoundPortRead(a);
  if (SfcIsPad(a)) return SfcPadRead(a);
  if (SfcIsDma(a)) return SfcDmaRead(a);
  return SfcMemory.SfcIoRegs[SfcIoIndex(a)];
}

void SfcIoWrite(uint32_t address, uint8_t value) {
  uint32_t a = address & 0xFFFF;
  if (SfcIsPpu(a)) {
    SfcPpuWrite(a, value);
  } else if (SfcIsDma(a)) {
    SfcDmaWrite(a, value);
  } else if (!SfcIsSoundPort(a) && !SfcIsPad(a)) {
    SfcMemory.SfcIoRegs[SfcIoIndex(a)] = value;
  }
}
