// The colour encoder: the 512-entry table of 9-bit colours (256 background, 256 sprite).
#pragma once

#include <cstdint>

#include "driver/state.h"

struct PceMachine;

constexpr int kPceColourCount = 512;

struct PceVceState {
  uint16_t ColourTable[kPceColourCount] = {};  // bits 8..6 green, 5..3 red, 2..0 blue
  uint16_t ColourAddress = 0;                  // 9 bits
  uint8_t VceControl = 0;                      // kept and saved, used by nothing
};

uint8_t PceVceRead(PceMachine& m, int port);
void PceVceWrite(PceMachine& m, int port, uint8_t value);
// The encoder's fields within the "PC-Engine Video" chunk.
void PceVceSerialize(PceMachine& m, StateIo& io);
