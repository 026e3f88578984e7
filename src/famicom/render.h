// The FAMICOM renderer: catch-up drawing of background and sprites into a buffer of palette
// codes during the frame that will be shown, and the conversion of that buffer into the
// surface at the frame hook.
#pragma once

#include <cstdint>

#include "driver/surface.h"

// 240 lines of 288 codes; pixel x of line y is at y x 288 + 16 + x. The 16 codes on each side
// take the fine horizontal scroll and sprites reaching past x = 255.
constexpr int32_t kFcLinePitch = 288;
constexpr int32_t kFcLineMargin = 16;

struct FcRenderState {
  uint8_t* lineBuffer = nullptr;  // allocated by the video chip's init, freed at unload
  int32_t frameCount = 0;         // frames since the last drawn one
};

struct FcMachine;

// Code bits: 7-6 background palette, 5-4 background colour, 3-2 sprite palette, 1-0 sprite
// colour (0 in a colour field means nothing is there).
constexpr uint8_t kFcCodeBackground = 0x30;
constexpr uint8_t kFcCodeSprite = 0x03;

int32_t FcLineBufferAllocate(FcRenderState& renderer);
void FcLineBufferFree(FcRenderState& renderer);

void FcDrawBackground(FcMachine& m, int32_t first, int32_t last);
void FcDrawSprites(FcMachine& m, int32_t first, int32_t last);
int32_t FcRender(FcMachine& m, SurfaceDesc* surface);
