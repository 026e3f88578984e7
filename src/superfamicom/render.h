// The SUPER FAMICOM renderer: background 1 and sprite boxes drawn into the line buffer once per
// shown frame, then converted through the colour memory onto the surface.
#pragma once

#include <cstdint>

#include "driver/surface.h"

struct SfcRenderState {
  int32_t SfcFrameCount = 0;  // SfcRender calls since the last drawing
};

extern SfcRenderState SfcRenderer;

// Draws the pending lines of the frame when the coming SfcRender will show it.
void SfcRenderLines();
void SfcDrawBackground(int32_t first, int32_t last);
void SfcDrawSpriteBoxes(int32_t first, int32_t last);
// The Render operation: -1 while frames are skipped, 0 when drawn.
int32_t SfcRender(SurfaceDesc* surface);
