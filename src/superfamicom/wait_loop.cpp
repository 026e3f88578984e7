#include "superfamicom/wait_loop.h"

#include <algorithm>

#include "driver/emu.h"
#include "driver/wait_loop.h"
#include "driver/wait_reads.h"
#include "superfamicom/cpu.h"
#include "superfamicom/cpu_table.h"
#include "superfamicom/machine.h"

namespace {

// Whether the instruction works on 16-bit data: the index registers' width for the index
// loads and compares, the accumulator's for the rest.
bool Wide(SfcMachine& m, uint8_t opcode) {
  bool index = opcode == 0xA0 || opcode == 0xA2 || opcode == 0xC0 || opcode == 0xE0 ||
               opcode == 0xA4 || opcode == 0xA6 || opcode == 0xC4 || opcode == 0xE4 ||
               opcode == 0xAC || opcode == 0xAE || opcode == 0xCC || opcode == 0xEC ||
               opcode == 0xB4 || opcode == 0xB6 || opcode == 0xBC || opcode == 0xBE;
  if (m.cpu.flagE != 0) return false;
  return index ? m.cpu.flagX == 0 : m.cpu.flagM == 0;
}

// The 24-bit address of the instruction's data, for the modes that have one.
uint32_t DataAddress(SfcMachine& m, WaitRead read, const uint8_t* at) {
  const SfcCpuState& cpu = m.cpu;
  uint32_t absolute = cpu.DBR | static_cast<uint32_t>(at[1] | at[2] << 8);
  switch (read) {
    case WaitRead::kZeroPage:
      return static_cast<uint16_t>(cpu.D + at[1]);
    case WaitRead::kZeroPageX:
      return static_cast<uint16_t>(cpu.D + at[1] + cpu.X);
    case WaitRead::kZeroPageY:
      return static_cast<uint16_t>(cpu.D + at[1] + cpu.Y);
    case WaitRead::kAbsolute:
      return absolute;
    case WaitRead::kAbsoluteX:
      return (absolute + cpu.X) & kSfcAddressMask;
    case WaitRead::kAbsoluteY:
      return (absolute + cpu.Y) & kSfcAddressMask;
    default:
      return 0;
  }
}

bool InStorage(SfcMachine& m, uint32_t address) {
  return m.cpu.pageType[(address & kSfcAddressMask) >> kSfcPageShift] != kSfcPageIo;
}

// Outside the full picture, the registers from 0x4210 to 0x421F (the NMI and vertical-blank
// flags, the pads, and plain stored bytes) change only at slice ends, and reading them has no
// effect but that a read of RDNMI (0x4210) clears its flag. Anything else is not polled.
WaitPoll PollOf(const SfcMachine& m, uint32_t address) {
  uint32_t offset = address & 0xFFFF;
  if (m.fullPicture || offset < 0x4210 || offset > 0x421F) return WaitPoll::kNone;
  return offset == 0x4210 ? WaitPoll::kClearedByRead : WaitPoll::kSteady;
}

// The cycles of one pass, or 0 when an instruction before the branch is not a read or takes
// its data from an I/O register other than the polled ones; `poll` says whether it reads one.
int32_t Period(SfcMachine& m, const uint8_t* start, const uint8_t* branch, int32_t branchCycles,
               WaitPoll& poll) {
  int32_t period = branchCycles;
  poll = WaitPoll::kNone;
  bool indexLoaded = false;
  for (const uint8_t* at = start; at < branch;) {
    WaitRead read = WaitReadOf(*at, true);
    if (read == WaitRead::kNotARead) return 0;
    if (indexLoaded && WaitReadIndexed(read)) return 0;
    indexLoaded = indexLoaded || WaitReadLoadsIndex(*at);
    bool wide = Wide(m, *at);
    if (read != WaitRead::kNone && read != WaitRead::kImmediate) {
      uint32_t address = DataAddress(m, read, at);
      for (uint32_t byte = address; byte <= address + (wide ? 1 : 0); ++byte) {
        if (InStorage(m, byte)) continue;
        WaitPoll kind = PollOf(m, byte);
        if (kind == WaitPoll::kNone) return 0;
        poll = std::max(poll, kind);
      }
    }
    period += kSfcCpuCycles[*at];
    at += WaitReadLength(read) + (read == WaitRead::kImmediate && wide ? 1 : 0);
    if (at > branch) return 0;  // the branch lies inside an instruction: not a loop body
  }
  return period;
}

}  // namespace

WaitLoopRegisters SfcWaitLoopRegisters(SfcMachine& m) {
  const SfcCpuState& cpu = m.cpu;
  uint64_t flags = ((cpu.zeroSign & kSfcZeroSignN) != 0 ? 1u : 0u) | ((cpu.zeroSign & kSfcZeroSignZ) == 0 ? 2u : 0u) |
                   (cpu.flagC != 0 ? 4u : 0u) | (cpu.flagV != 0 ? 8u : 0u);
  return {.low = uint64_t{cpu.A} | uint64_t{cpu.X} << 16 | uint64_t{cpu.Y} << 32 | flags << 48};
}

// The branch is rejected unless its loop is made of the reads of driver/wait_reads.h in the
// current widths, none from an I/O page.
int32_t SfcCpuWaitLoopVisit(SfcMachine& m, int32_t budget) {
  SfcCpuState& cpu = m.cpu;
  const uint8_t* branch = cpu.waitBranch;
  cpu.waitBranch = nullptr;
  int32_t period = WaitLoopKnownPeriod(cpu.waitLoop, branch);
  if (period == 0 && m.waitLoopSkipping && cpu.waitStart >= cpu.window.start) {
    period = Period(m, cpu.waitStart, branch, cpu.waitCycles, cpu.waitLoop.poll);
  }
  if (period == 0) {
    cpu.waitLoop.rejected = branch;
    return budget;
  }
  budget = WaitLoopVisit(cpu.waitLoop, branch, SfcWaitLoopRegisters(m), period, budget);
  if (m.fullPicture) return budget;  // HDMA may write RAM at the slice end (see SfcCpuSliceEnd)
  return WaitLoopRide(cpu.waitLoop, budget, cpu.cyclesPerLine,
                      [&m] { return SfcCpuQuietSliceEnd(m); });
}
