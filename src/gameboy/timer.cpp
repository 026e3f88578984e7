// DIV, TIMA, TMA and TAC are plain bytes of the I/O page; this file only advances them. The
// accumulators add each rate per tick and give one count per 110880 gathered, so the rates
// come out exact over an emulated second however they fall between ticks.
#include "gameboy/timer.h"

int32_t GbDivCount;
int32_t GbTimaCount;

namespace {

constexpr int32_t kTimerRates[4] = {4096, 262144, 65536, 16384};  // by TAC bits 0..1

uint8_t& Io(uint16_t address) { return GbIoRegs[address & (kGbIoRegsSize - 1)]; }
uint8_t& Tima() { return Io(0xFF05); }
uint8_t& Tma() { return Io(0xFF06); }
uint8_t& Tac() { return Io(kGbRegTac); }

}  // namespace

int32_t GbTimerCountTima() {
  GbTimaCount += kTimerRates[Tac() & 3] * GbSpeedFactor;
  int32_t overflow = 0;
  while (GbTimaCount >= kGbTicksPerSecond) {
    GbTimaCount -= kGbTicksPerSecond;
    if (++Tima() == 0) {
      Tima() = Tma();
      overflow = 1;
    }
  }
  return overflow;
}

void GbTimerResetDivider() { Io(kGbRegDiv) = 0; }
