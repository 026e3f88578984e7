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
#include "superfamicom/machine.h"
#include "superfamicom/render.h"
#include "superfamicom/timer.h"

namespace {

// Past any line, so that nothing more is drawn in the frame after the picture was taken.
constexpr int32_t kSfcNothingLeftToDraw = 500;

}  // namespace

int32_t SfcLineAdvance(SfcMachine& m) {
  if (m.fullPicture) SfcFullLineEnd(m, m.timing.lineCounter);
  ++m.timing.lineCounter;
  m.timing.renderLastLine = m.timing.lineCounter;
  if (m.timing.lineCounter > kSfcLastLine) {
    m.timing.lineCounter = 0;
    m.timing.renderFirstLine = 0;
    SfcIoReg(m.memory, kSfcRegVblankFlag) &= static_cast<uint8_t>(~kSfcFlagBit7);
  }
  if (!m.fullPicture) return 0;
  SfcHdmaLineStart(m, m.timing.lineCounter);
  return SfcTimerLineStart(m, m.timing.lineCounter);
}

int32_t SfcVblankCheck(SfcMachine& m) {
  if (m.timing.lineCounter != kSfcVblankLine) return 0;
  SfcRenderLines(m);
  m.timing.renderFirstLine = kSfcNothingLeftToDraw;
  FrameHook(m, kSfcScreenWidth, kSfcScreenHeight);
  SfcIoReg(m.memory, kSfcRegNmiFlag) |= kSfcFlagBit7;
  SfcIoReg(m.memory, kSfcRegVblankFlag) |= kSfcFlagBit7;
  return (SfcIoReg(m.memory, kSfcRegNmiEnable) & kSfcFlagBit7) != 0 ? -1 : 0;
}

uint8_t SfcReadNmiFlag(SfcMachine& m) {
  uint8_t value = SfcIoReg(m.memory, kSfcRegNmiFlag);
  SfcIoReg(m.memory, kSfcRegNmiFlag) = static_cast<uint8_t>(value & ~kSfcFlagBit7);
  return value;
}
