// The divider and the programmable timer. Both count in ticks of emulated time (110880 per
// emulated second), not in processor clocks; at double speed they run twice as fast.
#pragma once

#include <cstdint>

#include "gameboy/bus.h"
#include "gameboy/cpu.h"

struct GbTimerState {
  int32_t GbDivCount;   // divider rate accumulator
  int32_t GbTimaCount;  // timer rate accumulator
};

extern GbTimerState GbTimer;

constexpr int32_t kGbTicksPerSecond = 110880;
constexpr int32_t kGbDividerRate = 16384;
constexpr uint16_t kGbRegDiv = 0xFF04, kGbRegTac = 0xFF07;
constexpr uint8_t kGbTacEnable = 0x04;

// TIMA's share of a tick, only while TAC enables it; non-zero when TIMA overflowed.
int32_t GbTimerCountTima();

// Once per tick; non-zero when TIMA overflowed. Inline because it runs every tick and is
// mostly one addition.
inline int32_t GbTimerTick() {
  GbTimer.GbDivCount += kGbDividerRate * GbCpu.GbSpeedFactor;
  if (GbTimer.GbDivCount >= kGbTicksPerSecond) {
    GbTimer.GbDivCount -= kGbTicksPerSecond;
    ++GbBus.GbIoRegs[kGbRegDiv & (kGbIoRegsSize - 1)];
  }
  if ((GbBus.GbIoRegs[kGbRegTac & (kGbIoRegsSize - 1)] & kGbTacEnable) == 0) return 0;
  return GbTimerCountTima();
}

// A write to DIV, whatever its value.
void GbTimerResetDivider();

// How many of the coming ticks pass without a TIMA overflow (a large number while TAC stops
// TIMA).
int32_t GbTimerQuietTicks();
// Runs that many ticks, or fewer, at once.
void GbTimerSkip(int32_t ticks);
