// The bitmap information block: header fields and palette.
#include "plugin/dib.h"

#include <cstring>

namespace {

constexpr int kCubeFirstEntry = 10;
constexpr int kCubeStep = 50;

void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

}  // namespace

std::size_t DibStride(int32_t width) { return (static_cast<std::size_t>(width) + 3) / 4 * 4; }

void DibSetSize(uint8_t* info, int32_t width, int32_t height) {
  Put32(info + 4, static_cast<uint32_t>(width));
  Put32(info + 8, static_cast<uint32_t>(height));  // positive: rows are bottom-up
}

std::size_t DibRgbStride(int32_t width) {
  return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

void DibWriteRgbInfo(uint8_t* info, int32_t width, int32_t height) {
  std::memset(info, 0, kDibHeaderSize);
  Put32(info + 0, kDibHeaderSize);
  DibSetSize(info, width, height);
  Put16(info + 12, 1);   // planes
  Put16(info + 14, 24);  // bits per pixel; no palette follows
}

void DibWriteInfo(uint8_t* info, int32_t width, int32_t height) {
  std::memset(info, 0, kDibInfoSize);
  Put32(info + 0, kDibHeaderSize);
  DibSetSize(info, width, height);
  Put16(info + 12, 1);  // planes
  Put16(info + 14, 8);  // bits per pixel; compression, sizes and colour counts stay 0
  uint8_t* palette = info + kDibHeaderSize;
  for (int i = 0; i + kCubeFirstEntry < static_cast<int>(kDibPaletteEntries); ++i) {
    uint8_t* entry = palette + 4 * (kCubeFirstEntry + i);
    entry[0] = static_cast<uint8_t>(((i / 36) % 6) * kCubeStep);  // blue
    entry[1] = static_cast<uint8_t>(((i / 6) % 6) * kCubeStep);   // green
    entry[2] = static_cast<uint8_t>((i % 6) * kCubeStep);         // red
  }
}
