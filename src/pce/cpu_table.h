// The two 256-entry dispatch tables of the HuC6280 (the normal one and the one used for an
// instruction that follows SET: T mode, where empty rows mean the instruction runs normally),
// and the run loop that dispatches from the normal one.
#pragma once

#include <array>
#include <cstdint>

#include "pce/cpu.h"

// A handler gets a pointer to its opcode byte in the page storage, executes the instruction on
// the processor record, charges its cycles, and returns the pointer to the next opcode.
using PceHandler = const uint8_t* (*)(const uint8_t* opcode);
// The instruction itself, on the registers it is given; it charges only extra cycles.
using PceBody = const uint8_t* (*)(const uint8_t* opcode, PceRegs& r);

struct PceOpRow {
  PceHandler handler;
  int32_t cycles;  // what the handler charges; branches and block moves add their extra
  PceBody body;
  // Always calls out of the processor (video ports, mapping, logging, block moves, SET with
  // its T-mode row): the run loop hands it over to run on the record (see PceRunsOnRecord).
  bool handsOver;
};

using PceOpTableType = std::array<PceOpRow, 256>;

extern const PceOpTableType PceOpTable;
extern const PceOpTableType PceTModeTable;
// The handler column of PceOpTable alone, for single steps: one pointer per opcode.
extern const std::array<PceHandler, 256> PceOpHandlers;

// Runs instructions from `at` while the instruction pointer stays below PceCpu.runLimit, with
// the registers in local variables; returns the pointer to the next opcode, which is one it hands
// over when PceCpu.handOver is set.
const uint8_t* PceRunUntilLimit(const uint8_t* at);
