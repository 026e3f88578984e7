// The full picture's colours: the 64 palette values under the 8 combinations of the emphasis
// bits, as red, green and blue bytes, derived from the console's NTSC signal (full_palette.cpp).
#pragma once

#include <cstdint>

constexpr int32_t kFcFullColours = 64 * 8;  // index: palette value | emphasis bits << 6

struct FcFullPalette {
  uint8_t rgb[kFcFullColours][3];
};

const FcFullPalette& FcFullPaletteTable();
