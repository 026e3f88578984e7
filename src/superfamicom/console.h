// The console-level operations the driver calls for the SUPER FAMICOM (its ConsoleOps row).
#pragma once

#include <cstdint>

// Reads the cartridge, sets up video, sound port and pads, and resets the processor.
int32_t SfcLoad(const char* path);
void SfcReset();
void SfcUnload();
int32_t SfcLoadState();
int32_t SfcSaveState();
