// The FAMICOM's console-level operations: load, reset, unload, options and the state file.
#pragma once

#include <cstdint>
#include <cstdio>


struct FcMachine;

// Loads a cartridge into a fresh machine and starts it; -1 (with every block released) when the
// cartridge cannot run.
int32_t FcLoad(FcMachine& m, const char* path);
void FcReset(FcMachine& m);
// Writes the battery RAM back and releases the blocks a load allocated; the devices keep their
// state. Safe after a failed load and on a machine that holds nothing.
void FcUnload(FcMachine& m);
int32_t FcLoadState(FcMachine& m, std::FILE* stream);
int32_t FcSaveState(FcMachine& m, std::FILE* stream);
// Applies one of the host's options 14..21 to a machine before its load.
void FcSetOption(FcMachine& m, int32_t id, uint32_t value);
