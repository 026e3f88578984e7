// The two FAMICOM controllers, read serially: writing 1 then 0 to 0x4016 latches, then each
// read of 0x4016 (pad 1) or 0x4017 (pad 2) delivers the next button, A first.
#pragma once

#include <cstdint>

#include "driver/surface.h"

extern uint8_t FcPadButtons1;
extern uint8_t FcPadButtons2;
extern int32_t FcPadIndex1;
extern int32_t FcPadIndex2;
extern int32_t FcPadStrobe;

void FcUpdatePad(PadState* pads);
uint8_t FcPadRead(uint16_t address);
void FcPadWrite(uint16_t address, uint8_t value);
void FcPadInit();
void FcPadReset();
int32_t FcPadLoadState();
int32_t FcPadSaveState();
