// The two FAMICOM controllers, read serially: writing 1 then 0 to 0x4016 latches, then each
// read of 0x4016 (pad 1) or 0x4017 (pad 2) delivers the next button, A first.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "driver/surface.h"

struct FcPadState {
  uint8_t padButtons1 = 0;
  uint8_t padButtons2 = 0;  // nothing presses pad 2
  int32_t padIndex1 = 0;    // the next button a read delivers, 0..7
  int32_t padIndex2 = 0;
  int32_t padStrobe = 0;  // 1 after a write of exactly 1
};

void FcUpdatePad(FcPadState& pad, PadState* pads);
uint8_t FcPadRead(FcPadState& pad, uint16_t address);
void FcPadWrite(FcPadState& pad, uint16_t address, uint8_t value);
void FcPadInit(FcPadState& pad);
void FcPadReset(FcPadState& pad);
// The "FAMICOM Pad" chunk.
void FcPadSerialize(FcPadState& pad, StateIo& io);
