// DIV, TIMA, TMA and TAC are plain bytes of the I/O page; this file only advances them. The
// accumulators add each rate per tick and give one count per 110880 gathered, so the rates
// come out exact over an emulated second however they fall between ticks.
#include "gameboy/timer.h"

#include <limits>

GbTimerState GbTimer;

namespace {

constexpr int32_t kTimerRates[4] = {4096, 262144, 65536, 16384};  // by TAC bits 0..1

uint8_t& Io(uint16_t address) { return GbBus.GbIoRegs[address & (kGbIoRegsSize - 1)]; }
uint8_t& Tima() { return Io(0xFF05); }
uint8_t& Tma() { return Io(0xFF06); }
uint8_t& Tac() { return Io(kGbRegTac); }

}  // namespace

int32_t GbTimerCountTima() {
  GbTimer.GbTimaCount += kTimerRates[Tac() & 3] * GbCpu.GbSpeedFactor;
  int32_t overflow = 0;
  while (GbTimer.GbTimaCount >= kGbTicksPerSecond) {
    GbTimer.GbTimaCount -= kGbTicksPerSecond;
    if (++Tima() == 0) {
      Tima() = Tma();
      overflow = 1;
    }
  }
  return overflow;
}

void GbTimerResetDivider() { Io(kGbRegDiv) = 0; }

int32_t GbTimerQuietTicks() {
  if ((Tac() & kGbTacEnable) == 0) return std::numeric_limits<int32_t>::max();
  int32_t step = kTimerRates[Tac() & 3] * GbCpu.GbSpeedFactor;
  // The tick that gathers the last of these counts overflows TIMA.
  int32_t needed = (256 - Tima()) * kGbTicksPerSecond - GbTimer.GbTimaCount;
  return needed <= 0 ? 0 : (needed - 1) / step;
}

// DIV gathers less than one count a tick and TIMA does not overflow within the ticks (the
// caller keeps to GbTimerQuietTicks), so one division gives the counts and the remainders
// that the ticks one by one would leave.
void GbTimerSkip(int32_t ticks) {
  GbTimer.GbDivCount += ticks * kGbDividerRate * GbCpu.GbSpeedFactor;
  Io(kGbRegDiv) = static_cast<uint8_t>(Io(kGbRegDiv) + GbTimer.GbDivCount / kGbTicksPerSecond);
  GbTimer.GbDivCount %= kGbTicksPerSecond;
  if ((Tac() & kGbTacEnable) == 0) return;
  GbTimer.GbTimaCount += ticks * kTimerRates[Tac() & 3] * GbCpu.GbSpeedFactor;
  Tima() = static_cast<uint8_t>(Tima() + GbTimer.GbTimaCount / kGbTicksPerSecond);
  GbTimer.GbTimaCount %= kGbTicksPerSecond;
}
