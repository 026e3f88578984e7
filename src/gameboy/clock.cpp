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
bool Advance(int reg, int limit) {
  auto value = static_cast<uint8_t>(GbClockRead(reg) + 1);
  bool wrapped = limit == 255 ? value == 0 : value > limit;
  GbClockWrite(reg, wrapped ? 0 : value);
  return wrapped;
}

}  // namespace

uint8_t GbClockRead(int reg) { return GbCartridge.GbClockPages[reg * kGbPageSize]; }

void GbClockWrite(int reg, uint8_t value) {
  std::memset(GbCartridge.GbClockPages + reg * kGbPageSize, value, kGbPageSize);
}

void GbClockStep() {
  if (GbCartridge.GbClockPages == nullptr) return;
  if (++GbCartridge.GbClockFrames < kFramesPerSecond) return;
  GbCartridge.GbClockFrames = 0;
  if (!Advance(kSeconds, 59) || !Advance(kMinutes, 59) || !Advance(kHours, 23) ||
      !Advance(kDayLow, 255)) {
    return;
  }
  uint8_t high = GbClockRead(kDayHigh);
  high = (high & kDayHighBit8) != 0
             ? static_cast<uint8_t>((high & (kDayHighCarry | kDayHighHalt)) | kDayHighCarry)
             : static_cast<uint8_t>((high & kDayHighHalt) | kDayHighBit8);
  GbClockWrite(kDayHigh, high);
}

void GbClockSetOption(int32_t id, uint32_t value) {
  if (GbCartridge.GbClockPages == nullptr) return;
  switch (id) {
    case 26:
      GbClockWrite(kSeconds, static_cast<uint8_t>(value));
      break;
    case 27:
      GbClockWrite(kMinutes, static_cast<uint8_t>(value));
      break;
    case 28:
      GbClockWrite(kHours, static_cast<uint8_t>(value));
      break;
    case 29: {
      GbClockWrite(kDayLow, static_cast<uint8_t>(value));
      auto high = static_cast<uint8_t>(((value >> 8) & 1) | ((value >> 9) & 1) << 7 |
                                       (GbClockRead(kDayHigh) & kDayHighHalt));
      GbClockWrite(kDayHigh, high);
      break;
    }
    default:
      break;
  }
}
