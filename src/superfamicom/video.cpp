// Picture-processor registers. There is no read port for VRAM, OAM or CGRAM and no horizontal
// counter: those addresses read back the last byte written to them.
#include "superfamicom/video.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/emu.h"
#include "driver/log.h"
#include "driver/state.h"
#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/dma.h"
#include "superfamicom/full_ppu.h"
#include "superfamicom/full_render.h"
#include "superfamicom/ppu_registers.h"
#include "superfamicom/timing.h"

SfcPpuState SfcPpu;

namespace {

constexpr char kSfcVideoChunk[] = "SUPER FAMICOM Video";

// Scroll registers take two writes and keep no latch: each write pushes the old high byte down.
void SfcScrollWrite(uint16_t& offset, uint8_t value) {
  offset = static_cast<uint16_t>(value * 256 + offset / 256);
}

void SfcVramWrite(uint32_t byteAddress, uint8_t value, bool isHigh) {
  SfcPpu.SfcVram[byteAddress & 0xFFFF] = value;
  bool highSteps = (SfcPpu.SfcVramMode & kSfcVramIncrementOnHigh) != 0;
  if (highSteps == isHigh)
    SfcPpu.SfcVramAddress = static_cast<uint16_t>(SfcPpu.SfcVramAddress + SfcPpu.SfcVramIncrement);
}

void SfcOamWrite(uint8_t value) {
  SfcPpu.SfcOam[2 * SfcPpu.SfcOamAddress + SfcPpu.SfcOamLatch] = value;
  if (SfcPpu.SfcOamLatch == 0) {
    SfcPpu.SfcOamLatch = 1;
  } else {
    SfcPpu.SfcOamLatch = 0;
    SfcPpu.SfcOamAddress = static_cast<uint8_t>(SfcPpu.SfcOamAddress + 1);
  }
}

void SfcCgramWrite(uint8_t value) {
  uint16_t& colour = SfcPpu.SfcCgram[SfcPpu.SfcCgramAddress];
  if (SfcPpu.SfcCgramLatch == 0) {
    colour = static_cast<uint16_t>((colour & 0xFF00) | value);
    SfcPpu.SfcCgramLatch = 1;
  } else {
    colour = static_cast<uint16_t>((colour & 0x00FF) | (value << 8));
    SfcPpu.SfcCgramLatch = 0;
    SfcPpu.SfcCgramAddress = static_cast<uint8_t>(SfcPpu.SfcCgramAddress + 1);
  }
}

}  // namespace

int32_t SfcPpuAlloc() {
  SfcPpu.SfcOam = static_cast<uint8_t*>(std::calloc(kSfcOamSize, 1));
  SfcPpu.SfcVram = static_cast<uint8_t*>(std::calloc(kSfcVramSize, 1));
  SfcPpu.SfcLineBuffer = static_cast<uint8_t*>(std::calloc(kSfcLineBufferSize, 1));
  if (SfcPpu.SfcOam == nullptr || SfcPpu.SfcVram == nullptr || SfcPpu.SfcLineBuffer == nullptr) {
    return -1;
  }
  SfcPpuReset();
  return 0;
}

void SfcPpuFree() {
  for (uint8_t** memory : {&SfcPpu.SfcOam, &SfcPpu.SfcVram, &SfcPpu.SfcLineBuffer}) {
    std::free(*memory);
    *memory = nullptr;
  }
}

// The colour memory and the VRAM and OAM port settings survive a console reset: the game sets
// them itself. A load starts them afresh with the rest of the machine.
void SfcPpuReset() {
  std::memset(SfcPpu.SfcOam, 0, kSfcOamSize);
  std::memset(SfcPpu.SfcVram, 0, kSfcVramSize);
  std::memset(SfcPpu.SfcLineBuffer, 0, kSfcLineBufferSize);
  for (int bg = 0; bg < kSfcBackgrounds; ++bg) {
    SfcPpu.SfcBgMapBase[bg] = SfcPpu.SfcBgCharBase[bg] = SfcPpu.SfcBgHScroll[bg] =
        SfcPpu.SfcBgVScroll[bg] = 0;
  }
  SfcPpu.SfcCgramAddress = 0;
  SfcPpu.SfcCgramLatch = 0;
  SfcPpu.SfcCounterLatch = 0;
  SfcDmaReset();
}

uint8_t SfcPpuRead(uint32_t address) {
  if (EmuFullPicture && address >= kSfcRegProductLow && address <= kSfcRegStatus78)
    return SfcFullPpuRead(address);
  switch (address) {
    case kSfcRegCounterLatch:
      SfcPpu.SfcCounterLatch = 0;
      return 0;
    case kSfcRegVerticalCounter:
      SfcPpu.SfcCounterLatch ^= 1;
      return static_cast<uint8_t>(SfcPpu.SfcCounterLatch != 0
                                      ? SfcTiming.SfcLineCounter
                                      : (SfcTiming.SfcLineCounter >> 8) & 1);
    case kSfcRegNmiFlag:
      return SfcReadNmiFlag();
    default:
      return SfcMemory.SfcIoRegs[SfcIoIndex(address)];
  }
}

void SfcPpuWrite(uint32_t address, uint8_t value) {
  SfcMemory.SfcIoRegs[SfcIoIndex(address)] = value;
  if (EmuFullPicture) SfcFullPpuWrite(address, value);
  if (address >= kSfcRegBg1Map && address < kSfcRegBg1Map + kSfcBackgrounds) {
    SfcPpu.SfcBgMapBase[address - kSfcRegBg1Map] = static_cast<uint16_t>((value & 0xFC) * 256);
    return;
  }
  if (address >= kSfcRegBg1HScroll && address <= kSfcRegBg4VScroll) {
    uint32_t bg = (address - kSfcRegBg1HScroll) / 2;
    bool vertical = ((address - kSfcRegBg1HScroll) & 1) != 0;
    SfcScrollWrite(vertical ? SfcPpu.SfcBgVScroll[bg] : SfcPpu.SfcBgHScroll[bg], value);
    return;
  }
  switch (address) {
    case kSfcRegOamAddress:
      SfcPpu.SfcOamAddress = value;
      break;
    case kSfcRegOamData:
      SfcOamWrite(value);
      break;
    case kSfcRegBgMode:
      LogPrintf("%04X ; %02X\n", address, value);
      break;
    case kSfcRegBg12Chars:
    case kSfcRegBg34Chars: {
      uint32_t bg = (address - kSfcRegBg12Chars) * 2;
      SfcPpu.SfcBgCharBase[bg] = static_cast<uint16_t>((value & 0x0F) * 4096);
      SfcPpu.SfcBgCharBase[bg + 1] = static_cast<uint16_t>((value & 0xF0) * 256);
      break;
    }
    case kSfcRegVramMode:
      SfcPpu.SfcVramMode = value;
      SfcPpu.SfcVramIncrement = kSfcVramSteps[value & 3];
      break;
    case kSfcRegVramAddressLow:
      SfcPpu.SfcVramAddress = static_cast<uint16_t>((SfcPpu.SfcVramAddress & 0xFF00) | value);
      break;
    case kSfcRegVramAddressHigh:
      SfcPpu.SfcVramAddress =
          static_cast<uint16_t>((SfcPpu.SfcVramAddress & 0x00FF) | (value << 8));
      break;
    case kSfcRegVramDataLow:
      SfcVramWrite(2u * (SfcPpu.SfcVramAddress & 0x7FFF), value, false);
      break;
    case kSfcRegVramDataHigh:
      SfcVramWrite(2u * SfcPpu.SfcVramAddress + 1, value, true);
      break;
    case kSfcRegCgramAddress:
      SfcPpu.SfcCgramAddress = value;
      SfcPpu.SfcCgramLatch = 0;
      break;
    case kSfcRegCgramData:
      SfcCgramWrite(value);
      break;
    default:
      break;
  }
}

void SfcPpuSerialize(StateIo& io) { io.Tag(kSfcVideoChunk); }
