// The HuC6280's side of wait-loop skipping (see driver/wait_loop.h): which loops qualify, and
// the visits its branches report.
#pragma once

#include <cstdint>

// How far back a branch may reach and still close a wait loop.
constexpr int kPceWaitLoopReach = 16;

// The registers and flags packed into one number, equal exactly when they behave alike.
uint64_t PceWaitLoopRegisters();

// A branch at `branch` that costs `cycles` is being taken back to `start`: when it closes a
// wait loop (a loop of the reads of driver/wait_reads.h, none from the I/O page), notes the
// visit for PceCpuSettle, which has the budget, and returns the cycles of one pass; else 0.
int32_t PceWaitLoopBranch(const uint8_t* branch, const uint8_t* start, int32_t cycles);
