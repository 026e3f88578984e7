// The pad result registers 0x4218-0x421F, answered at any time from the pads the frame hook
// last handed over. The serial ports 0x4016/0x4017 are not connected.
#pragma once

#include <cstdint>

#include "driver/surface.h"

class StateIo;
struct SfcMachine;

constexpr int kSfcPads = 4;

struct SfcPadState {
  uint16_t pads[kSfcPads] = {};  // the buttons of the last frame hook, one word per pad
};

void SfcUpdatePad(SfcMachine& m, PadState* pads);
uint8_t SfcPadRead(SfcMachine& m, uint32_t address);
// The "SUPER FAMICOM Pad" state chunk: its tag alone.
void SfcPadSerialize(StateIo& io);
