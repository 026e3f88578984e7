// The divider and the programmable timer. Both count in ticks of emulated time (110880 per
// emulated second), not in processor clocks; at double speed they run twice as fast.
//
// The full picture's model counts processor clocks instead, as the console does: DIV is the
// upper byte of a 16-bit counter that every clock steps, and TIMA counts the falling edges of
// the counter bit that TAC selects, ANDed with TAC's enable bit, so that a write to DIV or TAC
// that drops that signal counts too. An overflow leaves TIMA at 0 for a machine cycle; then TMA
// is loaded and the interrupt requested, unless TIMA was written in between (Pan Docs, "Timer
// obscure behaviour").
#pragma once

#include <cstdint>

struct GbMachine;

struct GbTimerState {
  int32_t divCount = 0;   // divider rate accumulator
  int32_t timaCount = 0;  // timer rate accumulator
  // The full model: the 16-bit counter, the clocks of the current tick it has counted already
  // (a register access counts up to its own clock), and an overflow waiting for its reload.
  uint16_t counter = 0;
  int32_t countedClocks = 0;
  bool reloadPending = false;
  int32_t reloadIn = 0;  // clocks until the pending reload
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

// The full model's tick, and its DIV, TIMA, TMA and TAC (0xFF04..0xFF07) at the processor's
// clock.
int32_t GbFullTimerTick(GbMachine& m);
uint8_t GbFullTimerRead(GbMachine& m, uint16_t address);
void GbFullTimerWrite(GbMachine& m, uint16_t address, uint8_t value);
// DIV's counter as a boot program leaves it.
void GbFullTimerPlace(GbMachine& m, uint16_t counter);

// How many of the coming ticks pass without a TIMA overflow (a large number while TAC stops
// TIMA).
int32_t GbTimerQuietTicks(GbMachine& m);
// Runs that many ticks, or fewer, at once.
void GbTimerSkip(GbMachine& m, int32_t ticks);
