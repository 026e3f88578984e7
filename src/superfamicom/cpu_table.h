// The 65816 handler tables: one per operand-width combination, for each of the two places an
// instruction takes its operands from (the code window, or the bus byte by byte), and the
// hand-over from the one to the other.
#pragma once

#include <array>
#include <cstdint>

#include "superfamicom/cpu.h"

struct SfcMachine;

// Index: 0 8-bit accumulator and index (also every emulation-mode instruction), 1 16-bit
// accumulator, 2 16-bit index, 3 both 16-bit. Each handler performs its instruction. From the
// window it takes `at`, the host address of its opcode in the code window, and returns that of
// the next instruction (which a jump may have put outside the window) with the cycles the
// instruction cost, which the run loop takes from the budget it keeps in a register; through the
// bus it takes the opcode's operands from PC onwards and charges its cycles to cyclesLeft.
// A window handler also takes the opcode, which its row already fixes: the run loop has it in a
// register from the table look-up, and with it `at` comes third, in the register in which the
// handler returns the next position (see CpuNext), so that between two handlers the loop only
// puts the machine back in place.
using SfcCpuWindowHandler = CpuHandler<SfcMachine>;
using SfcCpuBusHandler = void (*)(SfcMachine& m);
using SfcCpuWindowTable = std::array<SfcCpuWindowHandler, 256>;
using SfcCpuBusTable = std::array<SfcCpuBusHandler, 256>;

// The window tables come twice: indexes 4 to 7 are for while the direct-page window is open
// (m.cpu.directOrigin non-zero), and take direct-page data from it without looking.
extern const SfcCpuWindowTable kSfcCpuWindowTables[8];
extern const SfcCpuBusTable kSfcCpuBusTables[4];
// Each opcode's cycles as its table row gives them.
extern const std::array<int8_t, 256> kSfcCpuCycles;

// Runs the instruction at `opcode` in the code window through the bus table instead, for a
// window handler that finds its data access needs more than the storage in place; returns the
// position of the next instruction and what the instruction cost.
CpuNext SfcCpuHandOver(SfcMachine& m, const uint8_t* opcode);
