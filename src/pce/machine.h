// The PC-Engine as a whole: load, unload, options and the state file that ties the devices'
// chunks together.
#pragma once

#include <cstdint>

int32_t PceLoad(const char* path);
void PceUnload();
void PceSetOption(int32_t id, uint32_t value);
int32_t PceLoadState();
int32_t PceSaveState();
int32_t PceStartSoundLog();
