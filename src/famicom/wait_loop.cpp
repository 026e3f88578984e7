#include "famicom/wait_loop.h"

#include "driver/wait_loop.h"
#include "driver/wait_reads.h"
#include "famicom/cpu.h"
#include "famicom/cpu_ops.h"
#include "famicom/cpu_table.h"

WaitLoopRegisters FcWaitLoopRegisters() {
  const FcCpuState& cpu = FcCpu;
  uint64_t flags = (cpu.FlagC != 0 ? 1u : 0u) | (cpu.FlagI != 0 ? 2u : 0u) |
                   (cpu.FlagD != 0 ? 4u : 0u) | (cpu.FlagB != 0 ? 8u : 0u) |
                   (cpu.FlagV != 0 ? 16u : 0u);
  return {.low = uint64_t{cpu.A} | uint64_t{cpu.X} << 8 | uint64_t{cpu.Y} << 16 |
                 uint64_t{cpu.S} << 24 | uint64_t{cpu.FlagZ} << 32 | uint64_t{cpu.FlagN} << 40 |
                 flags << 48};
}

void FcWaitLoopJumpBack(const uint8_t* code, intptr_t distance, int32_t cycles) {
  // The code may be a copy gathered across a page end, not the window itself.
  bool inWindow = code >= FcCpu.window.start && code < FcCpu.window.end;
  fc_cpu::JumpBy(distance);
  if (!inWindow) return;
  const uint8_t* start = code + distance;
  if (FcCpu.window.at != start || start < FcCpu.window.start) return;
  int32_t period = WaitLoopKnownPeriod(FcCpu.waitLoop, code);
  if (period == 0 && WaitLoopSkipping) {
    // Reads from 0x2000-0x7FFF call out; RAM and ROM are read in place. The video status
    // (0x2002 and its mirrors) changes at slice ends, and its read clears the vertical-blank
    // flag and the address latches.
    WaitReadCore core{.cmos = false,
                      .cycles = kFcCpuCycles,
                      .inPlace = [](uint16_t address) { return !fc_cpu::IsIo(address); },
                      .x = FcCpu.X,
                      .y = FcCpu.Y,
                      .clearedByRead =
                          [](uint16_t address) {
                            return address >= 0x2000 && address < 0x4000 && (address & 7) == 2;
                          }};
    period = WaitReadsPeriod(core, start, code, cycles, FcCpu.waitLoop.poll);
  }
  if (period == 0) {
    FcCpu.waitLoop.rejected = code;
    return;
  }
  int32_t budget =
      WaitLoopVisit(FcCpu.waitLoop, code, FcWaitLoopRegisters(), period, FcCpu.CyclesLeft);
  FcCpu.CyclesLeft = WaitLoopRide(FcCpu.waitLoop, budget, kFcCyclesPerLine, FcCpuQuietSliceEnd);
}
