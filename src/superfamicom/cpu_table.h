// The 65816 dispatch, one entry per operand-width combination, and the cycle table the four
// width tables share.
#pragma once

#include <array>
#include <cstdint>

using SfcCpuWidthRun = void (*)();

// Index: 0 8-bit accumulator and index (also every emulation-mode instruction), 1 16-bit
// accumulator, 2 16-bit index, 3 both 16-bit.
// Runners execute instructions until one leaves the loop (a width change, WAI), or until a slice
// ends with an interrupt to enter or EmuRunning clear: they do that slice end themselves, and any
// slice end before it. Steppers execute one instruction.
extern const SfcCpuWidthRun SfcCpuRunners[4];
extern const SfcCpuWidthRun SfcCpuSteppers[4];
// Cycles charged per opcode (a handler may add to them).
extern const std::array<int8_t, 256> SfcCpuCycles;
