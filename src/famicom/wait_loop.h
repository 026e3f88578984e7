// The 6502's side of wait-loop skipping (see driver/wait_loop.h): which loops qualify, and the
// visits its backward branches and jumps report.
#pragma once

#include <cstdint>

#include "driver/wait_loop.h"

struct FcCpuState;
struct FcMachine;

// How far back a branch or jump may reach and still close a wait loop.
constexpr int kFcWaitLoopReach = 16;

// The registers and flags, packed.
WaitLoopRegisters FcWaitLoopRegisters(const FcCpuState& cpu);

// The branch or jump at `code`, which costs `cycles`, is taken `distance` bytes back (0 or
// less): jumps, and when it closes a wait loop (a loop of the reads of driver/wait_reads.h, none
// from 0x2000-0x7FFF) reports the visit; else remembers the branch as rejected. The budget
// already holds the instruction's cycles.
void FcWaitLoopJumpBack(FcMachine& m, const uint8_t* code, intptr_t distance, int32_t cycles);
