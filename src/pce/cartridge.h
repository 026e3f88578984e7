// Card loading and battery RAM: fills the card banks and the battery RAM of the machine's memory.
#pragma once

#include <cstdint>

struct PceMachine;

// Reads the card's banks (logging each step) and the ".sav" file beside it, if any, into the
// blocks bus.cpp allocated; 0, or -1 with whatever was read left for PceCartridgeRelease.
int32_t PceCartridgeRead(PceMachine& m, const char* path);
// Writes battery RAM back when writing is enabled (it never is) and frees the card's storage.
void PceCartridgeRelease(PceMachine& m);
