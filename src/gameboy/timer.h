// The divider and the programmable timer. Both count in ticks of emulated time (110880 per
// emulated second), not in processor clocks; at double speed they run twice as fast.
#pragma once

#include <cstdint>

struct GbMachine;

struct GbTimerState {
  int32_t divCount = 0;   // divider rate accumulator
  int32_t timaCount = 0;  // timer rate accumulator
};

constexpr int32_t kGbTicksPerSecond = 110880;
constexpr int32_t kGbDividerRate = 16384;
constexpr uint16_t kGbRegDiv = 0xFF04, kGbRegTac = 0xFF07;
constexpr uint8_t kGbTacEnable = 0x04;

// TIMA's share of a tick, only while TAC enables it; non-zero when TIMA overflowed.
int32_t GbTimerCountTima(GbMachine& m);

// Once per tick; non-zero when TIMA overflowed. Inline (in machine.h) because it runs every
// tick and is mostly one addition.
inline int32_t GbTimerTick(GbMachine& m);

// A write to DIV, whatever its value.
void GbTimerResetDivider(GbMachine& m);

// How many of the coming ticks pass without a TIMA overflow (a large number while TAC stops
// TIMA).
int32_t GbTimerQuietTicks(GbMachine& m);
// Runs that many ticks, or fewer, at once.
void GbTimerSkip(GbMachine& m, int32_t ticks);
