// The four 65816 dispatch tables, one per operand-width combination, and the cycle table they
// share.
#pragma once

#include <array>
#include <cstdint>

using SfcCpuHandler = void (*)();
using SfcCpuDispatch = std::array<SfcCpuHandler, 256>;

// Index: 0 8-bit accumulator and index (also every emulation-mode instruction), 1 16-bit
// accumulator, 2 16-bit index, 3 both 16-bit.
extern const SfcCpuDispatch* const SfcCpuTables[4];
// Cycles charged per opcode before its handler runs.
extern const std::array<int8_t, 256> SfcCpuCycles;
