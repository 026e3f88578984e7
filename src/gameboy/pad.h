// The pad register P1 and the serial port's two registers. The serial port only stores what
// is written: no transfer happens and no serial interrupt is ever requested.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "driver/surface.h"

struct GbPadState {
  uint8_t padBits = 0;        // held buttons: A B Select Start Up Down Left Right, bit 0 first
  int32_t padSelect = 0;      // key group, bits 4..5 of the last P1 write
  uint8_t serialData = 0;     // SB, 0xFF01
  uint8_t serialControl = 0;  // SC, 0xFF02
};

void GbUpdatePad(GbPadState& pad, PadState* pads);
uint8_t GbPadRead(const GbPadState& pad);
void GbPadWrite(GbPadState& pad, uint8_t value);
uint8_t GbSerialRead(const GbPadState& pad, uint16_t address);
void GbSerialWrite(GbPadState& pad, uint16_t address, uint8_t value);

int32_t GbPadInit(GbPadState& pad);
void GbPadReset(GbPadState& pad);
// The "GAMEBOY Pad" chunk, which also carries the serial registers.
void GbPadSerialize(GbPadState& pad, StateIo& io);
