// P1 reads the pad one key group at a time, a held key reading 0; the serial registers hold
// their bytes and nothing more.
#include "gameboy/pad.h"

#include "driver/state.h"

namespace {

constexpr char kPadTag[] = "GAMEBOY Pad";
constexpr uint8_t kButtonRight = 0x80, kButtonLeft = 0x40, kButtonUp = 0x10, kButtonDown = 0x20;
constexpr uint8_t kSerialStart = 0x80;

uint8_t Released(const GbPadState& pad, uint8_t button, uint8_t bit) {
  return (pad.padBits & button) != 0 ? 0 : bit;
}

}  // namespace

void GbUpdatePad(GbPadState& pad, PadState* pads) {
  pad.padBits = static_cast<uint8_t>(pads->buttons[0]);
}

void GbPadWrite(GbPadState& pad, uint8_t value) { pad.padSelect = (value >> 4) & 3; }

uint8_t GbPadRead(const GbPadState& pad) {
  switch (pad.padSelect) {
    case 0:
      return 0x0F;
    case 1:
      return static_cast<uint8_t>(0x20 | (~pad.padBits & 0x0F));  // buttons
    case 2:                                                       // directions
      return static_cast<uint8_t>(0x10 | Released(pad, kButtonRight, 1) |
                                  Released(pad, kButtonLeft, 2) | Released(pad, kButtonUp, 4) |
                                  Released(pad, kButtonDown, 8));
    default:
      return 0x3F;
  }
}

uint8_t GbSerialRead(const GbPadState& pad, uint16_t address) {
  return address == 0xFF01 ? pad.serialData : pad.serialControl;
}

// The start bit reads back clear at once: the transfer "finishes" without taking place.
void GbSerialWrite(GbPadState& pad, uint16_t address, uint8_t value) {
  if (address == 0xFF01)
    pad.serialData = value;
  else
    pad.serialControl = static_cast<uint8_t>(value & ~kSerialStart);
}

int32_t GbPadInit(GbPadState& pad) {
  GbPadReset(pad);
  return 0;
}

void GbPadReset(GbPadState& pad) { pad = {}; }

void GbPadSerialize(GbPadState& pad, StateIo& io) {
  io.Tag(kPadTag);
  io.U8(pad.padBits);
  io.U32(pad.padSelect);
  uint32_t reserved = 0;
  io.U32(reserved);
  io.U8(pad.serialData);
  io.U8(pad.serialControl);
}
