// The full picture's register file. What the hardware latches is latched here too, so that a
// game which relies on write order (scroll pairs, colour pairs, OAM pairs, VRAM remapping)
// gets what the console would show, and reads back what the console would give. The model
// has no horizontal position within a line: the latched horizontal counter is always 0.
#include "superfamicom/full_ppu.h"

#include "superfamicom/ppu_registers.h"
#include "superfamicom/timing.h"

SfcFullPpuState SfcFullPpu;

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
void SfcFullScrollWrite(uint32_t address, uint8_t value) {
  uint32_t bg = (address - kSfcRegBg1HScroll) / 2;
  bool vertical = ((address - kSfcRegBg1HScroll) & 1) != 0;
  uint8_t latch = SfcFullPpu.scrollLatch;
  if (vertical) {
    SfcFullPpu.vScroll[bg] = static_cast<uint16_t>(value << 8 | latch);
  } else {
    uint16_t old = SfcFullPpu.hScroll[bg];
    SfcFullPpu.hScroll[bg] = static_cast<uint16_t>(value << 8 | (latch & ~7) | ((old >> 8) & 7));
  }
  SfcFullPpu.scrollLatch = value;
}

// 0x210D and 0x210E are also mode 7's offsets, behind a latch of their own.
void SfcFullMode7Write(uint32_t index, uint8_t value) {
  SfcFullPpu.mode7[index] = static_cast<uint16_t>(value << 8 | SfcFullPpu.mode7Latch);
  SfcFullPpu.mode7Latch = value;
}

// Reads are served from a word fetched ahead: when the address is set, and at each read of
// the byte that steps the address, before it steps. Reading a run of words therefore takes a
// read first that gives the first word again.
void SfcFullVramPrefetch() {
  uint8_t vmain = SfcFullPpu.regs[kSfcRegVramMode - kSfcFullRegFirst];
  uint16_t word = SfcFullVramRemap(SfcFullPpu.vramAddress, vmain);
  SfcFullPpu.vramPrefetch =
      static_cast<uint16_t>(SfcFullPpu.vram[2u * word] | SfcFullPpu.vram[2u * word + 1] << 8);
}

// The address steps after the byte VMAIN bit 7 names, written or read.
void SfcFullVramStep(bool isHigh, bool isRead) {
  uint8_t vmain = SfcFullPpu.regs[kSfcRegVramMode - kSfcFullRegFirst];
  if (((vmain & kSfcVramIncrementOnHigh) != 0) != isHigh) return;
  if (isRead) SfcFullVramPrefetch();
  SfcFullPpu.vramAddress = static_cast<uint16_t>(SfcFullPpu.vramAddress + kSfcVramSteps[vmain & 3]);
}

void SfcFullVramWrite(uint8_t value, bool isHigh) {
  uint8_t vmain = SfcFullPpu.regs[kSfcRegVramMode - kSfcFullRegFirst];
  uint16_t word = SfcFullVramRemap(SfcFullPpu.vramAddress, vmain);
  SfcFullPpu.vram[2u * word + (isHigh ? 1 : 0)] = value;
  SfcFullVramStep(isHigh, false);
}

uint8_t SfcFullVramRead(bool isHigh) {
  auto value =
      static_cast<uint8_t>(isHigh ? SfcFullPpu.vramPrefetch >> 8 : SfcFullPpu.vramPrefetch);
  SfcFullVramStep(isHigh, true);
  return value;
}

// The sprite memory reads byte by byte, the high table mirrored as for writes.
uint8_t SfcFullOamRead() {
  uint16_t address = SfcFullPpu.oamAddress;
  uint8_t value = address >= kSfcFullOamHighTable
                      ? SfcFullPpu.oam[kSfcFullOamHighTable + (address & 0x1F)]
                      : SfcFullPpu.oam[address];
  SfcFullPpu.oamAddress = static_cast<uint16_t>((address + 1) & kSfcFullOamAddressMask);
  return value;
}

// Colours read low byte then high byte, on the flip-flop the writes use.
uint8_t SfcFullCgramRead() {
  uint16_t colour = SfcFullPpu.cgram[SfcFullPpu.cgramAddress];
  bool high = SfcFullPpu.cgramHigh;
  SfcFullPpu.cgramHigh = !high;
  if (!high) return static_cast<uint8_t>(colour);
  SfcFullPpu.cgramAddress = static_cast<uint8_t>(SfcFullPpu.cgramAddress + 1);
  return static_cast<uint8_t>((colour >> 8) & 0x7F);
}

// A latched counter reads as its low byte, then its ninth bit.
uint8_t SfcFullCounterRead(uint16_t counter, bool& high) {
  bool wasHigh = high;
  high = !high;
  return static_cast<uint8_t>(wasHigh ? (counter >> 8) & 1 : counter & 0xFF);
}

// The multiplier gives mode 7's A times the last byte written to M7B, both signed.
uint8_t SfcFullProductByte(uint32_t index) {
  int32_t a = static_cast<int16_t>(SfcFullPpu.mode7[kSfcFullM7A]);
  int32_t b = static_cast<int8_t>(SfcFullPpu.mode7[kSfcFullM7B] >> 8);
  return static_cast<uint8_t>(static_cast<uint32_t>(a * b) >> (8 * index));
}

// The low table is written in pairs (the even byte waits for the odd one); the high table
// byte by byte, its 32 bytes mirrored over the last 512 addresses.
void SfcFullOamWrite(uint8_t value) {
  uint16_t address = SfcFullPpu.oamAddress;
  if (address >= kSfcFullOamHighTable) {
    SfcFullPpu.oam[kSfcFullOamHighTable + (address & 0x1F)] = value;
  } else if ((address & 1) == 0) {
    SfcFullPpu.oamLatch = value;
  } else {
    SfcFullPpu.oam[address - 1] = SfcFullPpu.oamLatch;
    SfcFullPpu.oam[address] = value;
  }
  SfcFullPpu.oamAddress = static_cast<uint16_t>((address + 1) & kSfcFullOamAddressMask);
}

void SfcFullOamAddressWrite() {
  uint8_t low = SfcFullPpu.regs[kSfcRegOamAddress - kSfcFullRegFirst];
  uint8_t high = SfcFullPpu.regs[kSfcRegOamAddressHigh - kSfcFullRegFirst];
  SfcFullPpu.oamReload = static_cast<uint16_t>((high & 1) << 8 | low);
  SfcFullPpuVblank();
}

// The colour is stored only when its high byte arrives.
void SfcFullCgramWrite(uint8_t value) {
  if (!SfcFullPpu.cgramHigh) {
    SfcFullPpu.cgramLatch = value;
  } else {
    SfcFullPpu.cgram[SfcFullPpu.cgramAddress] =
        static_cast<uint16_t>((value & 0x7F) << 8 | SfcFullPpu.cgramLatch);
    SfcFullPpu.cgramAddress = static_cast<uint8_t>(SfcFullPpu.cgramAddress + 1);
  }
  SfcFullPpu.cgramHigh = !SfcFullPpu.cgramHigh;
}

// Each write sets the components its bits 5-7 choose, so one write can set all three.
void SfcFullFixedColourWrite(uint8_t value) {
  for (uint32_t component = 0; component < 3; ++component) {
    if ((value & (kSfcFullFixedRed << component)) == 0) continue;
    uint32_t shift = 5 * component;
    SfcFullPpu.fixedColour = static_cast<uint16_t>((SfcFullPpu.fixedColour & ~(0x1Fu << shift)) |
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

void SfcFullPpuVblank() {
  SfcFullPpu.oamAddress = static_cast<uint16_t>(SfcFullPpu.oamReload << 1);
}

void SfcFullPpuWrite(uint32_t address, uint8_t value) {
  if (address < kSfcFullRegFirst || address > kSfcFullRegLast) return;
  SfcFullPpu.regs[address - kSfcFullRegFirst] = value;
  if (address >= kSfcRegBg1HScroll && address <= kSfcRegBg4VScroll) {
    if (address <= kSfcRegBg1HScroll + 1) SfcFullMode7Write(address - kSfcRegBg1HScroll, value);
    SfcFullScrollWrite(address, value);
    return;
  }
  if (address >= kSfcRegMode7First && address <= kSfcRegMode7Last) {
    SfcFullMode7Write(address - kSfcRegMode7First + 2, value);
    return;
  }
  switch (address) {
    case kSfcRegOamAddress:
    case kSfcRegOamAddressHigh:
      SfcFullOamAddressWrite();
      break;
    case kSfcRegOamData:
      SfcFullOamWrite(value);
      break;
    case kSfcRegVramAddressLow:  // the address steps, so each write replaces one byte
      SfcFullPpu.vramAddress = static_cast<uint16_t>((SfcFullPpu.vramAddress & 0xFF00) | value);
      SfcFullVramPrefetch();
      break;
    case kSfcRegVramAddressHigh:
      SfcFullPpu.vramAddress =
          static_cast<uint16_t>((SfcFullPpu.vramAddress & 0x00FF) | value << 8);
      SfcFullVramPrefetch();
      break;
    case kSfcRegVramDataLow:
    case kSfcRegVramDataHigh:
      SfcFullVramWrite(value, address == kSfcRegVramDataHigh);
      break;
    case kSfcRegCgramAddress:
      SfcFullPpu.cgramAddress = value;
      SfcFullPpu.cgramHigh = false;
      break;
    case kSfcRegCgramData:
      SfcFullCgramWrite(value);
      break;
    case kSfcRegFixedColour:
      SfcFullFixedColourWrite(value);
      break;
    case kSfcRegMosaic:
      SfcFullPpu.mosaicStart = SfcTiming.SfcLineCounter;
      break;
    default:
      break;
  }
}

uint8_t SfcFullPpuRead(uint32_t address) {
  switch (address) {
    case kSfcRegProductLow:
    case kSfcRegProductLow + 1:
    case kSfcRegProductLow + 2:
      return SfcFullProductByte(address - kSfcRegProductLow);
    case kSfcRegCounterLatch:
      SfcFullPpu.latchedH = 0;
      SfcFullPpu.latchedV = static_cast<uint16_t>(SfcTiming.SfcLineCounter);
      SfcFullPpu.countersLatched = true;
      return 0;
    case kSfcRegOamRead:
      return SfcFullOamRead();
    case kSfcRegVramReadLow:
    case kSfcRegVramReadHigh:
      return SfcFullVramRead(address == kSfcRegVramReadHigh);
    case kSfcRegCgramRead:
      return SfcFullCgramRead();
    case kSfcRegHorizontalCounter:
      return SfcFullCounterRead(SfcFullPpu.latchedH, SfcFullPpu.hCounterHigh);
    case kSfcRegVerticalCounter:
      return SfcFullCounterRead(SfcFullPpu.latchedV, SfcFullPpu.vCounterHigh);
    case kSfcRegStatus77:
      return static_cast<uint8_t>((SfcFullPpu.timeOver ? kSfcFullTimeOver : 0) |
                                  (SfcFullPpu.rangeOver ? kSfcFullRangeOver : 0) |
                                  kSfcFullPpu1Version);
    case kSfcRegStatus78: {
      // Reading it also starts both counters' byte pairs afresh.
      auto value = static_cast<uint8_t>((SfcFullPpu.oddField ? kSfcFullOddField : 0) |
                                        (SfcFullPpu.countersLatched ? kSfcFullCountersLatched : 0) |
                                        kSfcFullPpu2Version);
      SfcFullPpu.countersLatched = false;
      SfcFullPpu.hCounterHigh = false;
      SfcFullPpu.vCounterHigh = false;
      return value;
    }
    default:
      return 0;
  }
}
