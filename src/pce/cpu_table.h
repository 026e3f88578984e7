// The two 256-entry dispatch tables of the HuC6280: the normal one and the one used for an
// instruction that follows SET (T mode; empty rows mean the instruction runs normally).
#pragma once

#include <array>
#include <cstdint>

// A handler gets a pointer to its opcode byte in the page storage, executes the instruction,
// charges its cycles, and returns the pointer to the next opcode.
using PceHandler = const uint8_t* (*)(const uint8_t* opcode);

struct PceOpRow {
  PceHandler handler;
  int32_t cycles;  // what the handler charges; branches and block moves add their extra
};

using PceOpTableType = std::array<PceOpRow, 256>;

extern const PceOpTableType PceOpTable;
extern const PceOpTableType PceTModeTable;
// The handler column of PceOpTable alone, for the run loop: one pointer per opcode.
extern const std::array<PceHandler, 256> PceOpHandlers;
