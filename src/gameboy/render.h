// The GAMEBOY renderer: background, window and object line renderers in a monochrome and a
// colour form, drawing into the LCD's line buffer, and the Render operation that turns the
// buffer into the caller's surface on the frame it hands out.
#pragma once

#include <cstdint>

#include "driver/surface.h"

struct GbMachine;

struct GbRendererState {
  int32_t skipCounter = 0;  // frames counted since the last drawing
};

// Draws screen lines first..last (0 <= first <= last <= 143) with the current registers.
void GbDrawLines(GbMachine& m, int32_t first, int32_t last);

void GbDrawBackground(GbMachine& m, int32_t first, int32_t last);
void GbDrawWindow(GbMachine& m, int32_t first, int32_t last);
void GbDrawObjects(GbMachine& m, int32_t first, int32_t last);
void GbDrawBackgroundColour(GbMachine& m, int32_t first, int32_t last);
void GbDrawWindowColour(GbMachine& m, int32_t first, int32_t last);
void GbDrawObjectsColour(GbMachine& m, int32_t first, int32_t last);

int32_t GbRender(GbMachine& m, SurfaceDesc* surface);
