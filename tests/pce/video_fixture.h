// A loaded PC-Engine with its video chips reachable: register writes through the ports, line
// steps, and frames drawn on every frame (frame skip 0).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "driver/emu.h"
#include "driver/frame.h"
#include "pce/console.h"
#include "pce/render.h"
#include "pce/vce.h"
#include "pce/video.h"
#include "pce_card.h"

class PceVideoTest : public testing::Test {
 protected:
  void SetUp() override {
    savedSkip_ = FrameSkip;
    FrameSkip = 0;
    ASSERT_EQ(PceLoadProgram({0x4C, 0x00, 0xE0}), 0);
    ConsoleType = kConsolePce;
    PceRenderer.RenderSkipCounter = 0;
    PceVdc.LineCounter = 0;
    PceVdc.lineToggle = false;
    PceVdc.NextLineToRender = kPceRenderClosed;
    PceVdc.CurrentLine = 0;
  }
  void TearDown() override {
    PceUnload();
    FrameBufferFree();
    FrameSkip = savedSkip_;
  }

  static void WriteReg(int reg, uint16_t value) {
    PceVdcWrite(0, static_cast<uint8_t>(reg));
    PceVdcWrite(2, static_cast<uint8_t>(value));
    PceVdcWrite(3, static_cast<uint8_t>(value >> 8));
  }
  // One whole line step (two slice ends); true when it requested the video interrupt.
  static bool StepLine() {
    bool irq = PceLineStep();
    return PceLineStep() || irq;
  }
  static void RunToLine(int line) {
    while (PceVdc.LineCounter != line) StepLine();
  }
  static void SetColour(int index, uint16_t colour) { PceVce.ColourTable[index] = colour; }

 private:
  int32_t savedSkip_ = 0;
};
