// Dispatch of one instruction through the opcode tables.
#pragma once

#include <array>
#include <cstdint>

#include "gameboy/machine.h"

using GbHandler = void (*)(GbMachine& m);

// One function per opcode, each advancing PC by its instruction's length and charging its
// clocks before it runs.
extern const std::array<GbHandler, 256> kGbOpcodeDispatch;

// The fast path's step: fetches the opcode at window.at, which must hold the whole
// instruction, advances window.at by the instruction's length, runs it and charges its clocks.
inline void GbCpuExecuteFast(GbMachine& m) { kGbOpcodeDispatch[*m.cpu.window.at](m); }
// The same in the full model, whose taken jumps, calls and returns cost the chip's own clocks:
// a table of its own, so that the plug-in model's handlers stay as they are.
void GbCpuExecuteFull(GbMachine& m);
// The CB prefix: fetches the second byte, charges its clocks and runs it.
void GbPrefixCb(GbMachine& m);

// Each opcode's clocks, and each CB opcode's (the prefix itself charges none).
extern const std::array<uint8_t, 256> kGbCpuCycles;
extern const std::array<uint8_t, 256> kGbCpuCbCycles;
