// The console-level operations the driver calls for the SUPER FAMICOM (its ConsoleOps row).
#pragma once

#include <cstdint>

#include "driver/emu.h"

// Reads the cartridge, sets up video, sound port and pads, and resets the processor, on a
// machine cleared first: a picture depends on its cartridge alone.
int32_t SfcLoad(const char* path);
// Gives every device the state of a fresh process, so that a picture depends on its cartridge
// alone: whatever memory a load left allocated is released first (Unload), then every device
// struct is assigned anew. The host's options are kept.
void SfcClearMachine();
void SfcReset();
void SfcUnload();
int32_t SfcLoadState();
int32_t SfcSaveState();
bool SfcFullPicture(EmuFullFrame* frame);
