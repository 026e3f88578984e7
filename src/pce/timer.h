// The timer: a 7-bit down-counter stepped 6992 times a second of machine time that raises the
// timer interrupt each time it runs out.
#pragma once

#include <cstdint>

struct PceTimerState {
  uint8_t TimerEnable;
  uint8_t TimerReload;   // 0..127
  uint8_t TimerCounter;
  int32_t TimerPhase;    // divides the slice rate down to the timer rate
};

extern PceTimerState PceTimer;

// Called at every slice end; true when the counter ran out (the interrupt fires).
bool PceTimerTick();
uint8_t PceTimerRead(int port);
void PceTimerWrite(int port, uint8_t value);
