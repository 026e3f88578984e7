// The pad port: the program selects a half of the joypad and reads it as a nibble.
#pragma once

#include <cstdint>

#include "driver/surface.h"

struct PcePadState {
  uint8_t PadByte;     // active low: a held key is a 0 bit
  uint32_t PadSelect;  // last byte written to the port
};

extern PcePadState PcePad;

void PceUpdatePad(PadState* pads);
uint8_t PcePadRead();
void PcePadWrite(uint8_t value);
