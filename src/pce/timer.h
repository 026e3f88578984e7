// The timer: a 7-bit down-counter stepped 6992 times a second of machine time that raises the
// timer interrupt each time it runs out.
#pragma once

#include <cstdint>

#include "driver/state.h"

struct PceMachine;

struct PceTimerState {
  uint8_t TimerEnable = 0;
  uint8_t TimerReload = 0;  // 0..127
  uint8_t TimerCounter = 0;
  int32_t TimerPhase = 0;  // divides the slice rate down to the timer rate
};

// Called at every slice end; true when the counter ran out (the interrupt fires).
bool PceTimerTick(PceMachine& m);
uint8_t PceTimerRead(PceMachine& m, int port);
void PceTimerWrite(PceMachine& m, int port, uint8_t value);
// The timer's fields within the processor's chunk; the phase keeps only its low byte there.
void PceTimerSerialize(PceMachine& m, StateIo& io);
