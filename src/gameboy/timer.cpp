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

namespace {

// The counter bit whose falling edge steps TIMA, by TAC bits 0..1 (4096, 262144, 65536 and
// 16384 counts a second at 4194304 clocks).
constexpr int kTimaBits[4] = {9, 3, 5, 7};
constexpr uint16_t kRegTima = 0xFF05;

bool TimaSignal(GbBusState& bus, uint16_t counter) {
  return (Tac(bus) & kGbTacEnable) != 0 && ((counter >> kTimaBits[Tac(bus) & 3]) & 1) != 0;
}

constexpr int32_t kReloadDelay = 4;  // clocks from the overflow to TMA's reload

void Reload(GbMachine& m) {
  Tima(m.bus) = Tma(m.bus);
  m.timer.reloadPending = false;
}

// TIMA steps by `edges`, the last of them `sinceLast` clocks ago; the timer bit when a reload
// happened on the way.
int32_t StepTima(GbMachine& m, uint32_t edges, int32_t sinceLast) {
  int32_t raised = 0;
  for (; edges > 0; --edges) {
    if (m.timer.reloadPending) {
      Reload(m);
      raised = 1;
    }
    if (++Tima(m.bus) == 0) {
      m.timer.reloadPending = true;
      m.timer.reloadIn = kReloadDelay;
    }
  }
  if (m.timer.reloadPending && (m.timer.reloadIn -= sinceLast) <= 0) {
    Reload(m);
    raised = 1;
  }
  return raised;
}

// The counter moves on `clocks`; the timer bit when TIMA was reloaded.
int32_t Count(GbMachine& m, int32_t clocks) {
  if (clocks <= 0) return 0;
  GbTimerState& timer = m.timer;
  uint32_t from = timer.counter;
  uint32_t to = from + static_cast<uint32_t>(clocks);
  timer.counter = static_cast<uint16_t>(to);
  Io(m.bus, kGbRegDiv) = static_cast<uint8_t>(timer.counter >> 8);
  uint32_t edges = 0;
  int32_t sinceLast = clocks;
  if ((Tac(m.bus) & kGbTacEnable) != 0) {
    int shift = kTimaBits[Tac(m.bus) & 3] + 1;
    edges = (to >> shift) - (from >> shift);
    if (edges != 0) sinceLast = static_cast<int32_t>(to - (to >> shift << shift));
  }
  if (edges == 0 && timer.reloadPending && (timer.reloadIn -= clocks) <= 0) {
    Reload(m);
    return 1;
  }
  return StepTima(m, edges, sinceLast);
}

// Counts up to the clock of the processor's bus access.
void CountToAccess(GbMachine& m, bool write) {
  int32_t at = GbBusAccessClocks(m, write);
  if (at <= m.timer.countedClocks) return;
  if (Count(m, at - m.timer.countedClocks) != 0) m.cpu.IF |= kGbIrqTimer;
  m.timer.countedClocks = at;
}

// Counts `clocks` of ticks, less what accesses counted of them already.
int32_t CountTicks(GbMachine& m, int32_t clocks) {
  int32_t left = clocks - m.timer.countedClocks;
  m.timer.countedClocks = left < 0 ? -left : 0;
  return Count(m, left);
}

}  // namespace

int32_t GbFullTimerTick(GbMachine& m) { return CountTicks(m, m.cpu.CPUMode); }

uint8_t GbFullTimerRead(GbMachine& m, uint16_t address) {
  CountToAccess(m, false);
  return Io(m.bus, address);
}

void GbFullTimerWrite(GbMachine& m, uint16_t address, uint8_t value) {
  CountToAccess(m, true);
  GbBusState& bus = m.bus;
  bool before = TimaSignal(bus, m.timer.counter);
  if (address == kGbRegDiv) {
    m.timer.counter = 0;
    Io(bus, kGbRegDiv) = 0;
  } else if (address == kRegTima) {
    m.timer.reloadPending = false;  // a write in the overflow's cycle cancels the reload
    Io(bus, kRegTima) = value;
  } else {
    Io(bus, address) = value;
  }
  if (before && !TimaSignal(bus, m.timer.counter) && StepTima(m, 1, 0) != 0)
    m.cpu.IF |= kGbIrqTimer;
}

void GbFullTimerPlace(GbMachine& m, uint16_t counter) {
  m.timer.counter = counter;
  Io(m.bus, kGbRegDiv) = static_cast<uint8_t>(counter >> 8);
}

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
  if (m.fullPicture) {
    if (m.timer.reloadPending) return 0;
    if ((Tac(m.bus) & kGbTacEnable) == 0) return std::numeric_limits<int32_t>::max();
    uint32_t period = 2u << kTimaBits[Tac(m.bus) & 3];
    uint32_t firstEdge = period - (m.timer.counter & (period - 1));
    // Clocks from the tick's start to the overflowing edge; the tick holding it is not quiet.
    int64_t overflow = m.timer.countedClocks + firstEdge + int64_t{255 - Tima(m.bus)} * period;
    return static_cast<int32_t>((overflow - 1) / m.cpu.CPUMode);
  }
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
  if (m.fullPicture) {
    if (CountTicks(m, ticks * m.cpu.CPUMode) != 0) m.cpu.IF |= kGbIrqTimer;
    return;
  }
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
