// P1 reads the pad one key group at a time, a held key reading 0; the serial registers hold
// their bytes and nothing more.
#include "gameboy/pad.h"

#include "driver/state.h"

GbPadState GbPad;

namespace {

constexpr char kPadTag[] = "GAMEBOY Pad";
constexpr uint8_t kButtonRight = 0x80, kButtonLeft = 0x40, kButtonUp = 0x10, kButtonDown = 0x20;
constexpr uint8_t kSerialStart = 0x80;

uint8_t Released(uint8_t button, uint8_t bit) { return (GbPad.GbPadBits & button) != 0 ? 0 : bit; }

}  // namespace

void GbUpdatePad(PadState* pads) { GbPad.GbPadBits = static_cast<uint8_t>(pads->buttons[0]); }

void GbPadWrite(uint8_t value) { GbPad.GbPadSelect = (value >> 4) & 3; }

uint8_t GbPadRead() {
  switch (GbPad.GbPadSelect) {
    case 0:
      return 0x0F;
    case 1:
      return static_cast<uint8_t>(0x20 | (~GbPad.GbPadBits & 0x0F));  // buttons
    case 2:                                                           // directions
      return static_cast<uint8_t>(0x10 | Released(kButtonRight, 1) | Released(kButtonLeft, 2) |
                                  Released(kButtonUp, 4) | Released(kButtonDown, 8));
    default:
      return 0x3F;
  }
}

uint8_t GbSerialRead(uint16_t address) {
  return address == 0xFF01 ? GbPad.GbSerialData : GbPad.GbSerialControl;
}

// The start bit reads back clear at once: the transfer "finishes" without taking place.
void GbSerialWrite(uint16_t address, uint8_t value) {
  if (address == 0xFF01)
    GbPad.GbSerialData = value;
  else
    GbPad.GbSerialControl = static_cast<uint8_t>(value & ~kSerialStart);
}

int32_t GbPadInit() {
  GbPadReset();
  return 0;
}

void GbPadReset() { GbPad = {}; }

void GbPadSerialize(StateIo& io) {
  io.Tag(kPadTag);
  io.U8(GbPad.GbPadBits);
  io.U32(GbPad.GbPadSelect);
  uint32_t reserved = 0;
  io.U32(reserved);
  io.U8(GbPad.GbSerialData);
  io.U8(GbPad.GbSerialControl);
}
