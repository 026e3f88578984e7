// Dispatch of one instruction through the opcode tables, and the tables' lengths and clocks.
#pragma once

#include <cstdint>

// Fetches the opcode at PC, advances PC by its length, charges its clocks and runs it.
void GbCpuExecuteOne();
// The CB prefix: fetches the second byte, charges its clocks and runs it.
void GbPrefixCb();

int GbOpcodeClocks(uint8_t opcode);
int GbOpcodeLength(uint8_t opcode);
int GbCbOpcodeClocks(uint8_t opcode);
