// HDMA, in the full picture's mode only: the eight DMA channels that 0x420C enables walk their
// tables once per frame, one register write (a unit of one to four bytes) per visible line,
// so that the picture follows them as it follows the game's own raster writes.
//
// The channels' working values stay where the hardware keeps them, in the channel registers
// the game can read back: the table address in 0x43n8/0x43n9, the line counter in 0x43nA and,
// for indirect tables, the data address in 0x43n5/0x43n6 with its bank in 0x43n7. Only the
// two internal flags of each channel (still running, transfer on this line) live here.
#pragma once

#include <cstdint>

#include "superfamicom/dma.h"

struct SfcMachine;

struct SfcHdmaState {
  bool running[kSfcDmaChannels] = {};   // the table has not ended in this frame
  bool transfer[kSfcDmaChannels] = {};  // the next line writes a unit
};

// At the start of each line (`line` as the line counter now stands): the channels are set up
// at line 0 and write at the start of every line the picture shows.
void SfcHdmaLineStart(SfcMachine& m, int32_t line);
