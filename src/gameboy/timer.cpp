// DIV, TIMA, TMA and TAC are plain bytes of the I/O page; this file only advances them. The
// accumulators add each rate per tick and give one count per 110880 gathered, so the rates
// come out exact over an emulated second however they fall between ticks.
#include "gameboy/timer.h"

#include "gameboy/machine.h"

#include <limits>

namespace {

constexpr int32_t kTimerRates[4] = {4096, 262144, 65536, 16384};  // by TAC bits 0..1

uint8_t& Io(GbBusState& bus, uint16_t address) { return bus.ioRegs[address & (kGbIoRegsSize - 1)]; }
uint8_t& Tima(GbBusState& bus) { return Io(bus, 0xFF05); }
uint8_t& Tma(GbBusState& bus) { return Io(bus, 0xFF06); }
uint8_t& Tac(GbBusState& bus) { return Io(bus, kGbRegTac); }

}  // namespace

int32_t GbTimerCountTima(GbMachine& m) {
  m.timer.timaCount += kTimerRates[Tac(m.bus) & 3] * m.cpu.speedFactor;
  int32_t overflow = 0;
  while (m.timer.timaCount >= kGbTicksPerSecond) {
    m.timer.timaCount -= kGbTicksPerSecond;
    if (++Tima(m.bus) == 0) {
      Tima(m.bus) = Tma(m.bus);
      overflow = 1;
    }
  }
  return overflow;
}

void GbTimerResetDivider(GbMachine& m) { Io(m.bus, kGbRegDiv) = 0; }

int32_t GbTimerQuietTicks(GbMachine& m) {
  if ((Tac(m.bus) & kGbTacEnable) == 0) return std::numeric_limits<int32_t>::max();
  int32_t step = kTimerRates[Tac(m.bus) & 3] * m.cpu.speedFactor;
  // The tick that gathers the last of these counts overflows TIMA.
  int32_t needed = (256 - Tima(m.bus)) * kGbTicksPerSecond - m.timer.timaCount;
  return needed <= 0 ? 0 : (needed - 1) / step;
}

// DIV gathers less than one count a tick and TIMA does not overflow within the ticks (the
// caller keeps to GbTimerQuietTicks), so one division gives the counts and the remainders
// that the ticks one by one would leave.
void GbTimerSkip(GbMachine& m, int32_t ticks) {
  GbTimerState& timer = m.timer;
  GbBusState& bus = m.bus;
  timer.divCount += ticks * kGbDividerRate * m.cpu.speedFactor;
  Io(bus, kGbRegDiv) =
      static_cast<uint8_t>(Io(bus, kGbRegDiv) + timer.divCount / kGbTicksPerSecond);
  timer.divCount %= kGbTicksPerSecond;
  if ((Tac(bus) & kGbTacEnable) == 0) return;
  timer.timaCount += ticks * kTimerRates[Tac(bus) & 3] * m.cpu.speedFactor;
  Tima(bus) = static_cast<uint8_t>(Tima(bus) + timer.timaCount / kGbTicksPerSecond);
  timer.timaCount %= kGbTicksPerSecond;
}
