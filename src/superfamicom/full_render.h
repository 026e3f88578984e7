// The full picture of the kivo tool: each visible line drawn from the hardware-like register
// file (full_ppu.h) when the emulation finishes it, in 24-bit colour. The plug-in's picture
// (render.h) is not touched, and nothing here runs unless the full picture is wanted.
#pragma once

#include <cstdint>
#include <memory>

struct SfcMachine;

constexpr int32_t kSfcFullWidth = 256;
constexpr int32_t kSfcFullLines = 239;  // with the overscan bit set; 224 without it
constexpr int32_t kSfcFullShortLines = 224;

struct SfcFullRenderState {
  // Red, green, blue; top line first. Allocated by SfcFullAlloc (full_ppu.h).
  std::unique_ptr<uint8_t[][kSfcFullWidth][3]> frame;
  int32_t height = kSfcFullShortLines;
  bool drawn = false;  // the frame the plug-in shows was drawn here too
};

// Called at every slice end with the line that has just ended.
void SfcFullLineEnd(SfcMachine& m, int32_t line);
// Draws screen line 1..239 (the console shows no picture on line 0) into frame row line - 1.
void SfcFullDrawLine(SfcMachine& m, int32_t line);
// Five bits to eight by repeating the top three, so that 0 stays 0 and 31 becomes 255.
inline uint8_t SfcFullExpand(uint32_t component) {
  return static_cast<uint8_t>(component << 3 | component >> 2);
}
