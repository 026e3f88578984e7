// The pad port: the program selects a half of the joypad and reads it as a nibble.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "driver/surface.h"

struct PceMachine;

struct PcePadState {
  uint8_t PadByte = 0xFF;  // active low: a held key is a 0 bit; nothing held until a frame reports
  uint32_t PadSelect = 0;  // last byte written to the port
};

void PceUpdatePad(PceMachine& m, PadState* pads);
uint8_t PcePadRead(PceMachine& m);
void PcePadWrite(PceMachine& m, uint8_t value);
// The "PC-Engine Pad" chunk: its tag alone, since the pad is fed afresh every frame.
void PcePadSerialize(StateIo& io);
