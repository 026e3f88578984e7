// Frame hook, frame buffer and the per-frame render and pad steps.
#include "driver/frame.h"

#include <cstdlib>

#include "driver/emu.h"

uint8_t* FrameBuffer = nullptr;
int32_t FrameWidth = 320;
int32_t FrameHeight = 240;
int32_t FrameCounter = 0;
int32_t FrameLimit = kFrameDefaultLimit;
int32_t FramePressFrom = kFrameDefaultPressFrom;

namespace {

// A new buffer is cleared to palette index 0 (black): a run in which nothing draws (a sound
// log) must not hand leftover heap memory to the host.
void AllocateFrameBuffer() {
  if (FrameWidth <= 0 || FrameHeight <= 0) return;
  FrameBuffer = static_cast<uint8_t*>(
      std::calloc(static_cast<std::size_t>(FrameWidth), static_cast<std::size_t>(FrameHeight)));
}

}  // namespace

void FrameBufferFree() {
  std::free(FrameBuffer);
  FrameBuffer = nullptr;
}

void FrameBufferResize(int32_t width, int32_t height) {
  if (width == FrameWidth && height == FrameHeight) {
    if (FrameBuffer == nullptr) AllocateFrameBuffer();
    return;
  }
  FrameWidth = ((width + 3) / 4) * 4;
  FrameHeight = height;
  FrameBufferFree();
  AllocateFrameBuffer();
}

void FrameRenderStep() {
  // Without a buffer (its allocation failed) nothing is drawn; the frame limit ends the run.
  if (FrameBuffer != nullptr) {
    SurfaceDesc surface{};
    surface.pixels = FrameBuffer;
    surface.width = FrameWidth;
    surface.height = FrameHeight;
    surface.pitch = FrameWidth;
    surface.bitsPerPixel = 8;
    surface.paletteBase = kFramePaletteBase;
    surface.flags = kSurfaceBottomUp;
    if (EmuRender(&surface) == 0) EmuRequestStop();
  }
  ++FrameCounter;
  if (FrameCounter > FrameLimit) EmuRequestStop();
}

void FramePadStep() {
  PadState pads{};
  if (FrameCounter >= FramePressFrom) pads.buttons[0] = kPadFirstButton;
  EmuUpdatePad(&pads);
}

int32_t FrameHook(int32_t width, int32_t height) {
  FrameBufferResize(width, height);
  FrameRenderStep();
  FramePadStep();
  return 0;
}
