// Pad registers and the "FAMICOM Pad" chunk.
#include "famicom/pad.h"

#include "driver/state.h"

namespace {

constexpr uint16_t kPort1 = 0x4016;
constexpr uint16_t kPort2 = 0x4017;
// The upper bits of a pad read come from the data bus; 0x80 is what programs are used to.
constexpr uint8_t kReadHighBits = 0x80;
constexpr char kPadTag[] = "FAMICOM Pad";

// After eight reads the index wraps and the buttons repeat.
uint8_t NextBit(uint8_t buttons, int32_t& index) {
  uint8_t bit = (buttons >> (index & 7)) & 1;
  index = (index + 1) & 7;
  return kReadHighBits | bit;
}

}  // namespace

void FcUpdatePad(FcPadState& pad, PadState* pads) {
  pad.padButtons1 = static_cast<uint8_t>(pads->buttons[0]);
}

uint8_t FcPadRead(FcPadState& pad, uint16_t address) {
  if (address == kPort1) return NextBit(pad.padButtons1, pad.padIndex1);
  if (address == kPort2) return NextBit(pad.padButtons2, pad.padIndex2);
  return 0;
}

// Only the exact values 1 (strobe on) and then 0 (latch) count.
void FcPadWrite(FcPadState& pad, uint16_t address, uint8_t value) {
  if (address != kPort1) return;
  if (pad.padStrobe == 1) {
    if (value == 0) pad.padIndex1 = pad.padIndex2 = 0;
    pad.padStrobe = 0;
  }
  if (pad.padStrobe == 0 && value == 1) pad.padStrobe = 1;
}

void FcPadInit(FcPadState& pad) { pad = {}; }

void FcPadReset(FcPadState& pad) { FcPadInit(pad); }

void FcPadSerialize(FcPadState& pad, StateIo& io) {
  io.Tag(kPadTag);
  io.U8(pad.padButtons1);
  io.U8(pad.padButtons2);
  io.U32(pad.padIndex1);
  io.U32(pad.padIndex2);
  io.U32(pad.padStrobe);
}
