// The HuC6280's side of wait-loop skipping (see driver/wait_loop.h): which loops qualify, and
// the visits its branches report.
#pragma once

#include <cstdint>

#include "driver/wait_loop.h"

struct PceMachine;

// How far back a branch may reach and still close a wait loop.
constexpr int kPceWaitLoopReach = 16;

// The registers and flags, packed.
WaitLoopRegisters PceWaitLoopRegisters(PceMachine& m);

// A branch back that may close a wait loop was taken (`waitBranch`): the visit when its loop is
// made of the reads of driver/wait_reads.h, none from the I/O page, with the budget to go on
// with; else the branch is remembered as rejected.
int32_t PceCpuWaitLoopVisit(PceMachine& m, int32_t budget);
