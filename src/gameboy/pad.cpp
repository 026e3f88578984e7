// P1 reads the pad one key group at a time, a held key reading 0; the serial registers hold
// their bytes and nothing more.
#include "gameboy/pad.h"

#include "driver/state.h"

uint8_t GbPadBits;
int32_t GbPadSelect;
uint8_t GbSerialData;
uint8_t GbSerialControl;

namespace {

constexpr char kPadTag[] = "GAMEBOY Pad";
constexpr uint8_t kButtonRight = 0x80, kButtonLeft = 0x40, kButtonUp = 0x10, kButtonDown = 0x20;
constexpr uint8_t kSerialStart = 0x80;

uint8_t Released(uint8_t button, uint8_t bit) {
  return (GbPadBits & button) != 0 ? 0 : bit;
}

}  // namespace

void GbUpdatePad(PadState* pads) { GbPadBits = static_cast<uint8_t>(pads->buttons[0]); }

void GbPadWrite(uint8_t value) { GbPadSelect = (value >> 4) & 3; }

uint8_t GbPadRead() {
  switch (GbPadSelect) {
    case 0: return 0x0F;
    case 1: return static_cast<uint8_t>(0x20 | (~GbPadBits & 0x0F));  // buttons
    case 2:                                                            // directions
      return static_cast<uint8_t>(0x10 | Released(kButtonRight, 1) | Released(kButtonLeft, 2) |
                                  Released(kButtonUp, 4) | Released(kButtonDown, 8));
    default: return 0x3F;
  }
}

uint8_t GbSerialRead(uint16_t address) {
  return address == 0xFF01 ? GbSerialData : GbSerialControl;
}

// The start bit reads back clear at once: the transfer "finishes" without taking place.
void GbSerialWrite(uint16_t address, uint8_t value) {
  if (address == 0xFF01) GbSerialData = value;
  else GbSerialControl = static_cast<uint8_t>(value & ~kSerialStart);
}

int32_t GbPadInit() {
  GbPadReset();
  return 0;
}

void GbPadReset() {
  GbPadBits = 0;
  GbPadSelect = 0;
  GbSerialData = 0;
  GbSerialControl = 0;
}

int32_t GbPadSaveState() {
  if (StateWriteTag(kPadTag) != 0) return -1;
  StateWrite8(GbPadBits);
  StateWrite32(static_cast<uint32_t>(GbPadSelect));
  StateWrite32(0);  // reserved
  StateWrite8(GbSerialData);
  StateWrite8(GbSerialControl);
  return 0;
}

int32_t GbPadLoadState() {
  if (StateReadTag(kPadTag) != 0) return -1;
  GbPadBits = StateRead8();
  GbPadSelect = static_cast<int32_t>(StateRead32());
  StateRead32();  // reserved
  GbSerialData = StateRead8();
  GbSerialControl = StateRead8();
  return 0;
}
