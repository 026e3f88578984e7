// Dispatch of one instruction through the opcode tables.
#pragma once

#include <cstdint>

// Fetches the opcode at PC, advances PC by its length, charges its clocks and runs it.
void GbCpuExecuteOne();
// The CB prefix: fetches the second byte, charges its clocks and runs it.
void GbPrefixCb();
