// Frame hook, frame buffer and the per-frame render and pad steps.
#include "driver/frame.h"

#include "driver/consoles.h"
#include "driver/session.h"

namespace {

// A zero or negative side leaves the buffer as it is, which is null in both places
// FrameBufferResize calls this from.
void Allocate(FrameState& frame) {
  if (frame.width <= 0 || frame.height <= 0) return;
  frame.buffer.reset(static_cast<uint8_t*>(
      std::calloc(static_cast<std::size_t>(frame.width), static_cast<std::size_t>(frame.height))));
}

void RenderStep(EmuMachine& machine, EmuSession& session) {
  FrameState& frame = session.frame;
  // Without a buffer (its allocation failed) nothing is drawn; the frame limit ends the run.
  if (frame.buffer != nullptr && session.console->render != nullptr) {
    SurfaceDesc surface{};
    surface.pixels = frame.buffer.get();
    surface.width = frame.width;
    surface.height = frame.height;
    surface.pitch = frame.width;
    surface.bitsPerPixel = 8;
    surface.paletteBase = kFramePaletteBase;
    surface.flags = kSurfaceBottomUp;
    // A renderer that returns 0 ends the run, but this frame is still counted below.
    if (session.console->render(machine, &surface) == 0) EmuRequestStop(machine);
  }
  ++frame.counter;
  // The counter already includes this frame, so a limit of 100 asks for the stop in the 101st
  // call.
  if (frame.counter > session.plan.frameLimit) EmuRequestStop(machine);
}

void PadStep(EmuMachine& machine, EmuSession& session) {
  PadState pads{};
  // RenderStep has already counted the frame, so with pressFrom 30 the 30th call is the first to
  // hand over a held button.
  if (session.frame.counter >= session.plan.pressFrom) pads.buttons[0] = kPadFirstButton;
  if (session.console->updatePad != nullptr) session.console->updatePad(machine, &pads);
}

}  // namespace

void FrameBufferResize(FrameState& frame, int32_t width, int32_t height) {
  if (width == frame.width && height == frame.height) {
    // A run starts at 320 x 240 with no buffer, so a console of exactly that size gets its memory
    // here.
    if (frame.buffer == nullptr) Allocate(frame);
    return;
  }
  // Rounds up: 257 gives 260 / 4 = 65, times 4 = 260.
  frame.width = ((width + 3) / 4) * 4;
  frame.height = height;
  frame.buffer.reset();
  Allocate(frame);
}

int32_t FrameHook(EmuMachine& machine, int32_t width, int32_t height) {
  EmuSession* session = machine.session;
  if (session == nullptr) {
    EmuRequestStop(machine);
    return 0;
  }
  FrameBufferResize(session->frame, width, height);
  RenderStep(machine, *session);
  PadStep(machine, *session);
  return 0;
}
