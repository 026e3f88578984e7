// A loaded PC-Engine with its video chips reachable: register writes through the ports, line
// steps, and frames drawn on every frame (frame skip 0).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "driver/emu.h"
#include "fixtures/test_run.h"
#include "pce/console.h"
#include "pce/render.h"
#include "pce/vce.h"
#include "pce/video.h"
#include "pce_card.h"

class PceVideoTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m.LoadProgram({0x4C, 0x00, 0xE0}), 0);
    run_.emplace(kConsolePce, *m, 0);
    m->renderer.RenderSkipCounter = 0;
    m->vdc.LineCounter = 0;
    m->vdc.lineToggle = false;
    m->vdc.NextLineToRender = kPceRenderClosed;
    m->vdc.CurrentLine = 0;
  }
  void TearDown() override { run_.reset(); }

  void WriteReg(int reg, uint16_t value) {
    PceVdcWrite(*m, 0, static_cast<uint8_t>(reg));
    PceVdcWrite(*m, 2, static_cast<uint8_t>(value));
    PceVdcWrite(*m, 3, static_cast<uint8_t>(value >> 8));
  }
  // One whole line step (two slice ends); true when it requested the video interrupt.
  bool StepLine() {
    bool irq = PceLineStep(*m);
    return PceLineStep(*m) || irq;
  }
  void RunToLine(int line) {
    while (m->vdc.LineCounter != line) StepLine();
  }
  void SetColour(int index, uint16_t colour) { m->vce.ColourTable[index] = colour; }

  PceTestMachine m;

 private:
  std::optional<TestRun> run_;  // the frame hook at line 320 draws through the console's row
};
