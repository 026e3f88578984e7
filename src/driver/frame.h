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

// The size a run's frame buffer starts at, before the console's first frame sets its own.
constexpr int32_t kFrameInitialWidth = 320;
constexpr int32_t kFrameInitialHeight = 240;
constexpr int32_t kFrameDefaultLimit = 100;
constexpr int32_t kFrameDefaultPressFrom = 30;
constexpr uint32_t kFramePaletteBase = 10;  // first colour-cube entry of the plug-in palette

struct EmuMachine;

// A run's frame buffer: palette indices, bottom line first.
struct FrameState {
  FramePixels buffer;
  int32_t width = kFrameInitialWidth;  // always a multiple of 4
  int32_t height = kFrameInitialHeight;
  int32_t counter = 0;  // frames completed since the run began
};

// Called by each console's run loop once per emulated frame with its current screen size: sizes
// the buffer, lets the renderer draw, counts the frame, stops the run once the counter passes
// the run's frame limit, and feeds the pad (the first button held from the run's press frame).
int32_t FrameHook(EmuMachine& machine, int32_t width, int32_t height);

// Keeps the buffer at `width` (rounded up to a multiple of 4) x `height`; a new buffer is
// cleared to index 0 (black). A failed allocation leaves no buffer.
void FrameBufferResize(FrameState& frame, int32_t width, int32_t height);
