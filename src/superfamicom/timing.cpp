// Line counter and vertical blank. There is no horizontal timing, no timer IRQ, no multiplier
// or divider: those registers are plain stored bytes.
#include "superfamicom/timing.h"

#include "driver/emu.h"
#include "driver/frame.h"
#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/full_render.h"
#include "superfamicom/render.h"

SfcTimingState SfcTiming;

namespace {

// Past any line, so that nothing more is drawn in the frame after the picture was taken.
constexpr int32_t kSfcNothingLeftToDraw = 500;

uint8_t& SfcReg(uint32_t address) { return SfcMemory.SfcIoRegs[SfcIoIndex(address)]; }

}  // namespace

int32_t SfcLineAdvance() {
  if (EmuFullPicture) SfcFullLineEnd(SfcTiming.SfcLineCounter);
  ++SfcTiming.SfcLineCounter;
  SfcTiming.SfcRenderLastLine = SfcTiming.SfcLineCounter;
  if (SfcTiming.SfcLineCounter > kSfcLastLine) {
    SfcTiming.SfcLineCounter = 0;
    SfcTiming.SfcRenderFirstLine = 0;
    SfcReg(kSfcRegVblankFlag) &= static_cast<uint8_t>(~kSfcFlagBit7);
  }
  return 0;
}

int32_t SfcVblankCheck() {
  if (SfcTiming.SfcLineCounter != kSfcVblankLine) return 0;
  SfcRenderLines();
  SfcTiming.SfcRenderFirstLine = kSfcNothingLeftToDraw;
  FrameHook(kSfcScreenWidth, kSfcScreenHeight);
  SfcReg(kSfcRegNmiFlag) |= kSfcFlagBit7;
  SfcReg(kSfcRegVblankFlag) |= kSfcFlagBit7;
  return (SfcReg(kSfcRegNmiEnable) & kSfcFlagBit7) != 0 ? -1 : 0;
}

uint8_t SfcReadNmiFlag() {
  uint8_t value = SfcReg(kSfcRegNmiFlag);
  SfcReg(kSfcRegNmiFlag) = static_cast<uint8_t>(value & ~kSfcFlagBit7);
  return value;
}
