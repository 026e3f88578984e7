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
#include "superfamicom/machine.h"
#include "superfamicom/ppu_registers.h"
#include "superfamicom/timing.h"

namespace {

constexpr char kSfcVideoChunk[] = "SUPER FAMICOM Video";

// Scroll registers take two writes and keep no latch: each write pushes the old high byte down.
void SfcScrollWrite(uint16_t& offset, uint8_t value) {
  offset = static_cast<uint16_t>(value * 256 + offset / 256);
}

void SfcVramWrite(SfcMachine& m, uint32_t byteAddress, uint8_t value, bool isHigh) {
  m.ppu.vram[byteAddress & 0xFFFF] = value;
  bool highSteps = (m.ppu.vramMode & kSfcVramIncrementOnHigh) != 0;
  if (highSteps == isHigh)
    m.ppu.vramAddress = static_cast<uint16_t>(m.ppu.vramAddress + m.ppu.vramIncrement);
}

void SfcOamWrite(SfcMachine& m, uint8_t value) {
  m.ppu.oam[2 * m.ppu.oamAddress + m.ppu.oamLatch] = value;
  if (m.ppu.oamLatch == 0) {
    m.ppu.oamLatch = 1;
  } else {
    m.ppu.oamLatch = 0;
    m.ppu.oamAddress = static_cast<uint8_t>(m.ppu.oamAddress + 1);
  }
}

void SfcCgramWrite(SfcMachine& m, uint8_t value) {
  uint16_t& colour = m.ppu.cgram[m.ppu.cgramAddress];
  if (m.ppu.cgramLatch == 0) {
    colour = static_cast<uint16_t>((colour & 0xFF00) | value);
    m.ppu.cgramLatch = 1;
  } else {
    colour = static_cast<uint16_t>((colour & 0x00FF) | (value << 8));
    m.ppu.cgramLatch = 0;
    m.ppu.cgramAddress = static_cast<uint8_t>(m.ppu.cgramAddress + 1);
  }
}

}  // namespace

int32_t SfcPpuAlloc(SfcMachine& m) {
  // A machine has the picture processor of its picture model only.
  if (m.fullPicture) return SfcFullAlloc(m);
  m.ppu.oam = static_cast<uint8_t*>(std::calloc(kSfcOamSize, 1));
  m.ppu.vram = static_cast<uint8_t*>(std::calloc(kSfcVramSize, 1));
  m.ppu.lineBuffer = static_cast<uint8_t*>(std::calloc(kSfcLineBufferSize, 1));
  if (m.ppu.oam == nullptr || m.ppu.vram == nullptr || m.ppu.lineBuffer == nullptr) {
    return -1;
  }
  SfcPpuReset(m);
  return 0;
}

void SfcPpuFree(SfcMachine& m) {
  for (uint8_t** memory : {&m.ppu.oam, &m.ppu.vram, &m.ppu.lineBuffer}) {
    std::free(*memory);
    *memory = nullptr;
  }
}

// The colour memory and the VRAM and OAM port settings survive a console reset: the game sets
// them itself. A load starts them afresh with the rest of the machine.
void SfcPpuReset(SfcMachine& m) {
  if (m.fullPicture) return;
  std::memset(m.ppu.oam, 0, kSfcOamSize);
  std::memset(m.ppu.vram, 0, kSfcVramSize);
  std::memset(m.ppu.lineBuffer, 0, kSfcLineBufferSize);
  for (int bg = 0; bg < kSfcBackgrounds; ++bg) {
    m.ppu.bgMapBase[bg] = m.ppu.bgCharBase[bg] = m.ppu.bgHScroll[bg] = m.ppu.bgVScroll[bg] = 0;
  }
  m.ppu.cgramAddress = 0;
  m.ppu.cgramLatch = 0;
  m.ppu.counterLatch = 0;
  SfcDmaReset(m);
}

uint8_t SfcPpuRead(SfcMachine& m, uint32_t address) {
  if (m.fullPicture && address >= kSfcRegProductLow && address <= kSfcRegStatus78)
    return SfcFullPpuRead(m, address);
  switch (address) {
    case kSfcRegCounterLatch:
      m.ppu.counterLatch = 0;
      return 0;
    case kSfcRegVerticalCounter:
      m.ppu.counterLatch ^= 1;
      return static_cast<uint8_t>(m.ppu.counterLatch != 0 ? m.timing.lineCounter
                                                          : (m.timing.lineCounter >> 8) & 1);
    case kSfcRegNmiFlag:
      return SfcReadNmiFlag(m);
    default:
      return m.memory.ioRegs[SfcIoIndex(address)];
  }
}

void SfcPpuWrite(SfcMachine& m, uint32_t address, uint8_t value) {
  m.memory.ioRegs[SfcIoIndex(address)] = value;
  if (m.fullPicture) return SfcFullPpuWrite(m, address, value);
  if (address >= kSfcRegBg1Map && address < kSfcRegBg1Map + kSfcBackgrounds) {
    m.ppu.bgMapBase[address - kSfcRegBg1Map] = static_cast<uint16_t>((value & 0xFC) * 256);
    return;
  }
  if (address >= kSfcRegBg1HScroll && address <= kSfcRegBg4VScroll) {
    uint32_t bg = (address - kSfcRegBg1HScroll) / 2;
    bool vertical = ((address - kSfcRegBg1HScroll) & 1) != 0;
    SfcScrollWrite(vertical ? m.ppu.bgVScroll[bg] : m.ppu.bgHScroll[bg], value);
    return;
  }
  switch (address) {
    case kSfcRegOamAddress:
      m.ppu.oamAddress = value;
      break;
    case kSfcRegOamData:
      SfcOamWrite(m, value);
      break;
    case kSfcRegBgMode:
      LogPrintf("%04X ; %02X\n", address, value);
      break;
    case kSfcRegBg12Chars:
    case kSfcRegBg34Chars: {
      uint32_t bg = (address - kSfcRegBg12Chars) * 2;
      m.ppu.bgCharBase[bg] = static_cast<uint16_t>((value & 0x0F) * 4096);
      m.ppu.bgCharBase[bg + 1] = static_cast<uint16_t>((value & 0xF0) * 256);
      break;
    }
    case kSfcRegVramMode:
      m.ppu.vramMode = value;
      m.ppu.vramIncrement = kSfcVramSteps[value & 3];
      break;
    case kSfcRegVramAddressLow:
      m.ppu.vramAddress = static_cast<uint16_t>((m.ppu.vramAddress & 0xFF00) | value);
      break;
    case kSfcRegVramAddressHigh:
      m.ppu.vramAddress = static_cast<uint16_t>((m.ppu.vramAddress & 0x00FF) | (value << 8));
      break;
    case kSfcRegVramDataLow:
      SfcVramWrite(m, 2u * (m.ppu.vramAddress & 0x7FFF), value, false);
      break;
    case kSfcRegVramDataHigh:
      SfcVramWrite(m, 2u * m.ppu.vramAddress + 1, value, true);
      break;
    case kSfcRegCgramAddress:
      m.ppu.cgramAddress = value;
      m.ppu.cgramLatch = 0;
      break;
    case kSfcRegCgramData:
      SfcCgramWrite(m, value);
      break;
    default:
      break;
  }
}

void SfcPpuSerialize(StateIo& io) { io.Tag(kSfcVideoChunk); }
