// DMA between memory and the 0x2100-0x21FF registers. A transfer is cut into units of one to
// four register writes (by the mode bits); a remainder that does not fill a unit is dropped.
// Both sides go through the processor's bus, so the VRAM, OAM and CGRAM ports behave exactly as
// for processor writes.
#include "superfamicom/dma.h"

#include "driver/emu.h"
#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/machine.h"

namespace {

// The low bits ORed onto BBAD for each write of a unit, per mode.
constexpr SfcDmaPattern kSfcDmaPatterns[8] = {
    {1, {0, 0, 0, 0}},  // 0: p
    {2, {0, 1, 0, 0}},  // 1: p, p+1
    {1, {0, 0, 0, 0}},  // 2: p
    {4, {0, 0, 1, 1}},  // 3: p, p, p+1, p+1
    {4, {0, 1, 2, 3}},  // 4: p, p+1, p+2, p+3
    {4, {0, 1, 2, 3}},  // 5-7: as 4
    {4, {0, 1, 2, 3}},  //
    {4, {0, 1, 2, 3}},  //
};

uint32_t SfcReplaceByte(uint32_t word, int byte, uint8_t value) {
  int shift = 8 * byte;
  return (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
}

}  // namespace

// No transfer runs while the picture processor resets, so only the channels change.
void SfcDmaReset(SfcMachine& m) { m.dma = SfcDmaState{}; }

uint8_t SfcDmaRead(SfcMachine& m, uint32_t address) {
  const SfcDmaChannel& channel = m.dma.channels[(address >> 4) & 7];
  switch (address & 0xF) {
    case kSfcDmaFieldControl:
      return channel.DMAP;
    case kSfcDmaFieldRegister:
      return channel.BBAD;
    case kSfcDmaFieldAddressLow:
      return static_cast<uint8_t>(channel.A1T);
    case kSfcDmaFieldAddressHigh:
      return static_cast<uint8_t>(channel.A1T >> 8);
    case kSfcDmaFieldAddressBank:
      return static_cast<uint8_t>(channel.A1T >> 16);
    case kSfcDmaFieldCountLow:
      return static_cast<uint8_t>(channel.DAS);
    case kSfcDmaFieldCountHigh:
      return static_cast<uint8_t>(channel.DAS >> 8);
    case kSfcDmaFieldLineCounter:
      return channel.NLTR;
    default:
      return m.memory.ioRegs[SfcIoIndex(address)];
  }
}

void SfcDmaWrite(SfcMachine& m, uint32_t address, uint8_t value) {
  m.memory.ioRegs[SfcIoIndex(address)] = value;
  int n = static_cast<int>((address >> 4) & 7);
  SfcDmaChannel& channel = m.dma.channels[n];
  switch (address & 0xF) {
    case kSfcDmaFieldControl:
      channel.DMAP = value;
      break;
    case kSfcDmaFieldRegister:
      channel.BBAD = value;
      break;
    case kSfcDmaFieldAddressLow:
    case kSfcDmaFieldAddressHigh:
    case kSfcDmaFieldAddressBank:
      channel.A1T = SfcReplaceByte(channel.A1T, static_cast<int>((address & 0xF) - 2), value);
      break;
    case kSfcDmaFieldCountLow:
      channel.DAS = static_cast<uint16_t>(SfcReplaceByte(channel.DAS, 0, value));
      break;
    case kSfcDmaFieldCountHigh:
      channel.DAS = static_cast<uint16_t>(SfcReplaceByte(channel.DAS, 1, value));
      if (!m.fullPicture) SfcDmaRun(m, n);
      break;
    case kSfcDmaFieldLineCounter:
      channel.NLTR = value;
      break;
    default:
      break;
  }
}

// A transfer into the I/O page can write a channel's count register, which starts a transfer
// inside the running one, and so on until the stack runs out. The memory side of a real
// transfer cannot reach the DMA registers, so a start from inside a transfer is ignored: the
// count byte is still stored, nothing more happens.
void SfcDmaRun(SfcMachine& m, int n) {
  if (m.dma.transferring) return;
  m.dma.transferring = true;
  SfcDmaChannel& channel = m.dma.channels[n];
  uint32_t count = channel.DAS == 0 ? 0x10000u : channel.DAS;
  uint32_t step = 1;
  if ((channel.DMAP & kSfcDmaFixed) != 0) {
    step = 0;
  } else if ((channel.DMAP & kSfcDmaDecrement) != 0) {
    step = kSfcAddressMask;  // -1 in 24 bits
  }
  const SfcDmaPattern& pattern = kSfcDmaPatterns[channel.DMAP & kSfcDmaModeMask];
  uint32_t units = count / pattern.length;
  bool toMemory = (channel.DMAP & kSfcDmaToMemory) != 0;
  for (uint32_t unit = 0; unit < units; ++unit) {
    for (int i = 0; i < pattern.length; ++i) {
      uint32_t reg = kSfcDmaRegisterBase + (channel.BBAD | pattern.offsets[i]);
      if (toMemory) {
        SfcWrite8(m, channel.A1T, SfcIoRead(m, reg));
      } else {
        SfcIoWrite(m, reg, SfcRead8(m, channel.A1T));
      }
      channel.A1T = (channel.A1T + step) & kSfcAddressMask;
    }
  }
  m.dma.transferring = false;
}

// The console counts the byte count down to 0 as it transfers.
void SfcDmaStart(SfcMachine& m, uint8_t channels) {
  for (int n = 0; n < kSfcDmaChannels; ++n) {
    if ((channels >> n & 1) == 0) continue;
    SfcDmaRun(m, n);
    m.dma.channels[n].DAS = 0;
  }
}
