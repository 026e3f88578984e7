// The 65816's side of wait-loop skipping (see driver/wait_loop.h): which loops qualify, and the
// visits its backward branches and jumps report.
#pragma once

#include <cstdint>

#include "driver/wait_loop.h"

struct SfcMachine;

// How far back a branch or jump may reach and still close a wait loop.
constexpr int kSfcWaitLoopReach = 16;

// The registers and flags that the reads of a wait loop can change, packed.
WaitLoopRegisters SfcWaitLoopRegisters(SfcMachine& m);
