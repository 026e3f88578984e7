#include "gameboy/wait_loop.h"

#include <cstring>

#include "gameboy/cpu_table.h"
#include "gameboy/machine.h"

namespace {

constexpr uint8_t kPrefixCb = 0xCB;

// Where an instruction of a wait loop takes its data from.
enum class Data { kNone, kAtHl, kAtBc, kAtDe, kAbsolute, kHigh, kHighC, kNotARead };

struct LoopRead {
  Data data;
  int length;
};

// Only A and the flags change, so the addresses in BC, DE and HL stand all through the pass as
// they stand at the visit.
LoopRead ReadOf(const uint8_t* at) {
  uint8_t op = at[0];
  if (op >= 0x78 && op <= 0x7F) return {op == 0x7E ? Data::kAtHl : Data::kNone, 1};     // LD A, r
  if (op >= 0x80 && op <= 0xBF) return {(op & 7) == 6 ? Data::kAtHl : Data::kNone, 1};  // ALU A, r
  if ((op & 0xC7) == 0xC6) return {Data::kNone, 2};                                     // ALU A, n
  switch (op) {
    case 0x00:  // NOP
    case 0x07:
    case 0x0F:
    case 0x17:
    case 0x1F:  // RLCA RRCA RLA RRA
    case 0x2F:
    case 0x37:
    case 0x3F:  // CPL SCF CCF
    case 0x3C:
    case 0x3D:  // INC A, DEC A
      return {Data::kNone, 1};
    case 0x3E:  // LD A, n
      return {Data::kNone, 2};
    case 0x0A:
      return {Data::kAtBc, 1};
    case 0x1A:
      return {Data::kAtDe, 1};
    case 0xFA:
      return {Data::kAbsolute, 3};
    case 0xF0:  // LDH A, (n)
      return {Data::kHigh, 2};
    case 0xF2:  // LD A, (C)
      return {Data::kHighC, 1};
    case kPrefixCb:  // BIT b, r
      if ((at[1] & 0xC0) == 0x40) return {(at[1] & 7) == 6 ? Data::kAtHl : Data::kNone, 2};
      return {Data::kNotARead, 0};
    default:
      return {Data::kNotARead, 0};
  }
}

uint16_t Pair(GbMachine& m, int high, int low) {
  return static_cast<uint16_t>(m.cpu.r[high] << 8 | m.cpu.r[low]);
}

constexpr uint16_t kStat = 0xFF41, kLy = 0xFF44;

// ROM, the RAMs and high RAM are read in place, with no side effects; video RAM is left out
// because the LCD's DMA writes it at line starts, and the rest from 0xFE00 up is I/O.
bool InPlace(uint16_t address) {
  return address < 0x8000 || (address >= 0xA000 && address < 0xFE00) ||
         (address >= 0xFF80 && address < 0xFFFF);
}

uint16_t AddressOf(GbMachine& m, Data data, const uint8_t* at) {
  switch (data) {
    case Data::kAtHl:
      return Pair(m, kGbRegH, kGbRegL);
    case Data::kAtBc:
      return Pair(m, kGbRegB, kGbRegC);
    case Data::kAtDe:
      return Pair(m, kGbRegD, kGbRegE);
    case Data::kAbsolute:
      return static_cast<uint16_t>(at[1] | at[2] << 8);
    case Data::kHigh:
      return static_cast<uint16_t>(0xFF00 | at[1]);
    case Data::kHighC:
      return static_cast<uint16_t>(0xFF00 | m.cpu.r[kGbRegC]);
    default:
      return 0;
  }
}

// The clocks of one pass, or 0 when the loop may not be skipped; `poll` says whether it reads
// LY or STAT, whose reads have no effect and whose values change at ticks the LCD can tell.
int32_t Period(GbMachine& m, const uint8_t* start, const uint8_t* jump, int32_t jumpClocks,
               WaitPoll& poll) {
  int32_t period = jumpClocks;
  poll = WaitPoll::kNone;
  for (const uint8_t* at = start; at < jump;) {
    LoopRead read = ReadOf(at);
    if (read.data == Data::kNotARead) return 0;
    if (read.data != Data::kNone) {
      uint16_t address = AddressOf(m, read.data, at);
      if (address == kLy || address == kStat) {
        poll = WaitPoll::kSteady;
      } else if (!InPlace(address)) {
        return 0;
      }
    }
    period += kGbCpuCycles[at[0]] + (at[0] == kPrefixCb ? kGbCpuCbCycles[at[1]] : 0);
    at += read.length;
    if (at > jump) return 0;  // the jump lies inside an instruction: not a loop body
  }
  return period;
}

}  // namespace

WaitLoopRegisters GbWaitLoopRegisters(const GbCpuState& cpu) {
  uint64_t registers;
  static_assert(sizeof registers == sizeof cpu.r.slots);
  std::memcpy(&registers, cpu.r.slots, sizeof registers);
  return {.low = registers,
          .high = uint64_t{cpu.flagC} | uint64_t{cpu.flagN} << 8 | uint64_t{cpu.flagH} << 16 |
                  uint64_t{cpu.zeroByte} << 24 | uint64_t{cpu.flagV} << 32};
}

void GbWaitLoopJumpBack(GbMachine& m, const uint8_t* code, intptr_t distance) {
  // The code may be a copy gathered across a page end, not the window itself.
  bool inWindow = code >= m.cpu.window.start && code < m.cpu.window.end;
  const uint8_t* start = code + distance;
  GbCpuJump(m, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(start) - m.cpu.window.origin));
  if (!inWindow || m.cpu.window.at != start || start < m.cpu.window.start) return;
  WaitLoop& loop = m.cpu.waitLoop;
  int32_t clocks = kGbCpuCycles[*code];
  int32_t period = WaitLoopKnownPeriod(loop, code);
  if (period == 0 && m.waitLoopSkipping) period = Period(m, start, code, clocks, loop.poll);
  if (period == 0) {
    loop.rejected = code;
    return;
  }
  // A poll of LY or STAT reads a new value once the deferred tick that changes it is due: the
  // k-th of d deferred ticks is due once the budget falls below (d - k + 1) ticks' clocks.
  int32_t floor = 0;
  int32_t change = loop.poll != WaitPoll::kNone ? GbLcdTicksToLyOrStatChange(m) : 0;
  if (change != 0 && change <= m.cpu.deferredTicks)
    floor = (m.cpu.deferredTicks - change + 1) * m.cpu.CPUMode;
  int32_t budget = WaitLoopVisit(loop, code, GbWaitLoopRegisters(m.cpu), period,
                                 m.cpu.cycleBudget - clocks, floor);
  m.cpu.cycleBudget = budget + clocks;
}
