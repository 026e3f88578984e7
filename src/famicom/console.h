// The FAMICOM's console-level operations: load, reset, unload, options and the state file.
#pragma once

#include <cstdint>

// Host settings (options 14-21): they stay as the host set them from one cartridge to the next.
struct FcOptionsState {
  uint32_t FrameIrq = 0;                       // option 14: an IRQ at line 250 of every frame
  int32_t FcSoundSwitch[5] = {1, 1, 1, 1, 1};  // options 16-20; nothing in the system reads them
};
extern FcOptionsState FcOptions;

struct FcMachine;

// Loads a cartridge into a fresh machine and starts it; -1 (with every block released) when the
// cartridge cannot run.
int32_t FcLoad(FcMachine& m, const char* path);
void FcReset(FcMachine& m);
// Writes the battery RAM back and releases the blocks a load allocated; the devices keep their
// state. Safe after a failed load and on a machine that holds nothing.
void FcUnload(FcMachine& m);
int32_t FcLoadState(FcMachine& m);
int32_t FcSaveState(FcMachine& m);
void FcSetOption(int32_t id, uint32_t value);

// Transitional, until the driver hands the machine in: the machine of the console row's last
// load (or sound-log start), kept after its unload so that tests can read what the run left;
// null before the first.
FcMachine* FcRowMachine();
