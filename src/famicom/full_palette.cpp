// The full picture's palette, computed from the video signal the chip generates rather than
// taken from a capture. A palette value is a hue (low nibble) and a level (bits 4-5). For hues
// 1-12 the chip outputs a square wave at the colour subcarrier that spends half of each period
// at the level's high voltage and half at its low one; the hue sets the wave's phase in steps
// of 30 degrees. Hue 0 is the high voltage alone (grey), hue 13 the low one, hues 14 and 15
// black. The signal is sampled at twelve phases of the subcarrier, demodulated into luma (Y) and
// the two chroma axes (I, Q), and turned into RGB with the NTSC matrix; no gamma is applied.
//
// Emphasis (approximate): each emphasis bit attenuates the signal, by the chip's factor, during
// the half period in phase with one hue (red: hue 12, green: hue 4, blue: hue 8), which darkens
// the other two primaries as a television shows it.
#include "famicom/full_palette.h"

namespace {

// Voltages of the chip's output for levels 0-3, low and high halves of the wave, and the black
// and white references they are scaled between.
constexpr double kLow[4] = {0.350, 0.518, 0.962, 1.550};
constexpr double kHigh[4] = {1.094, 1.506, 1.962, 1.962};
constexpr double kBlack = 0.518;
constexpr double kWhite = 1.962;
constexpr double kEmphasisFactor = 0.746;
constexpr int32_t kGreyHue = 0;
constexpr int32_t kLowHue = 13;
constexpr int32_t kFirstBlackHue = 14;
constexpr int32_t kEmphasisHues[3] = {12, 4, 8};  // red, green, blue bits of the mask register
// Cosines of 30 x k degrees. The demodulator's reference sits four steps (120 degrees) off the
// phase of hue 0's wave, which puts hue 6 at red, hue 10 at green and hue 2 at blue, as a
// television shows them.
constexpr double kCos30[12] = {1.0, 0.8660254, 0.5, 0.0, -0.5, -0.8660254,
                               -1.0, -0.8660254, -0.5, 0.0, 0.5, 0.8660254};
constexpr int32_t kPhaseOffset = 4;

constexpr bool InPhase(int32_t hue, int32_t phase) { return (hue + phase) % 12 < 6; }

constexpr double Signal(int32_t value, int32_t emphasis, int32_t phase) {
  int32_t hue = value & 15, level = (value >> 4) & 3;
  double volts = kBlack;
  if (hue == kGreyHue)
    volts = kHigh[level];
  else if (hue == kLowHue)
    volts = kLow[level];
  else if (hue < kFirstBlackHue)
    volts = InPhase(hue, phase) ? kHigh[level] : kLow[level];
  if (hue < kFirstBlackHue) {
    for (int32_t bit = 0; bit < 3; ++bit) {
      if ((emphasis >> bit & 1) != 0 && InPhase(kEmphasisHues[bit], phase))
        volts *= kEmphasisFactor;
    }
  }
  return (volts - kBlack) / (kWhite - kBlack);
}

constexpr uint8_t Byte(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 255;
  return static_cast<uint8_t>(x * 255 + 0.5);
}

consteval FcFullPalette Build() {
  FcFullPalette palette{};
  for (int32_t index = 0; index < kFcFullColours; ++index) {
    double y = 0, i = 0, q = 0;
    for (int32_t phase = 0; phase < 12; ++phase) {
      double s = Signal(index & 63, index >> 6, phase);
      int32_t angle = phase + kPhaseOffset;
      y += s;
      i += s * kCos30[angle % 12];
      q += s * kCos30[(angle + 9) % 12];  // sin(a) = cos(a - 90 degrees)
    }
    y /= 12;
    i /= 6;
    q /= 6;
    palette.rgb[index][0] = Byte(y + 0.956 * i + 0.621 * q);
    palette.rgb[index][1] = Byte(y - 0.272 * i - 0.647 * q);
    palette.rgb[index][2] = Byte(y - 1.106 * i + 1.703 * q);
  }
  return palette;
}

constexpr FcFullPalette kPalette = Build();

}  // namespace

const FcFullPalette& FcFullPaletteTable() { return kPalette; }
