// Dispatch of one instruction through the opcode tables.
#pragma once

#include <array>
#include <cstdint>

#include "gameboy/bus.h"
#include "gameboy/cpu.h"

using GbHandler = void (*)();

// One function per opcode, each advancing PC by its instruction's length and charging its
// clocks before it runs.
extern const std::array<GbHandler, 256> GbOpcodeDispatch;

// The fast path's step: fetches the opcode at fetchAt, which the fetch window must hold,
// advances fetchAt by the instruction's length, runs it and charges its clocks.
inline void GbCpuExecuteFast() { GbOpcodeDispatch[GbFetch(GbCpu.fetchAt)](); }
// The same for an instruction anywhere, wherever the window stands; it leaves the window on
// the new PC.
void GbCpuExecuteOne();
// The CB prefix: fetches the second byte, charges its clocks and runs it.
void GbPrefixCb();
