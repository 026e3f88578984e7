// Pad registers and the "FAMICOM Pad" chunk.
#include "famicom/pad.h"

#include "driver/state.h"

FcPadState FcPad;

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

void FcUpdatePad(PadState* pads) { FcPad.FcPadButtons1 = static_cast<uint8_t>(pads->buttons[0]); }

uint8_t FcPadRead(uint16_t address) {
  if (address == kPort1) return NextBit(FcPad.FcPadButtons1, FcPad.FcPadIndex1);
  if (address == kPort2) return NextBit(FcPad.FcPadButtons2, FcPad.FcPadIndex2);
  return 0;
}

// Only the exact values 1 (strobe on) and then 0 (latch) count.
void FcPadWrite(uint16_t address, uint8_t value) {
  if (address != kPort1) return;
  if (FcPad.FcPadStrobe == 1) {
    if (value == 0) FcPad.FcPadIndex1 = FcPad.FcPadIndex2 = 0;
    FcPad.FcPadStrobe = 0;
  }
  if (FcPad.FcPadStrobe == 0 && value == 1) FcPad.FcPadStrobe = 1;
}

void FcPadInit() { FcPad = {}; }

void FcPadReset() { FcPadInit(); }

void FcPadSerialize(StateIo& io) {
  io.Tag(kPadTag);
  io.U8(FcPad.FcPadButtons1);
  io.U8(FcPad.FcPadButtons2);
  io.U32(FcPad.FcPadIndex1);
  io.U32(FcPad.FcPadIndex2);
  io.U32(FcPad.FcPadStrobe);
}
