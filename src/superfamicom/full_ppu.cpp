// The full picture's register file. What the hardware latches is latched here too, so that a
// game which relies on write order (scroll pairs, colour pairs, OAM pairs, VRAM remapping)
// gets what the console would show, and reads back what the console would give. The model
// has no horizontal position within a line: the latched horizontal counter is always 0.
#include "superfamicom/full_ppu.h"

#include "superfamicom/machine.h"
#include "superfamicom/ppu_registers.h"
#include "superfamicom/timing.h"

namespace {

constexpr uint32_t kSfcFullRegLast = 0x2133;
constexpr uint8_t kSfcFullPpu1Version = 1;  // STAT77's low bits
constexpr uint8_t kSfcFullPpu2Version = 3;  // STAT78's low bits; bit 4 clear: a 60 Hz console
constexpr uint8_t kSfcFullTimeOver = 0x80;
constexpr uint8_t kSfcFullRangeOver = 0x40;
constexpr uint8_t kSfcFullOddField = 0x80;
constexpr uint8_t kSfcFullCountersLatched = 0x40;
constexpr uint16_t kSfcFullVramWordMask = 0x7FFF;  // 32K words
constexpr uint16_t kSfcFullOamAddressMask = 0x3FF;

// A horizontal offset takes its low three bits from the register's own old value, the rest
// from the latch; a vertical offset takes the latch whole. Both leave the new byte latched.
void SfcFullScrollWrite(SfcMachine& m, uint32_t address, uint8_t value) {
  uint32_t bg = (address - kSfcRegBg1HScroll) / 2;
  bool vertical = ((address - kSfcRegBg1HScroll) & 1) != 0;
  uint8_t latch = m.fullPpu.scrollLatch;
  if (vertical) {
    m.fullPpu.vScroll[bg] = static_cast<uint16_t>(value << 8 | latch);
  } else {
    uint16_t old = m.fullPpu.hScroll[bg];
    m.fullPpu.hScroll[bg] = static_cast<uint16_t>(value << 8 | (latch & ~7) | ((old >> 8) & 7));
  }
  m.fullPpu.scrollLatch = value;
}

// 0x210D and 0x210E are also mode 7's offsets, behind a latch of their own.
void SfcFullMode7Write(SfcMachine& m, uint32_t index, uint8_t value) {
  m.fullPpu.mode7[index] = static_cast<uint16_t>(value << 8 | m.fullPpu.mode7Latch);
  m.fullPpu.mode7Latch = value;
}

// Reads are served from a word fetched ahead: when the address is set, and at each read of
// the byte that steps the address, before it steps. Reading a run of words therefore takes a
// read first that gives the first word again.
void SfcFullVramPrefetch(SfcMachine& m) {
  uint8_t vmain = m.fullPpu.regs[kSfcRegVramMode - kSfcFullRegFirst];
  uint16_t word = SfcFullVramRemap(m.fullPpu.vramAddress, vmain);
  m.fullPpu.vramPrefetch =
      static_cast<uint16_t>(m.fullPpu.vram[2u * word] | m.fullPpu.vram[2u * word + 1] << 8);
}

// The address steps after the byte VMAIN bit 7 names, written or read.
void SfcFullVramStep(SfcMachine& m, bool isHigh, bool isRead) {
  uint8_t vmain = m.fullPpu.regs[kSfcRegVramMode - kSfcFullRegFirst];
  if (((vmain & kSfcVramIncrementOnHigh) != 0) != isHigh) return;
  if (isRead) SfcFullVramPrefetch(m);
  m.fullPpu.vramAddress = static_cast<uint16_t>(m.fullPpu.vramAddress + kSfcVramSteps[vmain & 3]);
}

void SfcFullVramWrite(SfcMachine& m, uint8_t value, bool isHigh) {
  uint8_t vmain = m.fullPpu.regs[kSfcRegVramMode - kSfcFullRegFirst];
  uint16_t word = SfcFullVramRemap(m.fullPpu.vramAddress, vmain);
  m.fullPpu.vram[2u * word + (isHigh ? 1 : 0)] = value;
  SfcFullVramStep(m, isHigh, false);
}

uint8_t SfcFullVramRead(SfcMachine& m, bool isHigh) {
  auto value = static_cast<uint8_t>(isHigh ? m.fullPpu.vramPrefetch >> 8 : m.fullPpu.vramPrefetch);
  SfcFullVramStep(m, isHigh, true);
  return value;
}

// The sprite memory reads byte by byte, the high table mirrored as for writes.
uint8_t SfcFullOamRead(SfcMachine& m) {
  uint16_t address = m.fullPpu.oamAddress;
  uint8_t value = address >= kSfcFullOamHighTable
                      ? m.fullPpu.oam[kSfcFullOamHighTable + (address & 0x1F)]
                      : m.fullPpu.oam[address];
  m.fullPpu.oamAddress = static_cast<uint16_t>((address + 1) & kSfcFullOamAddressMask);
  return value;
}

// Colours read low byte then high byte, on the flip-flop the writes use.
uint8_t SfcFullCgramRead(SfcMachine& m) {
  uint16_t colour = m.fullPpu.cgram[m.fullPpu.cgramAddress];
  bool high = m.fullPpu.cgramHigh;
  m.fullPpu.cgramHigh = !high;
  if (!high) return static_cast<uint8_t>(colour);
  m.fullPpu.cgramAddress = static_cast<uint8_t>(m.fullPpu.cgramAddress + 1);
  return static_cast<uint8_t>((colour >> 8) & 0x7F);
}

// A latched counter reads as its low byte, then its ninth bit.
uint8_t SfcFullCounterRead(uint16_t counter, bool& high) {
  bool wasHigh = high;
  high = !high;
  return static_cast<uint8_t>(wasHigh ? (counter >> 8) & 1 : counter & 0xFF);
}

// The multiplier gives mode 7's A times the last byte written to M7B, both signed.
uint8_t SfcFullProductByte(SfcMachine& m, uint32_t index) {
  int32_t a = static_cast<int16_t>(m.fullPpu.mode7[kSfcFullM7A]);
  int32_t b = static_cast<int8_t>(m.fullPpu.mode7[kSfcFullM7B] >> 8);
  return static_cast<uint8_t>(static_cast<uint32_t>(a * b) >> (8 * index));
}

// The low table is written in pairs (the even byte waits for the odd one); the high table
// byte by byte, its 32 bytes mirrored over the last 512 addresses.
void SfcFullOamWrite(SfcMachine& m, uint8_t value) {
  uint16_t address = m.fullPpu.oamAddress;
  if (address >= kSfcFullOamHighTable) {
    m.fullPpu.oam[kSfcFullOamHighTable + (address & 0x1F)] = value;
  } else if ((address & 1) == 0) {
    m.fullPpu.oamLatch = value;
  } else {
    m.fullPpu.oam[address - 1] = m.fullPpu.oamLatch;
    m.fullPpu.oam[address] = value;
  }
  m.fullPpu.oamAddress = static_cast<uint16_t>((address + 1) & kSfcFullOamAddressMask);
}

void SfcFullOamAddressWrite(SfcMachine& m) {
  uint8_t low = m.fullPpu.regs[kSfcRegOamAddress - kSfcFullRegFirst];
  uint8_t high = m.fullPpu.regs[kSfcRegOamAddressHigh - kSfcFullRegFirst];
  m.fullPpu.oamReload = static_cast<uint16_t>((high & 1) << 8 | low);
  SfcFullPpuVblank(m);
}

// The colour is stored only when its high byte arrives.
void SfcFullCgramWrite(SfcMachine& m, uint8_t value) {
  if (!m.fullPpu.cgramHigh) {
    m.fullPpu.cgramLatch = value;
  } else {
    m.fullPpu.cgram[m.fullPpu.cgramAddress] =
        static_cast<uint16_t>((value & 0x7F) << 8 | m.fullPpu.cgramLatch);
    m.fullPpu.cgramAddress = static_cast<uint8_t>(m.fullPpu.cgramAddress + 1);
  }
  m.fullPpu.cgramHigh = !m.fullPpu.cgramHigh;
}

// Each write sets the components its bits 5-7 choose, so one write can set all three.
void SfcFullFixedColourWrite(SfcMachine& m, uint8_t value) {
  for (uint32_t component = 0; component < 3; ++component) {
    if ((value & (kSfcFullFixedRed << component)) == 0) continue;
    uint32_t shift = 5 * component;
    m.fullPpu.fixedColour = static_cast<uint16_t>((m.fullPpu.fixedColour & ~(0x1Fu << shift)) |
                                                  (value & kSfcFullFixedValueMask) << shift);
  }
}

}  // namespace

uint16_t SfcFullVramRemap(uint16_t address, uint8_t vmain) {
  // Remapping rotates the low 8, 9 or 10 bits left by three, so that a bitmap written in
  // rows lands in tile order.
  uint32_t remap = (vmain >> 2) & 3;
  uint16_t word = address & kSfcFullVramWordMask;
  if (remap == 0) return word;
  uint32_t bits = 7 + remap;
  uint32_t mask = (1u << bits) - 1;
  uint32_t low = word & mask;
  uint32_t rotated = ((low << 3) | (low >> (bits - 3))) & mask;
  return static_cast<uint16_t>((word & ~mask) | rotated);
}

void SfcFullPpuVblank(SfcMachine& m) {
  m.fullPpu.oamAddress = static_cast<uint16_t>(m.fullPpu.oamReload << 1);
}

void SfcFullPpuWrite(SfcMachine& m, uint32_t address, uint8_t value) {
  if (address < kSfcFullRegFirst || address > kSfcFullRegLast) return;
  m.fullPpu.regs[address - kSfcFullRegFirst] = value;
  if (address >= kSfcRegBg1HScroll && address <= kSfcRegBg4VScroll) {
    if (address <= kSfcRegBg1HScroll + 1) SfcFullMode7Write(m, address - kSfcRegBg1HScroll, value);
    SfcFullScrollWrite(m, address, value);
    return;
  }
  if (address >= kSfcRegMode7First && address <= kSfcRegMode7Last) {
    SfcFullMode7Write(m, address - kSfcRegMode7First + 2, value);
    return;
  }
  switch (address) {
    case kSfcRegOamAddress:
    case kSfcRegOamAddressHigh:
      SfcFullOamAddressWrite(m);
      break;
    case kSfcRegOamData:
      SfcFullOamWrite(m, value);
      break;
    case kSfcRegVramAddressLow:  // the address steps, so each write replaces one byte
      m.fullPpu.vramAddress = static_cast<uint16_t>((m.fullPpu.vramAddress & 0xFF00) | value);
      SfcFullVramPrefetch(m);
      break;
    case kSfcRegVramAddressHigh:
      m.fullPpu.vramAddress = static_cast<uint16_t>((m.fullPpu.vramAddress & 0x00FF) | value << 8);
      SfcFullVramPrefetch(m);
      break;
    case kSfcRegVramDataLow:
    case kSfcRegVramDataHigh:
      SfcFullVramWrite(m, value, address == kSfcRegVramDataHigh);
      break;
    case kSfcRegCgramAddress:
      m.fullPpu.cgramAddress = value;
      m.fullPpu.cgramHigh = false;
      break;
    case kSfcRegCgramData:
      SfcFullCgramWrite(m, value);
      break;
    case kSfcRegFixedColour:
      SfcFullFixedColourWrite(m, value);
      break;
    case kSfcRegMosaic:
      m.fullPpu.mosaicStart = m.timing.lineCounter;
      break;
    default:
      break;
  }
}

uint8_t SfcFullPpuRead(SfcMachine& m, uint32_t address) {
  switch (address) {
    case kSfcRegProductLow:
    case kSfcRegProductLow + 1:
    case kSfcRegProductLow + 2:
      return SfcFullProductByte(m, address - kSfcRegProductLow);
    case kSfcRegCounterLatch:
      m.fullPpu.latchedH = 0;
      m.fullPpu.latchedV = static_cast<uint16_t>(m.timing.lineCounter);
      m.fullPpu.countersLatched = true;
      return 0;
    case kSfcRegOamRead:
      return SfcFullOamRead(m);
    case kSfcRegVramReadLow:
    case kSfcRegVramReadHigh:
      return SfcFullVramRead(m, address == kSfcRegVramReadHigh);
    case kSfcRegCgramRead:
      return SfcFullCgramRead(m);
    case kSfcRegHorizontalCounter:
      return SfcFullCounterRead(m.fullPpu.latchedH, m.fullPpu.hCounterHigh);
    case kSfcRegVerticalCounter:
      return SfcFullCounterRead(m.fullPpu.latchedV, m.fullPpu.vCounterHigh);
    case kSfcRegStatus77:
      return static_cast<uint8_t>((m.fullPpu.timeOver ? kSfcFullTimeOver : 0) |
                                  (m.fullPpu.rangeOver ? kSfcFullRangeOver : 0) |
                                  kSfcFullPpu1Version);
    case kSfcRegStatus78: {
      // Reading it also starts both counters' byte pairs afresh.
      auto value = static_cast<uint8_t>((m.fullPpu.oddField ? kSfcFullOddField : 0) |
                                        (m.fullPpu.countersLatched ? kSfcFullCountersLatched : 0) |
                                        kSfcFullPpu2Version);
      m.fullPpu.countersLatched = false;
      m.fullPpu.hCounterHigh = false;
      m.fullPpu.vCounterHigh = false;
      return value;
    }
    default:
      return 0;
  }
}
