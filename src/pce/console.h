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

// Gives every device the state of a fresh process, so that a picture depends on its cartridge
// alone: whatever memory a load left allocated is released first (Unload), then every device
// struct is assigned anew. The host's options are kept.
void PceClearMachine();
int32_t PceLoad(const char* path);
void PceUnload();
void PceSetOption(int32_t id, uint32_t value);
int32_t PceLoadState();
int32_t PceSaveState();
int32_t PceStartSoundLog();
