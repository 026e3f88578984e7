// The HuC6280's two 256-entry dispatch tables: the normal one, and the one for the instruction
// right after SET (T mode), where a null entry means the instruction runs normally. Each
// handler performs its instruction on the machine it is given and returns the position of the
// next opcode in the code window with the cycles the instruction cost.
#pragma once

#include <array>
#include <cstdint>

#include "pce/cpu.h"

// Unlike CpuHandler, no opcode parameter: measured, with it GCC 12 keeps `at` in a register of
// its own in PceRun and moves it in and out of the call's on every instruction.
using PceCpuHandler = CpuNext (*)(PceMachine& m, const uint8_t* at);

extern const std::array<PceCpuHandler, 256> kPceCpuOps;
extern const std::array<PceCpuHandler, 256> kPceCpuTModeOps;
// Each opcode's cycles as its table row gives them (0 for the undefined ones).
extern const std::array<int8_t, 256> kPceCpuCycles;
