// Loading a FAMICOM cartridge (iNES) into the memory blocks of bus.h, and releasing them.
#pragma once

#include <cstdint>

struct FcMachine;
struct FcMemoryState;

// Reads the image and its battery RAM, builds the page table and starts the mapper.
int32_t FcLoadCartridge(FcMachine& m, const char* path);
// Writes the battery RAM back to its file and frees every block a load allocated. Safe after
// a partial load and on a machine that holds nothing.
void FcFreeCartridge(FcMemoryState& memory);
