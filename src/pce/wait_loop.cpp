#include "pce/wait_loop.h"

#include "driver/wait_loop.h"
#include "driver/wait_reads.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce/cpu_table.h"

WaitLoopRegisters PceWaitLoopRegisters(PceMachine& m) {
  const PceCpuState& cpu = m.cpu;
  uint64_t flags = (cpu.flagC != 0 ? 1u : 0u) | (cpu.flagI != 0 ? 2u : 0u) |
                   (cpu.flagD != 0 ? 4u : 0u) | (cpu.flagB != 0 ? 8u : 0u) |
                   (cpu.flagV != 0 ? 16u : 0u) | (cpu.setPending ? 32u : 0u);
  return {.low = uint64_t{cpu.A} | uint64_t{cpu.X} << 8 | uint64_t{cpu.Y} << 16 |
                 uint64_t{cpu.S} << 24 | uint64_t{cpu.zeroByte} << 32 |
                 uint64_t{cpu.signByte} << 40 | flags << 48};
}

int32_t PceCpuWaitLoopVisit(PceMachine& m, int32_t budget) {
  PceCpuState& cpu = m.cpu;
  const uint8_t* branch = cpu.waitBranch;
  cpu.waitBranch = nullptr;
  int32_t period = WaitLoopKnownPeriod(cpu.waitLoop, branch);
  if (period == 0 && m.waitLoopSkipping) {
    // Zero page is always the first RAM bank; other data must lie on a page with storage, or be
    // the video controller's status (port 0 of the I/O page), which changes at slice ends and
    // which its read clears.
    WaitReadCore core{
        .cmos = true,
        .cycles = kPceCpuCycles,
        .inPlace = [&cpu](uint16_t address) { return cpu.readOrigin[address >> 13] != 0; },
        .x = cpu.X,
        .y = cpu.Y,
        .clearedByRead =
            [&cpu](uint16_t address) {
              uint16_t offset = address & (kPcePageSize - 1);
              return cpu.readOrigin[address >> 13] == 0 && offset < 0x400 && (offset & 3) == 0;
            }};
    period = WaitReadsPeriod(core, cpu.waitStart, branch, cpu.waitCycles, cpu.waitLoop.poll);
  }
  if (period == 0) {
    cpu.waitLoop.rejected = branch;
    return budget;
  }
  budget = WaitLoopVisit(cpu.waitLoop, branch, PceWaitLoopRegisters(m), period, budget);
  return WaitLoopRide(cpu.waitLoop, budget, m.options.SliceCycles,
                      [&m] { return PceCpuQuietSliceEnd(m); });
}
