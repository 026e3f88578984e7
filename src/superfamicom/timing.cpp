// Line counter and vertical blank. There is no horizontal timing. While the full picture is
// wanted, each line's start also runs HDMA (hdma.cpp) and the H/V IRQ timer (timer.cpp);
// otherwise their registers are plain stored bytes and no IRQ is ever requested.
#include "superfamicom/timing.h"

#include "driver/emu.h"
#include "driver/frame.h"
#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/full_render.h"
#include "superfamicom/hdma.h"
#include "superfamicom/render.h"
#include "superfamicom/timer.h"

SfcTimingState SfcTiming;

namespace {

// Past any line, so that nothing more is drawn in the frame after the picture was taken.
constexpr int32_t kSfcNothingLeftToDraw = 500;

}  // namespace

int32_t SfcLineAdvance() {
  if (EmuFullPicture) SfcFullLineEnd(SfcTiming.SfcLineCounter);
  ++SfcTiming.SfcLineCounter;
  SfcTiming.SfcRenderLastLine = SfcTiming.SfcLineCounter;
  if (SfcTiming.SfcLineCounter > kSfcLastLine) {
    SfcTiming.SfcLineCounter = 0;
    SfcTiming.SfcRenderFirstLine = 0;
    SfcIoReg(kSfcRegVblankFlag) &= static_cast<uint8_t>(~kSfcFlagBit7);
  }
  if (!EmuFullPicture) return 0;
  SfcHdmaLineStart(SfcTiming.SfcLineCounter);
  return SfcTimerLineStart(SfcTiming.SfcLineCounter);
}

int32_t SfcVblankCheck() {
  if (SfcTiming.SfcLineCounter != kSfcVblankLine) return 0;
  SfcRenderLines();
  SfcTiming.SfcRenderFirstLine = kSfcNothingLeftToDraw;
  FrameHook(kSfcScreenWidth, kSfcScreenHeight);
  SfcIoReg(kSfcRegNmiFlag) |= kSfcFlagBit7;
  SfcIoReg(kSfcRegVblankFlag) |= kSfcFlagBit7;
  return (SfcIoReg(kSfcRegNmiEnable) & kSfcFlagBit7) != 0 ? -1 : 0;
}

uint8_t SfcReadNmiFlag() {
  uint8_t value = SfcIoReg(kSfcRegNmiFlag);
  SfcIoReg(kSfcRegNmiFlag) = static_cast<uint8_t>(value & ~kSfcFlagBit7);
  return value;
}
