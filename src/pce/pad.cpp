// Pad. PadState word 0, low byte: bit 0 button I, 1 button II, 2 SELECT, 3 RUN, 4 up,
// 5 down, 6 left, 7 right. With the select line high the port shows the directions
// (D0 up, D1 right, D2 down, D3 left), with it low the four buttons; the high nibble reads 1s.
#include "pce/pad.h"

#include "pce/machine.h"

namespace {
constexpr uint8_t kHighNibble = 0xF0;
constexpr int kUp = 4, kDown = 5, kLeft = 6, kRight = 7;

int Bit(PceMachine& m, int n) { return (m.pad.PadByte >> n) & 1; }
}  // namespace

void PceUpdatePad(PceMachine& m, PadState* pads) {
  m.pad.PadByte = static_cast<uint8_t>(~pads->buttons[0]);
}

uint8_t PcePadRead(PceMachine& m) {
  if (m.pad.PadSelect != 0) {
    return static_cast<uint8_t>(kHighNibble | Bit(m, kUp) | Bit(m, kRight) << 1 |
                                Bit(m, kDown) << 2 | Bit(m, kLeft) << 3);
  }
  return static_cast<uint8_t>(kHighNibble | (m.pad.PadByte & 0x0F));
}

void PcePadWrite(PceMachine& m, uint8_t value) { m.pad.PadSelect = value; }

void PcePadSerialize(StateIo& io) { io.Tag("PC-Engine Pad"); }
