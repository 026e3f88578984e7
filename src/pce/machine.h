// The PC-Engine as a whole: load, unload, options and the state file that ties the devices'
// chunks together.
#pragma once

#include <cstdint>

#include "pce/cpu.h"
#include "pce/psg.h"

// Settings the host gives through the option ids. They belong to the host, not to a cartridge,
// so they keep their values across loads.
struct PceOptionsState {
  int32_t SliceCycles = kPceDefaultSliceCycles;                 // option 4: cycles per slice
  uint32_t channelOption[kPsgChannels] = {1, 1, 1, 1, 1, 1};  // options 6..11; nothing reads them
};

extern PceOptionsState PceOptions;

// Puts every device of the machine back to the state a fresh process starts with; the options
// stay. The blocks the devices own must have been released (PceUnload) before.
void PceClearMachine();
int32_t PceLoad(const char* path);
void PceUnload();
void PceSetOption(int32_t id, uint32_t value);
int32_t PceLoadState();
int32_t PceSaveState();
int32_t PceStartSoundLog();
