// GAMEBOY cartridge images built in code: each 16 KB bank starts with its own bank number
// (low byte at offset 0, high byte at offset 1, also at 0x3FFE/0x3FFF of every bank), so a
// test reads back which bank the map shows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gameboy/machine.h"

struct GbTestCartPlan {
  uint8_t type = 0x00;
  uint8_t romCode = 0x00;  // banks: 2 << code
  uint8_t ramCode = 0x00;
  uint8_t colour = 0x00;         // header 0x143
  uint8_t super = 0x00;          // header 0x146
  int32_t fileBanks = -1;        // banks actually in the file; -1: what the header says
  std::vector<uint8_t> program;  // placed at 0x0100
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> code;  // more bytes at other offsets
};

// A plan from its header fields, in header order.
GbTestCartPlan GbCart(uint8_t type, uint8_t romCode = 0, uint8_t ramCode = 0, uint8_t colour = 0,
                      uint8_t super = 0, int32_t fileBanks = -1);
std::vector<uint8_t> GbTestCart(const GbTestCartPlan& plan);
// Loads the cartridge at `path` into `m`, made fresh first (what it held released), as the
// driver builds a new machine for every load; the run settings and options set on `m` stay, as
// the driver sets them before the load. The result of the load.
int32_t GbTestLoadFile(GbMachine& m, const std::string& path);
// Writes the image and loads it the same way, with the load's log lines captured.
int32_t GbTestLoad(GbMachine& m, const std::string& name, const GbTestCartPlan& plan);
