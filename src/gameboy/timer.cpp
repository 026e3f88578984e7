// DIV, TIMA, TMA and TAC are plain bytes of the I/O page; this file only advances them. The
// accumulators add each rate per tick and give one count per 110880 gathered, so the rates
// come out exact over an emulated second however they fall between ticks.
#include "gameboy/timer.h"

#include "gameboy/bus.h"
#include "gameboy/cpu.h"

int32_t GbDivCount;
int32_t GbTimaCount;

namespace {

constexpr int32_t kTicksPerSecond = 110880;
constexpr int32_t kDividerRate = 16384;
constexpr int32_t kTimerRates[4] = {4096, 262144, 65536, 16384};  // by TAC bits 0..1
constexpr uint8_t kTacEnable = 0x04;

uint8_t& Io(uint16_t address) { return GbIoRegs[address & (kGbIoRegsSize - 1)]; }
uint8_t& Div() { return Io(0xFF04); }
uint8_t& Tima() { return Io(0xFF05); }
uint8_t& Tma() { return Io(0xFF06); }
uint8_t& Tac() { return Io(0xFF07); }

}  // namespace

int32_t GbTimerTick() {
  GbDivCount += kDividerRate * GbSpeedFactor;
  if (GbDivCount >= kTicksPerSecond) {
    GbDivCount -= kTicksPerSecond;
    ++Div();
  }
  if ((Tac() & kTacEnable) == 0) return 0;
  GbTimaCount += kTimerRates[Tac() & 3] * GbSpeedFactor;
  int32_t overflow = 0;
  while (GbTimaCount >= kTicksPerSecond) {
    GbTimaCount -= kTicksPerSecond;
    if (++Tima() == 0) {
      Tima() = Tma();
      overflow = 1;
    }
  }
  return overflow;
}

void GbTimerResetDivider() { Div() = 0; }
