// The full picture's pixel pipeline, one dot at a time: the background's tile fetches into
// 16-bit shifters read at fine X, the coarse X/Y steps and the reloads of v from t, sprite
// evaluation (eight a line, with the hardware's overflow scan), sprite-0 hit, priority, the
// left-column clipping, and the palette looked up as each pixel is drawn (greyscale and emphasis
// included; with rendering off, the backdrop comes from the palette entry v points at).
#pragma once

#include <cstdint>

struct FcMachine;

// One dot of a line that fetches (0-239 and the pre-render line) while rendering is on.
void FcFullFetchDot(FcMachine& m, int32_t line, int32_t dot);
// Draws pixel x (0..255) of a visible line into the screen.
void FcFullDrawPixel(FcMachine& m, int32_t line, int32_t x);
