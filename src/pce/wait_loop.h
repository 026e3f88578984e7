// The HuC6280's side of wait-loop skipping (see driver/wait_loop.h): which loops qualify, and
// the visits its branches report.
#pragma once

#include <cstdint>

// How far back a branch may reach and still close a wait loop.
constexpr int kPceWaitLoopReach = 16;

// The cycles of one pass through the loop from `start` to the taken branch at `branch` (which
// costs `branchCycles`), or 0 when the loop may not be skipped: every instruction before the
// branch must be a read (a load, compare, bit test or logic operation into A, or NOP) whose data
// lies in storage, not on the I/O page, so that it writes nothing and reads without side effects.
int32_t PceWaitLoopPeriod(const uint8_t* start, const uint8_t* branch, int32_t branchCycles);

// The registers and flags packed into one number, equal exactly when they behave alike.
uint64_t PceWaitLoopRegisters();
