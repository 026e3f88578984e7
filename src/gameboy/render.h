// The GAMEBOY renderer: background, window and object line renderers in a monochrome and a
// colour form, drawing into the LCD's line buffer, and the Render operation that turns the
// buffer into the caller's surface on the frame it hands out.
#pragma once

#include <cstdint>

#include "driver/surface.h"

struct GbRendererState {
  int32_t GbSkipCounter;  // frames counted since the last drawing
};

extern GbRendererState GbRenderer;

// Draws screen lines first..last (0 <= first <= last <= 143) with the current registers.
void GbDrawLines(int32_t first, int32_t last);

void GbDrawBackground(int32_t first, int32_t last);
void GbDrawWindow(int32_t first, int32_t last);
void GbDrawObjects(int32_t first, int32_t last);
void GbDrawBackgroundColour(int32_t first, int32_t last);
void GbDrawWindowColour(int32_t first, int32_t last);
void GbDrawObjectsColour(int32_t first, int32_t last);

int32_t GbRender(SurfaceDesc* surface);
