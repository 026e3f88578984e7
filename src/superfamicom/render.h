// The SUPER FAMICOM renderer: background 1 and sprite boxes drawn into the line buffer once per
// shown frame, then converted through the colour memory onto the surface.
#pragma once

#include <cstdint>

#include "driver/surface.h"

struct SfcMachine;

struct SfcRenderState {
  int32_t frameCount = 0;  // SfcRender calls since the last drawing
};

// Draws the pending lines of the frame when the coming SfcRender will show it.
void SfcRenderLines(SfcMachine& m);
void SfcDrawBackground(SfcMachine& m, int32_t first, int32_t last);
void SfcDrawSpriteBoxes(SfcMachine& m, int32_t first, int32_t last);
// The Render operation: -1 while frames are skipped, 0 when drawn.
int32_t SfcRender(SfcMachine& m, SurfaceDesc* surface);
