// The console-level operations the driver calls for the SUPER FAMICOM (its ConsoleOps row), as
// functions of one machine.
#pragma once

#include <cstdint>
#include <cstdio>

#include "driver/emu.h"

struct SfcMachine;

// Reads the cartridge, sets up video, sound port and pads, and resets the processor, on a
// fresh machine (`m` as constructed): a picture depends on its cartridge alone.
int32_t SfcLoad(SfcMachine& m, const char* path);
// Work RAM, battery RAM, the I/O bytes, the colour memory and the pads are kept.
void SfcReset(SfcMachine& m);
// Releases the memories the load allocated; the rest of the machine stays readable.
void SfcUnload(SfcMachine& m);
int32_t SfcLoadState(SfcMachine& m, std::FILE* stream);
int32_t SfcSaveState(SfcMachine& m, std::FILE* stream);
// The full picture's frame, when this run drew the frame the plug-in shows.
bool SfcFullPicture(SfcMachine& m, EmuFullFrame* frame);
