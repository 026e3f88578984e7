// The full picture's windows: two ranges of columns per line, each turned inside out at will,
// combined per layer to say where that layer is hidden, and where the colour window lies.
#pragma once

#include <cstdint>

#include "superfamicom/full_render.h"

struct SfcMachine;

// The areas a window setting applies to: the four backgrounds, the sprites, the colour window.
constexpr int kSfcFullWindowSprites = 4;
constexpr int kSfcFullWindowColour = 5;

// Marks the columns of the current line that the windows cover for `area`; none when neither
// window is enabled for it.
void SfcFullWindowMask(SfcMachine& m, int area, bool (&covered)[kSfcFullWidth]);
