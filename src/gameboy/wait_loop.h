// The GAMEBOY processor's side of wait-loop skipping (see driver/wait_loop.h): which loops
// qualify, and the visits its backward jumps report.
#pragma once

#include <cstdint>

#include "driver/wait_loop.h"

struct GbCpuState;
struct GbMachine;

// How far back a jump may reach and still close a wait loop.
constexpr int kGbWaitLoopReach = 16;

// The registers and flags, packed.
WaitLoopRegisters GbWaitLoopRegisters(const GbCpuState& cpu);

// The JR or JP at `code` is taken `distance` bytes back (0 or less): jumps, and when it closes a
// wait loop reports the visit; else remembers the jump as rejected. A loop qualifies when it is
// made of NOP, loads into A, the ALU on A and BIT, reading only ROM, RAM outside video RAM
// (which the LCD's DMA fills between instructions), high RAM, LY and STAT. Called from the jump's
// handler: its clocks are charged when the handler returns.
void GbWaitLoopJumpBack(GbMachine& m, const uint8_t* code, intptr_t distance);
