// The GAMEBOY console as a whole: its row of the driver's console table (console.cpp), and the
// machine operations the row's entries wrap, in the fixed order they call the devices in.
#pragma once

#include <cstdint>
#include <cstdio>

#include "driver/state.h"

struct GbMachine;

// Load: fills a fresh machine from the cartridge at `path`; 0, or -1 with whatever the load
// allocated released again. Reset: the console's reset button. Unload: the line buffers, then
// the battery files and every memory of the cartridge; safe after a partial load, and on a
// machine that holds nothing.
int32_t GbLoad(GbMachine& m, const char* path);
void GbReset(GbMachine& m);
void GbUnload(GbMachine& m);

// The chunks of a state file, in file order, and a pass over them through `stream`.
void GbSerialize(GbMachine& m, StateIo& io);
int32_t GbSaveState(GbMachine& m, std::FILE* stream);
int32_t GbLoadState(GbMachine& m, std::FILE* stream);
