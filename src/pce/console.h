// The PC-Engine as a whole: load, unload, options and the state file that ties the devices'
// chunks together.
#pragma once

#include <cstdint>

#include "pce/cpu.h"
#include "pce/sound.h"

// Settings the host gives through the option ids. They belong to the host, not to a cartridge,
// so they keep their values across loads.
struct PceOptionsState {
  int32_t SliceCycles = kPceDefaultSliceCycles;               // option 4: cycles per slice
  uint32_t channelOption[kPsgChannels] = {1, 1, 1, 1, 1, 1};  // options 6..11; nothing reads them
};

extern PceOptionsState PceOptions;

// Loads a card into a fresh machine (construction is the reset); 0, or -1 with whatever was
// allocated already released.
int32_t PceLoad(PceMachine& m, const char* path);
// Releases what a load allocated; the rest of the machine stays readable.
void PceUnload(PceMachine& m);
void PceSetOption(int32_t id, uint32_t value);
// The state file, over StateStream.
int32_t PceLoadState(PceMachine& m);
int32_t PceSaveState(PceMachine& m);
// Writes the sound chunk that opens a sound log.
int32_t PceStartSoundLog(PceMachine& m);

// Transitional, until the driver hands the machine in: the machine of the last load through
// the console's row (or of sound-log playback), null before the first; what it held after a run
// stays readable until the next load.
PceMachine* PceLoadedMachine();
