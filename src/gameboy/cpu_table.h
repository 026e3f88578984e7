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

// Fetches the opcode at PC, advances PC by its length, charges its clocks and runs it.
inline void GbCpuExecuteOne() { GbOpcodeDispatch[GbBusRead(GbCpu.PC)](); }
// The CB prefix: fetches the second byte, charges its clocks and runs it.
void GbPrefixCb();
