// HDMA tables. Each entry starts with a line-counter byte: bits 0-6 count lines, bit 7 asks
// for a write on every one of them instead of the first only, and 0 ends the table (so 0x80
// writes once and waits 128 lines). A direct table's data follows the counter; an indirect
// table gives a 16-bit address in the bank of 0x43n7 from where the units are read. The memory
// address never steps down or stands still: the step bits that general DMA obeys are ignored.
//
// The hardware sets the channels up early on line 0 and writes each channel's unit as the
// H-blank of lines 0 up to the last shown one begins, where it shows on the next line. Here a
// line is drawn when its slice ends, so the unit that the hardware writes after line L - 1
// is written as line L starts: set-up on line 0, units on lines 1 to the last shown line + 1.
#include "superfamicom/hdma.h"

#include <bit>

#include "superfamicom/cartridge.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/full_ppu.h"
#include "superfamicom/full_render.h"
#include "superfamicom/ppu_registers.h"

SfcHdmaState SfcHdma;

namespace {

constexpr uint8_t kSfcHdmaRepeat = 0x80;
constexpr uint8_t kSfcHdmaLinesMask = 0x7F;

// The offsets each byte of a unit adds to BBAD (an addition: BBAD 0xFF reaches 0x2100 next),
// per transfer pattern, as the hardware has them: pattern 2 writes one register twice (scroll and
// matrix pairs), 5 is 1 twice over, 6 and 7 repeat 2 and 3. (The plug-in's general DMA follows a
// simpler table, see dma.cpp.)
constexpr SfcDmaPattern kSfcHdmaPatterns[8] = {
    {1, {0, 0, 0, 0}},  // 0: p
    {2, {0, 1, 0, 0}},  // 1: p, p+1
    {2, {0, 0, 0, 0}},  // 2: p, p
    {4, {0, 0, 1, 1}},  // 3: p, p, p+1, p+1
    {4, {0, 1, 2, 3}},  // 4: p, p+1, p+2, p+3
    {4, {0, 1, 0, 1}},  // 5: p, p+1, p, p+1
    {2, {0, 0, 0, 0}},  // 6: as 2
    {4, {0, 0, 1, 1}},  // 7: as 3
};

uint8_t& SfcHdmaRegister(int n, uint32_t field) {
  uint32_t address = kSfcDmaRegisters + kSfcDmaChannelStride * static_cast<uint32_t>(n) + field;
  return SfcIoReg(address);
}

uint16_t SfcHdmaTableAddress(int n) {
  return static_cast<uint16_t>(SfcHdmaRegister(n, kSfcDmaFieldTableLow) |
                               SfcHdmaRegister(n, kSfcDmaFieldTableHigh) << 8);
}

void SfcHdmaSetTableAddress(int n, uint32_t address) {
  SfcHdmaRegister(n, kSfcDmaFieldTableLow) = static_cast<uint8_t>(address);
  SfcHdmaRegister(n, kSfcDmaFieldTableHigh) = static_cast<uint8_t>(address >> 8);
}

// The table's next byte, from the bank of A1T: the table address wraps within it.
uint8_t SfcHdmaTableByte(int n) {
  uint16_t address = SfcHdmaTableAddress(n);
  SfcHdmaSetTableAddress(n, address + 1u);
  return SfcRead8((SfcDma.channels[n].A1T & 0xFF0000) | address);
}

// The memory address of a unit's next byte, stepped past it.
uint32_t SfcHdmaDataAddress(int n) {
  SfcDmaChannel& channel = SfcDma.channels[n];
  if ((channel.DMAP & kSfcDmaIndirect) == 0) {
    uint16_t address = SfcHdmaTableAddress(n);
    SfcHdmaSetTableAddress(n, address + 1u);
    return (channel.A1T & 0xFF0000) | address;
  }
  uint16_t address = channel.DAS;
  channel.DAS = static_cast<uint16_t>(address + 1);
  return static_cast<uint32_t>(SfcHdmaRegister(n, kSfcDmaFieldIndirectBank)) << 16 | address;
}

// Reads the next entry's line counter and, for an indirect table, its data address. Whether
// the table goes on.
bool SfcHdmaNextEntry(int n) {
  SfcDmaChannel& channel = SfcDma.channels[n];
  channel.NLTR = SfcHdmaTableByte(n);
  if (channel.NLTR == 0) return false;
  if ((channel.DMAP & kSfcDmaIndirect) != 0) {
    uint8_t low = SfcHdmaTableByte(n);
    channel.DAS = static_cast<uint16_t>(low | SfcHdmaTableByte(n) << 8);
  }
  return true;
}

// One unit, both sides through the processor's bus: the registers see the unit exactly as
// they see the processor's own stores. A unit read from a register is written to RAM, which no
// wait loop's proof survives: none outlives a slice end while HDMA runs (see SfcCpuSliceEnd).
void SfcHdmaTransfer(int n) {
  const SfcDmaChannel& channel = SfcDma.channels[n];
  const SfcDmaPattern& pattern = kSfcHdmaPatterns[channel.DMAP & kSfcDmaModeMask];
  bool toMemory = (channel.DMAP & kSfcDmaToMemory) != 0;
  for (int i = 0; i < pattern.length; ++i) {
    uint32_t reg = kSfcDmaRegisterBase + ((channel.BBAD + pattern.offsets[i]) & 0xFFu);
    uint32_t address = SfcHdmaDataAddress(n);
    if (toMemory) {
      SfcWrite8(address, SfcRead8(reg));
    } else {
      SfcWrite8(reg, SfcRead8(address));
    }
  }
}

bool SfcHdmaEnabled(int n) { return (SfcIoReg(kSfcRegHdmaEnable) >> n & 1) != 0; }

// A channel that is not enabled now stays idle for the whole frame, even if the game enables
// it later: its table has not been set up.
void SfcHdmaFrameStart() {
  for (int n = 0; n < kSfcDmaChannels; ++n) {
    SfcHdma.running[n] = SfcHdmaEnabled(n);
    if (!SfcHdma.running[n]) continue;
    SfcHdmaSetTableAddress(n, SfcDma.channels[n].A1T);
    SfcHdma.running[n] = SfcHdmaNextEntry(n);
    SfcHdma.transfer[n] = true;
  }
}

// The counter counts down on every line, written or not; when its low seven bits run out the
// next entry is read, and that entry's first line always writes. Only enabled channels are
// visited: most lines find none, or only channels counting down.
void SfcHdmaLine() {
  for (uint32_t enabled = SfcIoReg(kSfcRegHdmaEnable); enabled != 0; enabled &= enabled - 1) {
    int n = std::countr_zero(enabled);
    if (!SfcHdma.running[n]) continue;
    if (SfcHdma.transfer[n]) SfcHdmaTransfer(n);
    SfcDmaChannel& channel = SfcDma.channels[n];
    channel.NLTR = static_cast<uint8_t>(channel.NLTR - 1);
    SfcHdma.transfer[n] = (channel.NLTR & kSfcHdmaRepeat) != 0;
    if ((channel.NLTR & kSfcHdmaLinesMask) == 0) {
      SfcHdma.running[n] = SfcHdmaNextEntry(n);
      SfcHdma.transfer[n] = true;
    }
  }
}

}  // namespace

void SfcHdmaLineStart(int32_t line) {
  bool overscan = (SfcFullReg(kSfcRegScreenSetting) & kSfcFullOverscan) != 0;
  int32_t shown = overscan ? kSfcFullLines : kSfcFullShortLines;
  if (line == 0) {
    SfcHdmaFrameStart();
  } else if (line <= shown + 1) {
    SfcHdmaLine();
  }
}
