#include "famicom/wait_loop.h"

#include "driver/wait_loop.h"
#include "driver/wait_reads.h"
#include "famicom/cpu.h"
#include "famicom/cpu_ops.h"
#include "famicom/cpu_table.h"
#include "famicom/machine.h"

WaitLoopRegisters FcWaitLoopRegisters(const FcCpuState& cpu) {
  uint64_t flags = (cpu.flagC != 0 ? 1u : 0u) | (cpu.flagI != 0 ? 2u : 0u) |
                   (cpu.flagD != 0 ? 4u : 0u) | (cpu.flagB != 0 ? 8u : 0u) |
                   (cpu.flagV != 0 ? 16u : 0u);
  return {.low = uint64_t{cpu.A} | uint64_t{cpu.X} << 8 | uint64_t{cpu.Y} << 16 |
                 uint64_t{cpu.S} << 24 | uint64_t{cpu.zeroByte} << 32 | uint64_t{cpu.signByte} << 40 |
                 flags << 48};
}

void FcWaitLoopJumpBack(FcMachine& m, const uint8_t* code, intptr_t distance, int32_t cycles) {
  // The code may be a copy gathered across a page end, not the window itself.
  bool inWindow = code >= m.cpu.window.start && code < m.cpu.window.end;
  fc_cpu::JumpBy(m, distance);
  if (!inWindow) return;
  // In the full picture the video status changes at any dot and slices differ in length, so no
  // pass is skipped: the branch is not looked at again.
  if (m.fullPicture) {
    m.cpu.waitLoop.rejected = code;
    return;
  }
  const uint8_t* start = code + distance;
  if (m.cpu.window.at != start || start < m.cpu.window.start) return;
  int32_t period = WaitLoopKnownPeriod(m.cpu.waitLoop, code);
  if (period == 0 && m.waitLoopSkipping) {
    // Reads from 0x2000-0x7FFF call out; RAM and ROM are read in place. The video status
    // (0x2002 and its mirrors) changes at slice ends, and its read clears the vertical-blank
    // flag and the address latches.
    WaitReadCore core{.cmos = false,
                      .cycles = kFcCpuCycles,
                      .inPlace = [](uint16_t address) { return !fc_cpu::IsIo(address); },
                      .x = m.cpu.X,
                      .y = m.cpu.Y,
                      .clearedByRead =
                          [](uint16_t address) {
                            return address >= 0x2000 && address < 0x4000 && (address & 7) == 2;
                          }};
    period = WaitReadsPeriod(core, start, code, cycles, m.cpu.waitLoop.poll);
  }
  if (period == 0) {
    m.cpu.waitLoop.rejected = code;
    return;
  }
  int32_t budget =
      WaitLoopVisit(m.cpu.waitLoop, code, FcWaitLoopRegisters(m.cpu), period, m.cpu.CyclesLeft);
  m.cpu.CyclesLeft = WaitLoopRide(m.cpu.waitLoop, budget, kFcCyclesPerLine,
                                  [&m] { return FcCpuQuietSliceEnd(m); });
}
