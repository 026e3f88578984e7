// The end-of-frame hook: the one place where a running console meets the plug-in. It keeps the
// 8-bit frame buffer at the console's screen size, lets the console's renderer draw into it,
// counts frames, stops the run, and feeds the console's pad.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "driver/surface.h"

// A frame buffer's memory, allocated by calloc (so cleared to index 0, black) and freed by free:
// a failed allocation is a null buffer, never an exception.
struct FrameFree {
  void operator()(uint8_t* pixels) const { std::free(pixels); }
};
using FramePixels = std::unique_ptr<uint8_t[], FrameFree>;

extern uint8_t* FrameBuffer;  // FrameWidth x FrameHeight palette indices, bottom line first
extern int32_t FrameWidth;    // always a multiple of 4
extern int32_t FrameHeight;
extern int32_t FrameCounter;  // frames completed since the plug-in call began

// The run is stopped once FrameCounter passes this (100 for the plug-in, which never changes it).
extern int32_t FrameLimit;
// FrameCounter value from which the first pad holds its first button (30 for the plug-in).
extern int32_t FramePressFrom;

// The size a run's frame buffer starts at, before the console's first frame sets its own.
constexpr int32_t kFrameInitialWidth = 320;
constexpr int32_t kFrameInitialHeight = 240;
constexpr int32_t kFrameDefaultLimit = 100;
constexpr int32_t kFrameDefaultPressFrom = 30;
constexpr uint32_t kFramePaletteBase = 10;  // first colour-cube entry of the plug-in palette

// Called by each console's run loop once per emulated frame with its current screen size.
int32_t FrameHook(int32_t width, int32_t height);

void FrameBufferResize(int32_t width, int32_t height);
void FrameRenderStep();
void FramePadStep();
// Releases the frame buffer; the next resize allocates anew.
void FrameBufferFree();
