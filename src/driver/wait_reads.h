// The instructions a 6502-family wait loop may be made of (see driver/wait_loop.h): reads into
// a register or the flags, and NOP. None of them writes memory or changes anything but A, X, Y
// and the flags, so a loop of them changes nothing that its next pass reads unless its registers
// differ from one pass to the next, which the visits check. The FAMICOM's 6502 and the
// PC-Engine's HuC6280 share the opcodes; the CMOS parts add BIT immediate, zp,X and abs,X.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "driver/wait_loop.h"

enum class WaitRead {
  kNone,       // NOP: one byte
  kImmediate,  // two bytes
  kZeroPage,   // two bytes
  kZeroPageX,  // two bytes
  kZeroPageY,  // two bytes
  kAbsolute,   // three bytes
  kAbsoluteX,  // three bytes
  kAbsoluteY,  // three bytes
  kNotARead,   // anything else: the loop is not skipped
};

WaitRead WaitReadOf(uint8_t opcode, bool cmos);
int WaitReadLength(WaitRead read);
// A core checks an indexed read's address with X and Y as they stand at the visit, which is how
// they stand where a pass starts. After a load of X or Y in the same pass that no longer holds,
// so a loop that indexes after such a load is not skipped.
bool WaitReadLoadsIndex(uint8_t opcode);
bool WaitReadIndexed(WaitRead read);

// What a core tells about itself for WaitReadsPeriod.
struct WaitReadCore {
  bool cmos;
  const std::array<int8_t, 256>& cycles;  // each opcode's cycles
  // Whether a data read there has no side effects; it may look at the core's machine.
  std::function<bool(uint16_t address)> inPlace;
  uint8_t x, y;  // the index registers, for indexed addresses
  // Whether a read there is of a register that changes only at slice ends and whose read
  // clears a flag (see WaitPoll); null where the core has none.
  std::function<bool(uint16_t address)> clearedByRead = nullptr;
};

// The cycles of one pass through the loop from `start` to the taken branch at `branch` (which
// costs `branchCycles`), or 0 when the loop may not be skipped: every instruction before the
// branch must be one of the reads above, with its data where the core reads it in place (zero
// page always is) or in a register the core names in `clearedByRead`, which `poll` then says.
int32_t WaitReadsPeriod(const WaitReadCore& core, const uint8_t* start, const uint8_t* branch,
                        int32_t branchCycles, WaitPoll& poll);
