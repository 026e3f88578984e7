// The divider and the programmable timer. Both count in ticks of emulated time (110880 per
// emulated second), not in processor clocks; at double speed they run twice as fast.
#pragma once

#include <cstdint>

extern int32_t GbDivCount;   // divider rate accumulator
extern int32_t GbTimaCount;  // timer rate accumulator

// Once per tick; non-zero when TIMA overflowed.
int32_t GbTimerTick();
// A write to DIV, whatever its value.
void GbTimerResetDivider();
