// The 6502's 256-entry dispatch table. Each handler performs its instruction on the operand
// bytes it is given (the opcode byte and the two after it) and charges its fixed cycles.
#pragma once

#include <array>
#include <cstdint>

struct FcMachine;

using FcCpuHandler = void (*)(FcMachine& m, const uint8_t* code);

extern const std::array<FcCpuHandler, 256> kFcCpuOps;
// Each opcode's cycles as its table row gives them (0 for the undefined ones).
extern const std::array<int8_t, 256> kFcCpuCycles;
