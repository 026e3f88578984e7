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
#include "superfamicom/machine.h"
#include "superfamicom/ppu_registers.h"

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

uint8_t& SfcHdmaRegister(SfcMachine& m, int n, uint32_t field) {
  uint32_t address = kSfcDmaRegisters + kSfcDmaChannelStride * static_cast<uint32_t>(n) + field;
  return SfcIoReg(m.memory, address);
}

uint16_t SfcHdmaTableAddress(SfcMachine& m, int n) {
  return static_cast<uint16_t>(SfcHdmaRegister(m, n, kSfcDmaFieldTableLow) |
                               SfcHdmaRegister(m, n, kSfcDmaFieldTableHigh) << 8);
}

void SfcHdmaSetTableAddress(SfcMachine& m, int n, uint32_t address) {
  SfcHdmaRegister(m, n, kSfcDmaFieldTableLow) = static_cast<uint8_t>(address);
  SfcHdmaRegister(m, n, kSfcDmaFieldTableHigh) = static_cast<uint8_t>(address >> 8);
}

// The table's next byte, from the bank of A1T: the table address wraps within it.
uint8_t SfcHdmaTableByte(SfcMachine& m, int n) {
  uint16_t address = SfcHdmaTableAddress(m, n);
  SfcHdmaSetTableAddress(m, n, address + 1u);
  return SfcRead8(m, (m.dma.channels[n].A1T & 0xFF0000) | address);
}

// The memory address of a unit's next byte, stepped past it.
uint32_t SfcHdmaDataAddress(SfcMachine& m, int n) {
  SfcDmaChannel& channel = m.dma.channels[n];
  if ((channel.DMAP & kSfcDmaIndirect) == 0) {
    uint16_t address = SfcHdmaTableAddress(m, n);
    SfcHdmaSetTableAddress(m, n, address + 1u);
    return (channel.A1T & 0xFF0000) | address;
  }
  uint16_t address = channel.DAS;
  channel.DAS = static_cast<uint16_t>(address + 1);
  return static_cast<uint32_t>(SfcHdmaRegister(m, n, kSfcDmaFieldIndirectBank)) << 16 | address;
}

// Reads the next entry's line counter and, for an indirect table, its data address. Whether
// the table goes on.
bool SfcHdmaNextEntry(SfcMachine& m, int n) {
  SfcDmaChannel& channel = m.dma.channels[n];
  channel.NLTR = SfcHdmaTableByte(m, n);
  if (channel.NLTR == 0) return false;
  if ((channel.DMAP & kSfcDmaIndirect) != 0) {
    uint8_t low = SfcHdmaTableByte(m, n);
    channel.DAS = static_cast<uint16_t>(low | SfcHdmaTableByte(m, n) << 8);
  }
  return true;
}

// One unit, both sides through the processor's bus: the registers see the unit exactly as
// they see the processor's own stores. A unit read from a register is written to RAM, which no
// wait loop's proof survives: none outlives a slice end while HDMA runs (see SfcCpuSliceEnd).
void SfcHdmaTransfer(SfcMachine& m, int n) {
  const SfcDmaChannel& channel = m.dma.channels[n];
  const SfcDmaPattern& pattern = kSfcHdmaPatterns[channel.DMAP & kSfcDmaModeMask];
  bool toMemory = (channel.DMAP & kSfcDmaToMemory) != 0;
  for (int i = 0; i < pattern.length; ++i) {
    uint32_t reg = kSfcDmaRegisterBase + ((channel.BBAD + pattern.offsets[i]) & 0xFFu);
    uint32_t address = SfcHdmaDataAddress(m, n);
    if (toMemory) {
      SfcWrite8(m, address, SfcRead8(m, reg));
    } else {
      SfcWrite8(m, reg, SfcRead8(m, address));
    }
  }
}

bool SfcHdmaEnabled(SfcMachine& m, int n) {
  return (SfcIoReg(m.memory, kSfcRegHdmaEnable) >> n & 1) != 0;
}

// A channel that is not enabled now stays idle for the whole frame, even if the game enables
// it later: its table has not been set up.
void SfcHdmaFrameStart(SfcMachine& m) {
  for (int n = 0; n < kSfcDmaChannels; ++n) {
    m.hdma.running[n] = SfcHdmaEnabled(m, n);
    if (!m.hdma.running[n]) continue;
    SfcHdmaSetTableAddress(m, n, m.dma.channels[n].A1T);
    m.hdma.running[n] = SfcHdmaNextEntry(m, n);
    m.hdma.transfer[n] = true;
  }
}

// The counter counts down on every line, written or not; when its low seven bits run out the
// next entry is read, and that entry's first line always writes. Only enabled channels are
// visited: most lines find none, or only channels counting down.
void SfcHdmaLine(SfcMachine& m) {
  for (uint32_t enabled = SfcIoReg(m.memory, kSfcRegHdmaEnable); enabled != 0;
       enabled &= enabled - 1) {
    int n = std::countr_zero(enabled);
    if (!m.hdma.running[n]) continue;
    if (m.hdma.transfer[n]) SfcHdmaTransfer(m, n);
    SfcDmaChannel& channel = m.dma.channels[n];
    channel.NLTR = static_cast<uint8_t>(channel.NLTR - 1);
    m.hdma.transfer[n] = (channel.NLTR & kSfcHdmaRepeat) != 0;
    if ((channel.NLTR & kSfcHdmaLinesMask) == 0) {
      m.hdma.running[n] = SfcHdmaNextEntry(m, n);
      m.hdma.transfer[n] = true;
    }
  }
}

}  // namespace

void SfcHdmaLineStart(SfcMachine& m, int32_t line) {
  bool overscan = (SfcFullReg(m.fullPpu, kSfcRegScreenSetting) & kSfcFullOverscan) != 0;
  int32_t shown = overscan ? kSfcFullLines : kSfcFullShortLines;
  if (line == 0) {
    SfcHdmaFrameStart(m);
  } else if (line <= shown + 1) {
    SfcHdmaLine(m);
  }
}
