// The two 256-entry dispatch tables of the HuC6280: the normal one and the one used for an
// instruction that follows SET (T mode; empty rows run the normal handler).
#pragma once

#include <array>
#include <cstdint>

struct PceOpRow {
  void (*handler)();
  int32_t cycles;  // charged before the handler; branches and block moves add their extra
};

using PceOpTableType = std::array<PceOpRow, 256>;

extern const PceOpTableType PceOpTable;
extern const PceOpTableType PceTModeTable;
