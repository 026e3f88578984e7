// PC-Engine renderer: for now only the skip counter.
#include "pce/render.h"

#include "driver/emu.h"

PceRenderState PceRenderer;

int32_t PceRender(SurfaceDesc*) {
  if (PceRenderer.RenderSkipCounter < FrameSkip) {
    ++PceRenderer.RenderSkipCounter;
    return -1;
  }
  PceRenderer.RenderSkipCounter = 0;
  return 0;
}
