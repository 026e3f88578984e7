// The PC-Engine as a whole: load, unload, options and the state file that ties the devices'
// chunks together.
#pragma once

#include <cstdint>
#include <cstdio>

#include "pce/cpu.h"
#include "pce/sound.h"


// Loads a card into a fresh machine (construction is the reset); 0, or -1 with whatever was
// allocated already released.
int32_t PceLoad(PceMachine& m, const char* path);
// Releases what a load allocated; the rest of the machine stays readable.
void PceUnload(PceMachine& m);
// Applies one of the host's options 4..11 to a machine before its load.
void PceSetOption(PceMachine& m, int32_t id, uint32_t value);
// The state file, over `stream`.
int32_t PceLoadState(PceMachine& m, std::FILE* stream);
int32_t PceSaveState(PceMachine& m, std::FILE* stream);
// Writes the sound chunk that opens a sound log.
int32_t PceStartSoundLog(PceMachine& m, std::FILE* stream);
