#include "pce/wait_loop.h"

#include "driver/wait_loop.h"
#include "driver/wait_reads.h"
#include "pce/cpu.h"
#include "pce/cpu_table.h"

uint64_t PceWaitLoopRegisters() {
  const PceCpuState& cpu = PceCpu;
  uint64_t flags = (cpu.FlagC != 0 ? 1u : 0u) | (cpu.FlagI != 0 ? 2u : 0u) |
                   (cpu.FlagD != 0 ? 4u : 0u) | (cpu.FlagB != 0 ? 8u : 0u) |
                   (cpu.FlagV != 0 ? 16u : 0u) | (cpu.setPending ? 32u : 0u);
  return uint64_t{cpu.A} | uint64_t{cpu.X} << 8 | uint64_t{cpu.Y} << 16 | uint64_t{cpu.S} << 24 |
         uint64_t{cpu.ZeroValue} << 32 | uint64_t{cpu.SignValue} << 40 | flags << 48;
}

PceCpuNext PceWaitLoopJumpBack(const uint8_t* branch, const uint8_t* next, int displacement,
                               int32_t cycles, int32_t extra) {
  const uint8_t* start = next + displacement;
  int32_t period = WaitLoopKnownPeriod(PceCpu.waitLoop, branch);
  if (period == 0 && WaitLoopSkipping && start >= PceCpu.window.start) {
    // Zero page is always the first RAM bank; other data must lie on a page with storage.
    WaitReadCore core{
        .cmos = true,
        .cycles = kPceCpuCycles,
        .inPlace = [](uint16_t address) { return PceCpu.readOrigin[address >> 13] != 0; },
        .x = PceCpu.X,
        .y = PceCpu.Y};
    period = WaitReadsPeriod(core, start, branch, cycles);
  }
  if (period == 0) {
    PceCpu.waitLoop.rejected = branch;
    PceCpuNext target = PceCpuJumpBy(next, displacement);
    return {target.at, target.cycles + extra};
  }
  PceCpu.waitBranch = branch;
  PceCpu.waitPeriod = period;
  PceCpu.waitRegisters = PceWaitLoopRegisters();
  return {start, kPceCheckedSteps + extra};
}
