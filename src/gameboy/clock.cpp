// The cartridge clock of the clock-carrying controller. It runs on emulated frames, sixty to
// the second, not on the host's clock, and keeps no time stamp: the ".tim" file holds only
// the five registers. The halt bit (day high bit 6) does not stop it.
#include <cstring>

#include "gameboy/cartridge.h"

namespace {

constexpr int kSeconds = 0, kMinutes = 1, kHours = 2, kDayLow = 3, kDayHigh = 4;
constexpr int32_t kFramesPerSecond = 60;
constexpr uint8_t kDayHighBit8 = 0x01, kDayHighHalt = 0x40, kDayHighCarry = 0x80;

// Adds one to a register (8-bit); true when it passed `limit` and went back to 0. The day
// counter's limit is the byte's own range, so it carries when it wraps.
bool Advance(GbCartridgeState& cartridge, int reg, int limit) {
  auto value = static_cast<uint8_t>(GbClockRead(cartridge, reg) + 1);
  bool wrapped = limit == 255 ? value == 0 : value > limit;
  GbClockWrite(cartridge, reg, wrapped ? 0 : value);
  return wrapped;
}

}  // namespace

uint8_t GbClockRead(const GbCartridgeState& cartridge, int reg) {
  return cartridge.clockPages[reg * kGbPageSize];
}

void GbClockWrite(GbCartridgeState& cartridge, int reg, uint8_t value) {
  std::memset(cartridge.clockPages + reg * kGbPageSize, value, kGbPageSize);
}

void GbClockStep(GbCartridgeState& cartridge) {
  if (cartridge.clockPages == nullptr) return;
  if (++cartridge.clockFrames < kFramesPerSecond) return;
  cartridge.clockFrames = 0;
  if (!Advance(cartridge, kSeconds, 59) || !Advance(cartridge, kMinutes, 59) ||
      !Advance(cartridge, kHours, 23) || !Advance(cartridge, kDayLow, 255)) {
    return;
  }
  uint8_t high = GbClockRead(cartridge, kDayHigh);
  high = (high & kDayHighBit8) != 0
             ? static_cast<uint8_t>((high & (kDayHighCarry | kDayHighHalt)) | kDayHighCarry)
             : static_cast<uint8_t>((high & kDayHighHalt) | kDayHighBit8);
  GbClockWrite(cartridge, kDayHigh, high);
}

void GbClockSetOption(GbCartridgeState& cartridge, int32_t id, uint32_t value) {
  if (cartridge.clockPages == nullptr) return;
  switch (id) {
    case 26:
      GbClockWrite(cartridge, kSeconds, static_cast<uint8_t>(value));
      break;
    case 27:
      GbClockWrite(cartridge, kMinutes, static_cast<uint8_t>(value));
      break;
    case 28:
      GbClockWrite(cartridge, kHours, static_cast<uint8_t>(value));
      break;
    case 29: {
      GbClockWrite(cartridge, kDayLow, static_cast<uint8_t>(value));
      auto high = static_cast<uint8_t>(((value >> 8) & 1) | ((value >> 9) & 1) << 7 |
                                       (GbClockRead(cartridge, kDayHigh) & kDayHighHalt));
      GbClockWrite(cartridge, kDayHigh, high);
      break;
    }
    default:
      break;
  }
}
