// Pad registers and the "FAMICOM Pad" chunk.
#include "famicom/pad.h"

#include "driver/state.h"

uint8_t FcPadButtons1 = 0;
uint8_t FcPadButtons2 = 0;  // nothing presses pad 2
int32_t FcPadIndex1 = 0;
int32_t FcPadIndex2 = 0;
int32_t FcPadStrobe = 0;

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

void FcUpdatePad(PadState* pads) { FcPadButtons1 = static_cast<uint8_t>(pads->buttons[0]); }

uint8_t FcPadRead(uint16_t address) {
  if (address == kPort1) return NextBit(FcPadButtons1, FcPadIndex1);
  if (address == kPort2) return NextBit(FcPadButtons2, FcPadIndex2);
  return 0;
}

// Only the exact values 1 (strobe on) and then 0 (latch) count.
void FcPadWrite(uint16_t address, uint8_t value) {
  if (address != kPort1) return;
  if (FcPadStrobe == 1) {
    if (value == 0) FcPadIndex1 = FcPadIndex2 = 0;
    FcPadStrobe = 0;
  }
  if (FcPadStrobe == 0 && value == 1) FcPadStrobe = 1;
}

void FcPadInit() {
  FcPadButtons1 = FcPadButtons2 = 0;
  FcPadIndex1 = FcPadIndex2 = FcPadStrobe = 0;
}

void FcPadReset() { FcPadInit(); }

int32_t FcPadLoadState() {
  if (StateReadTag(kPadTag) != 0) return -1;
  FcPadButtons1 = StateRead8();
  FcPadButtons2 = StateRead8();
  FcPadIndex1 = static_cast<int32_t>(StateRead32());
  FcPadIndex2 = static_cast<int32_t>(StateRead32());
  FcPadStrobe = static_cast<int32_t>(StateRead32());
  return 0;
}

int32_t FcPadSaveState() {
  if (StateWriteTag(kPadTag) != 0) return -1;
  StateWrite8(FcPadButtons1);
  StateWrite8(FcPadButtons2);
  StateWrite32(static_cast<uint32_t>(FcPadIndex1));
  StateWrite32(static_cast<uint32_t>(FcPadIndex2));
  StateWrite32(static_cast<uint32_t>(FcPadStrobe));
  return 0;
}
