// Timer. Its fields travel in the processor's state chunk.
#include "pce/timer.h"

#include "pce/cpu.h"

PceTimerState PceTimer;

namespace {
constexpr int32_t kTimerStepsPerSecond = 6992;
constexpr uint8_t kTimerReloadMask = 0x7F;
}  // namespace

bool PceTimerTick() {
  if (PceTimer.TimerEnable == 0) return false;
  PceTimer.TimerPhase += kTimerStepsPerSecond;
  if (PceTimer.TimerPhase < kPceSlicesPerSecond) return false;
  PceTimer.TimerPhase -= kPceSlicesPerSecond;
  uint8_t before = PceTimer.TimerCounter--;
  if (before != 0) return false;
  PceTimer.TimerCounter = PceTimer.TimerReload;
  return true;
}

uint8_t PceTimerRead(int port) { return port == 0 ? PceTimer.TimerCounter : 0; }

// Every write that enables the timer reloads the count, even while it runs.
void PceTimerWrite(int port, uint8_t value) {
  if (port == 0) {
    PceTimer.TimerReload = value & kTimerReloadMask;
    return;
  }
  PceTimer.TimerEnable = value & 1;
  if (PceTimer.TimerEnable) PceTimer.TimerCounter = PceTimer.TimerReload;
}

void PceTimerSerialize(StateIo& io) {
  io.U8(PceTimer.TimerEnable);
  io.U8(PceTimer.TimerReload);
  io.U8(PceTimer.TimerCounter);
  io.U8(PceTimer.TimerPhase);
}
