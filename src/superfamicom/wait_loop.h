// The 65816's side of wait-loop skipping (see driver/wait_loop.h): which loops qualify, and the
// visits its backward branches and jumps report.
#pragma once

#include <cstdint>

// How far back a branch or jump may reach and still close a wait loop.
constexpr int kSfcWaitLoopReach = 16;

// The registers and flags that the reads of a wait loop can change, packed into one number,
// equal exactly when they behave alike.
uint64_t SfcWaitLoopRegisters();

// A branch or jump at `branch` in the code window that costs `cycles` is being taken back to
// `start`: when it closes a wait loop (a loop of the reads of driver/wait_reads.h in the current
// widths, none from an I/O page), notes the visit for SfcCpuSettle, which has the budget, and
// returns the cycles of one pass; else 0.
int32_t SfcWaitLoopBranch(const uint8_t* branch, const uint8_t* start, int32_t cycles);
