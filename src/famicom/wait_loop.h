// The 6502's side of wait-loop skipping (see driver/wait_loop.h): which loops qualify, and the
// visits its backward branches and jumps report.
#pragma once

#include <cstdint>

// How far back a branch or jump may reach and still close a wait loop.
constexpr int kFcWaitLoopReach = 16;

// The registers and flags packed into one number, equal exactly when they behave alike.
uint64_t FcWaitLoopRegisters();

// A branch or jump at `branch` that costs `cycles` was just taken back to `start`, the same
// storage a few bytes before it: when it closes a wait loop (a loop of the reads of
// driver/wait_reads.h, none from 0x2000-0x7FFF) and the jump stayed in the window (`window.at`
// is `start`), a visit. The budget already holds the instruction's cycles.
void FcWaitLoopBranch(const uint8_t* branch, const uint8_t* start, int32_t cycles);
