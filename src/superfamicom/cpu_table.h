// The 65816 handler tables: one per operand-width combination, for each of the two places an
// instruction takes its operands from (the code window, or the bus byte by byte).
#pragma once

#include <array>
#include <cstdint>

#include "superfamicom/cpu.h"

using SfcCpuHandler = void (*)(SfcCpuState& cpu);
using SfcCpuTable = std::array<SfcCpuHandler, 256>;

// Index: 0 8-bit accumulator and index (also every emulation-mode instruction), 1 16-bit
// accumulator, 2 16-bit index, 3 both 16-bit. Each handler performs its instruction, its
// operand bytes following the opcode, and charges its cycles; from the window it lowers the
// window's limit when the slice has no cycles left.
extern const SfcCpuTable kSfcCpuWindowTables[4];
extern const SfcCpuTable kSfcCpuBusTables[4];
