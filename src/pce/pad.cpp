// Pad. PadState word 0, low byte: bit 0 button I, 1 button II, 2 SELECT, 3 RUN, 4 up,
// 5 down, 6 left, 7 right. With the select line high the port shows the directions
// (D0 up, D1 right, D2 down, D3 left), with it low the four buttons; the high nibble reads 1s.
#include "pce/pad.h"

PcePadState PcePad;

namespace {
constexpr uint8_t kHighNibble = 0xF0;
constexpr int kUp = 4, kDown = 5, kLeft = 6, kRight = 7;

int Bit(int n) { return (PcePad.PadByte >> n) & 1; }
}  // namespace

void PceUpdatePad(PadState* pads) { PcePad.PadByte = static_cast<uint8_t>(~pads->buttons[0]); }

uint8_t PcePadRead() {
  if (PcePad.PadSelect != 0) {
    return static_cast<uint8_t>(kHighNibble | Bit(kUp) | Bit(kRight) << 1 | Bit(kDown) << 2 |
                                Bit(kLeft) << 3);
  }
  return static_cast<uint8_t>(kHighNibble | (PcePad.PadByte & 0x0F));
}

void PcePadWrite(uint8_t value) { PcePad.PadSelect = value; }

void PcePadSerialize(StateIo& io) { io.Tag("PC-Engine Pad"); }
