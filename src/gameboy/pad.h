// The pad register P1 and the serial port's two registers. The serial port only stores what
// is written: no transfer happens and no serial interrupt is ever requested.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "driver/surface.h"

struct GbPadState {
  uint8_t GbPadBits;        // held buttons: A B Select Start Up Down Left Right, bit 0 first
  int32_t GbPadSelect;      // key group, bits 4..5 of the last P1 write
  uint8_t GbSerialData;     // SB, 0xFF01
  uint8_t GbSerialControl;  // SC, 0xFF02
};

extern GbPadState GbPad;

void GbUpdatePad(PadState* pads);
uint8_t GbPadRead();
void GbPadWrite(uint8_t value);
uint8_t GbSerialRead(uint16_t address);
void GbSerialWrite(uint16_t address, uint8_t value);

int32_t GbPadInit();
void GbPadReset();
// The "GAMEBOY Pad" chunk, which also carries the serial registers.
void GbPadSerialize(StateIo& io);
