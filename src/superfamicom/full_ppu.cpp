// The full picture's register file. What the hardware latches is latched here too, so that a
// game which relies on write order (scroll pairs, colour pairs, OAM pairs, VRAM remapping)
// gets what the console would show, and reads back what the console would give. The model
// has no horizontal position within a line: the latched horizontal counter is always 0.
#include "superfamicom/full_ppu.h"

#include "superfamicom/machine.h"
#include "superfamicom/ppu_registers.h"
#include "superfamicom/timing.h"

namespace {

constexpr uint32_t kRegLast = 0x2133;
constexpr uint8_t kPpu1Version = 1;  // STAT77's low bits
constexpr uint8_t kPpu2Version = 3;  // STAT78's low bits; bit 4 clear: a 60 Hz console
constexpr uint8_t kTimeOver = 0x80;
constexpr uint8_t kRangeOver = 0x40;
constexpr uint8_t kOddField = 0x80;
constexpr uint8_t kCountersLatched = 0x40;
constexpr uint16_t kVramWordMask = 0x7FFF;  // 32K words
constexpr uint16_t kOamAddressMask = 0x3FF;

// A horizontal offset takes its low three bits from the register's own old value, the rest
// from the latch; a vertical offset takes the latch whole. Both leave the new byte latched.
void ScrollWrite(SfcMachine& m, uint32_t address, uint8_t value) {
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
void Mode7Write(SfcMachine& m, uint32_t index, uint8_t value) {
  m.fullPpu.mode7[index] = static_cast<uint16_t>(value << 8 | m.fullPpu.mode7Latch);
  m.fullPpu.mode7Latch = value;
}

// Reads are served from a word fetched ahead: when the address is set, and at each read of
// the byte that steps the address, before it steps. Reading a run of words therefore takes a
// read first that gives the first word again.
void VramPrefetch(SfcMachine& m) {
  uint8_t vmain = m.fullPpu.regs[kSfcRegVramMode - kSfcFullRegFirst];
  uint16_t word = SfcFullVramRemap(m.fullPpu.vramAddress, vmain);
  m.fullPpu.vramPrefetch =
      static_cast<uint16_t>(m.fullPpu.vram[2u * word] | m.fullPpu.vram[2u * word + 1] << 8);
}

// The address steps after the byte VMAIN bit 7 names, written or read.
void VramStep(SfcMachine& m, bool isHigh, bool isRead) {
  uint8_t vmain = m.fullPpu.regs[kSfcRegVramMode - kSfcFullRegFirst];
  if (((vmain & kSfcVramIncrementOnHigh) != 0) != isHigh) return;
  if (isRead) VramPrefetch(m);
  m.fullPpu.vramAddress = static_cast<uint16_t>(m.fullPpu.vramAddress + kSfcVramSteps[vmain & 3]);
}

void VramWrite(SfcMachine& m, uint8_t value, bool isHigh) {
  uint8_t vmain = m.fullPpu.regs[kSfcRegVramMode - kSfcFullRegFirst];
  uint16_t word = SfcFullVramRemap(m.fullPpu.vramAddress, vmain);
  m.fullPpu.vram[2u * word + (isHigh ? 1 : 0)] = value;
  VramStep(m, isHigh, false);
}

uint8_t VramRead(SfcMachine& m, bool isHigh) {
  auto value = static_cast<uint8_t>(isHigh ? m.fullPpu.vramPrefetch >> 8 : m.fullPpu.vramPrefetch);
  VramStep(m, isHigh, true);
  return value;
}

// The sprite memory reads byte by byte, the high table mirrored as for writes.
uint8_t OamRead(SfcMachine& m) {
  uint16_t address = m.fullPpu.oamAddress;
  uint8_t value = address >= kSfcFullOamHighTable
                      ? m.fullPpu.oam[kSfcFullOamHighTable + (address & 0x1F)]
                      : m.fullPpu.oam[address];
  m.fullPpu.oamAddress = static_cast<uint16_t>((address + 1) & kOamAddressMask);
  return value;
}

// Colours read low byte then high byte, on the flip-flop the writes use.
uint8_t CgramRead(SfcMachine& m) {
  uint16_t colour = m.fullPpu.cgram[m.fullPpu.cgramAddress];
  bool high = m.fullPpu.cgramHigh;
  m.fullPpu.cgramHigh = !high;
  if (!high) return static_cast<uint8_t>(colour);
  m.fullPpu.cgramAddress = static_cast<uint8_t>(m.fullPpu.cgramAddress + 1);
  return static_cast<uint8_t>((colour >> 8) & 0x7F);
}

// A latched counter reads as its low byte, then its ninth bit.
uint8_t CounterRead(uint16_t counter, bool& high) {
  bool wasHigh = high;
  high = !high;
  return static_cast<uint8_t>(wasHigh ? (counter >> 8) & 1 : counter & 0xFF);
}

// The multiplier gives mode 7's A times the last byte written to M7B, both signed.
uint8_t ProductByte(SfcMachine& m, uint32_t index) {
  int32_t a = static_cast<int16_t>(m.fullPpu.mode7[kSfcFullM7A]);
  int32_t b = static_cast<int8_t>(m.fullPpu.mode7[kSfcFullM7B] >> 8);
  return static_cast<uint8_t>(static_cast<uint32_t>(a * b) >> (8 * index));
}

// The low table is written in pairs (the even byte waits for the odd one); the high table
// byte by byte, its 32 bytes mirrored over the last 512 addresses.
void OamWrite(SfcMachine& m, uint8_t value) {
  uint16_t address = m.fullPpu.oamAddress;
  if (address >= kSfcFullOamHighTable) {
    m.fullPpu.oam[kSfcFullOamHighTable + (address & 0x1F)] = value;
  } else if ((address & 1) == 0) {
    m.fullPpu.oamLatch = value;
  } else {
    m.fullPpu.oam[address - 1] = m.fullPpu.oamLatch;
    m.fullPpu.oam[address] = value;
  }
  m.fullPpu.oamAddress = static_cast<uint16_t>((address + 1) & kOamAddressMask);
}

void OamAddressWrite(SfcMachine& m) {
  uint8_t low = m.fullPpu.regs[kSfcRegOamAddress - kSfcFullRegFirst];
  uint8_t high = m.fullPpu.regs[kSfcRegOamAddressHigh - kSfcFullRegFirst];
  m.fullPpu.oamReload = static_cast<uint16_t>((high & 1) << 8 | low);
  SfcFullPpuVblank(m);
}

// The colour is stored only when its high byte arrives.
void CgramWrite(SfcMachine& m, uint8_t value) {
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
void FixedColourWrite(SfcMachine& m, uint8_t value) {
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
  uint16_t word = address & kVramWordMask;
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

int32_t SfcFullAlloc(SfcMachine& m) {
  m.fullPpu.vram.reset(new (std::nothrow) uint8_t[kSfcFullVramSize]());
  m.fullRenderer.frame.reset(new (std::nothrow) uint8_t[kSfcFullLines][kSfcFullWidth][3]());
  return m.fullPpu.vram != nullptr && m.fullRenderer.frame != nullptr ? 0 : -1;
}

void SfcFullPpuWrite(SfcMachine& m, uint32_t address, uint8_t value) {
  if (address < kSfcFullRegFirst || address > kRegLast) return;
  m.fullPpu.regs[address - kSfcFullRegFirst] = value;
  if (address >= kSfcRegBg1HScroll && address <= kSfcRegBg4VScroll) {
    if (address <= kSfcRegBg1HScroll + 1) Mode7Write(m, address - kSfcRegBg1HScroll, value);
    ScrollWrite(m, address, value);
    return;
  }
  if (address >= kSfcRegMode7First && address <= kSfcRegMode7Last) {
    Mode7Write(m, address - kSfcRegMode7First + 2, value);
    return;
  }
  switch (address) {
    case kSfcRegOamAddress:
    case kSfcRegOamAddressHigh:
      OamAddressWrite(m);
      break;
    case kSfcRegOamData:
      OamWrite(m, value);
      break;
    case kSfcRegVramAddressLow:  // the address steps, so each write replaces one byte
      m.fullPpu.vramAddress = static_cast<uint16_t>((m.fullPpu.vramAddress & 0xFF00) | value);
      VramPrefetch(m);
      break;
    case kSfcRegVramAddressHigh:
      m.fullPpu.vramAddress = static_cast<uint16_t>((m.fullPpu.vramAddress & 0x00FF) | value << 8);
      VramPrefetch(m);
      break;
    case kSfcRegVramDataLow:
    case kSfcRegVramDataHigh:
      VramWrite(m, value, address == kSfcRegVramDataHigh);
      break;
    case kSfcRegCgramAddress:
      m.fullPpu.cgramAddress = value;
      m.fullPpu.cgramHigh = false;
      break;
    case kSfcRegCgramData:
      CgramWrite(m, value);
      break;
    case kSfcRegFixedColour:
      FixedColourWrite(m, value);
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
      return ProductByte(m, address - kSfcRegProductLow);
    case kSfcRegCounterLatch:
      m.fullPpu.latchedH = 0;
      m.fullPpu.latchedV = static_cast<uint16_t>(m.timing.lineCounter);
      m.fullPpu.countersLatched = true;
      return 0;
    case kSfcRegOamRead:
      return OamRead(m);
    case kSfcRegVramReadLow:
    case kSfcRegVramReadHigh:
      return VramRead(m, address == kSfcRegVramReadHigh);
    case kSfcRegCgramRead:
      return CgramRead(m);
    case kSfcRegHorizontalCounter:
      return CounterRead(m.fullPpu.latchedH, m.fullPpu.hCounterHigh);
    case kSfcRegVerticalCounter:
      return CounterRead(m.fullPpu.latchedV, m.fullPpu.vCounterHigh);
    case kSfcRegStatus77:
      return static_cast<uint8_t>((m.fullPpu.timeOver ? kTimeOver : 0) |
                                  (m.fullPpu.rangeOver ? kRangeOver : 0) |
                                  kPpu1Version);
    case kSfcRegStatus78: {
      // Reading it also starts both counters' byte pairs afresh.
      auto value = static_cast<uint8_t>((m.fullPpu.oddField ? kOddField : 0) |
                                        (m.fullPpu.countersLatched ? kCountersLatched : 0) |
                                        kPpu2Version);
      m.fullPpu.countersLatched = false;
      m.fullPpu.hCounterHigh = false;
      m.fullPpu.vCounterHigh = false;
      return value;
    }
    default:
      return 0;
  }
}
