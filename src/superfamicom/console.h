// The console-level operations the driver calls for the SUPER FAMICOM (its ConsoleOps row).
#pragma once

#include <cstdint>

// Reads the cartridge, sets up video, sound port and pads, and resets the processor, on a
// machine cleared first: a picture depends on its cartridge alone.
int32_t SfcLoad(const char* path);
// Every device to the state of a fresh process; the host's options are kept.
void SfcClearMachine();
void SfcReset();
void SfcUnload();
int32_t SfcLoadState();
int32_t SfcSaveState();
