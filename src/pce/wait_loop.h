// The HuC6280's side of wait-loop skipping (see driver/wait_loop.h): which loops qualify, and
// the visits its branches report.
#pragma once

#include <cstdint>

#include "pce/cpu.h"

// How far back a branch may reach and still close a wait loop.
constexpr int kPceWaitLoopReach = 16;

// The registers and flags packed into one number, equal exactly when they behave alike.
uint64_t PceWaitLoopRegisters();

// The branch at `branch`, which costs `cycles` (`extra` of them for being taken), is taken
// `displacement` bytes back from `next`. When it closes a wait loop (a loop of the reads of
// driver/wait_reads.h, none from the I/O page), notes the visit for PceCpuSettle, which has the
// budget, and leaves the fast path; else jumps as any branch does and remembers the branch as
// rejected.
PceCpuNext PceWaitLoopJumpBack(const uint8_t* branch, const uint8_t* next, int displacement,
                               int32_t cycles, int32_t extra);
