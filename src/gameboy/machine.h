// The GAMEBOY as one object: every device's state, so that a run's whole machine is one value
// that nothing else shares. A fresh machine is the state of a fresh process: construction is
// the reset, and each device's default member initialisers say where it starts. What a load
// allocates (the cartridge's memories, the LCD's line buffers) GbUnload (console.h) releases.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/session.h"
#include "gameboy/bus.h"
#include "gameboy/cartridge.h"
#include "gameboy/cpu.h"
#include "gameboy/full_lcd.h"
#include "gameboy/full_render.h"
#include "gameboy/pad.h"
#include "gameboy/render.h"
#include "gameboy/sound.h"
#include "gameboy/timer.h"
#include "gameboy/video.h"

struct GbMachine : EmuMachine {
  // The processor and the page table first: they are what the opcode handlers reach.
  GbCpuState cpu;
  GbBusState bus;
  GbLcdState lcd;
  GbTimerState timer;
  GbCartridgeState cartridge;
  GbRendererState renderer;
  GbSoundState sound;
  GbPadState pad;
  GbOptionsState options;
  // The full picture's LCD timing and pixel pipeline; idle in the plug-in model.
  GbFullLcdState fullLcd;
  GbFullRenderState fullRenderer;
};

// ---- The inline steps of the hot path that reach across devices, and so need the whole
// machine; each is declared, with what it does, in its device's header.

// bus.h
inline uint8_t GbBusRead(GbMachine& m, uint16_t address) {
  std::size_t at = address;
  if (at < 0xFE00) [[likely]]
    return GbPageByte(m.bus, at);
  return GbIoRead(m, address);
}

// The two RAM ranges are picked out first with two unsigned comparisons, so that the common
// writes need no call.
inline void GbBusWrite(GbMachine& m, uint16_t address, uint8_t value) {
  if (static_cast<uint16_t>(address - 0xC000) < 0x3E00 ||
      static_cast<uint16_t>(address - 0x8000) < 0x2000) [[likely]] {
    GbPageByte(m.bus, address) = value;
    return;
  }
  GbBusWriteRouted(m, address, value);
}

// cpu.h
inline int32_t GbClocksPerTick(const GbMachine& m) {
  return m.fullPicture ? kGbFullClocksPerTick : kGbClocksPerTick;
}

inline void GbStartEiDelay(GbMachine& m, int32_t delay) {
  m.cpu.eiDelay = delay;
  m.cpu.fastFloor = kGbFloorClosed;
}

inline uint16_t GbCpuPcNow(const GbMachine& m) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(m.cpu.window.at) - m.cpu.window.origin);
}

inline void GbCpuJump(GbMachine& m, uint16_t pc) {
  auto at = m.cpu.window.origin + pc;
  auto start = reinterpret_cast<uintptr_t>(m.cpu.window.start);
  if (at - start < reinterpret_cast<uintptr_t>(m.cpu.window.limit) - start) {
    m.cpu.window.at = reinterpret_cast<const uint8_t*>(at);
  } else {
    GbCpuOpenWindow(m, pc);
  }
}

// timer.h
inline int32_t GbTimerTick(GbMachine& m) {
  if (m.fullPicture) return GbFullTimerTick(m);
  m.timer.divCount += kGbDividerRate * m.cpu.speedFactor;
  if (m.timer.divCount >= kGbTicksPerSecond) {
    m.timer.divCount -= kGbTicksPerSecond;
    ++m.bus.ioRegs[kGbRegDiv & (kGbIoRegsSize - 1)];
  }
  if ((m.bus.ioRegs[kGbRegTac & (kGbIoRegsSize - 1)] & kGbTacEnable) == 0) return 0;
  return GbTimerCountTima(m);
}

// video.h
inline int32_t GbLcdTick(GbMachine& m) { return GbLcdQuietStep(m.lcd) ? 0 : GbLcdEventTick(m); }

inline int32_t GbVBlankCheck(GbMachine& m) {
  if (m.lcd.lcdRegs[kGbLy] != kGbScreenHeight || m.lcd.lineTick != 2) return 0;
  return GbVBlankFrameEnd(m);
}

inline uint8_t GbLcdTickRequests(GbMachine& m) {
  return GbLcdQuietStep(m.lcd) ? 0 : GbLcdEventRequests(m);
}
