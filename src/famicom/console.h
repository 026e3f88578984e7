// The FAMICOM's console-level operations: load, reset, unload, options and the state file.
#pragma once

#include <cstdint>

// Host settings (options 14-21): they stay as the host set them from one cartridge to the next.
struct FcOptionsState {
  uint32_t FrameIrq = 0;                       // option 14: an IRQ at line 250 of every frame
  int32_t FcSoundSwitch[5] = {1, 1, 1, 1, 1};  // options 16-20; nothing in the system reads them
};
extern FcOptionsState FcOptions;

// Gives every device the state of a fresh process, so that a picture depends on its cartridge
// alone: whatever memory a load left allocated is released first (Unload), then every device
// struct is assigned anew. The host's options are kept.
void FcClearMachine();
int32_t FcLoad(const char* path);
void FcReset();
void FcUnload();
int32_t FcLoadState();
int32_t FcSaveState();
void FcSetOption(int32_t id, uint32_t value);
