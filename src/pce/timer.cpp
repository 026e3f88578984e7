// Timer. Its fields travel in the processor's state chunk.
#include "pce/timer.h"

#include "pce/cpu.h"

namespace {
constexpr int32_t kTimerStepsPerSecond = 6992;
constexpr uint8_t kTimerReloadMask = 0x7F;
}  // namespace

bool PceTimerTick(PceMachine& m) {
  if (m.timer.TimerEnable == 0) return false;
  m.timer.TimerPhase += kTimerStepsPerSecond;
  if (m.timer.TimerPhase < kPceSlicesPerSecond) return false;
  m.timer.TimerPhase -= kPceSlicesPerSecond;
  uint8_t before = m.timer.TimerCounter--;
  if (before != 0) return false;
  m.timer.TimerCounter = m.timer.TimerReload;
  return true;
}

uint8_t PceTimerRead(PceMachine& m, int port) { return port == 0 ? m.timer.TimerCounter : 0; }

// Every write that enables the timer reloads the count, even while it runs.
void PceTimerWrite(PceMachine& m, int port, uint8_t value) {
  if (port == 0) {
    m.timer.TimerReload = value & kTimerReloadMask;
    return;
  }
  m.timer.TimerEnable = value & 1;
  if (m.timer.TimerEnable) m.timer.TimerCounter = m.timer.TimerReload;
}

void PceTimerSerialize(PceMachine& m, StateIo& io) {
  io.U8(m.timer.TimerEnable);
  io.U8(m.timer.TimerReload);
  io.U8(m.timer.TimerCounter);
  io.U8(m.timer.TimerPhase);
}
