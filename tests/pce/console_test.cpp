// Every load starts from the machine a fresh process holds, whatever ran before; only the
// host's options outlast it.
#include <gtest/gtest.h>

#include "driver/emu.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce/pad.h"
#include "pce/render.h"
#include "pce/sound.h"
#include "pce/timer.h"
#include "pce/vce.h"
#include "pce/video.h"
#include "pce_card.h"

namespace {

constexpr int32_t kOptionClock = 4;
constexpr int32_t kOptionChannel1 = 7;

class PceMachine : public testing::Test {
 protected:
  void TearDown() override {
    PceUnload();
    EmuSetOption(kOptionClock, 7373);  // back to 192 cycles
    EmuSetOption(kOptionChannel1, 1);
  }
};

TEST_F(PceMachine, ALoadStartsFreshAndKeepsTheOptions) {
  ASSERT_EQ(PceLoadProgram({0x80, 0xFE}), 0);
  // What a previous card and its run can leave behind, device by device.
  PceVce.ColourTable[0] = 0x1FF;
  PceVce.ColourAddress = 0x12;
  PceVce.VceControl = 5;
  PceVdc.VramIncrement = 32;
  PceVdc.lineToggle = true;
  PceVdc.CurrentLine = 319;
  PceVdc.NextLineToRender = kPceRenderClosed;
  PceRenderer.RenderSkipCounter = 7;
  PceRenderer.SpriteLineCount[5] = 3;
  PcePad.PadByte = 0xFE;
  PcePad.PadSelect = 1;
  PcePsg.PsgDirect[2][9] = 4;
  PceTimer.TimerPhase = 100;
  PceCpu.freeRun = 9;
  EmuSetOption(kOptionClock, 3840);  // 100 cycles a slice
  EmuSetOption(kOptionChannel1, 9);

  ASSERT_EQ(PceLoadProgram({0x80, 0xFE}), 0);
  EXPECT_EQ(PceVce.ColourTable[0], 0);
  EXPECT_EQ(PceVce.ColourAddress, 0);
  EXPECT_EQ(PceVce.VceControl, 0);
  EXPECT_EQ(PceVdc.VramIncrement, 1);
  EXPECT_FALSE(PceVdc.lineToggle);
  EXPECT_EQ(PceVdc.CurrentLine, 0);
  EXPECT_EQ(PceVdc.NextLineToRender, 0);
  EXPECT_EQ(PceRenderer.RenderSkipCounter, 0);
  EXPECT_EQ(PceRenderer.SpriteLineCount[5], 0);
  EXPECT_EQ(PcePad.PadByte, 0xFF);
  EXPECT_EQ(PcePad.PadSelect, 0u);
  EXPECT_EQ(PcePsg.PsgDirect[2][9], 0);
  EXPECT_EQ(PceTimer.TimerPhase, 0);
  EXPECT_EQ(PceCpu.freeRun, 0);
  EXPECT_EQ(PceOptions.SliceCycles, 100);
  EXPECT_EQ(PceOptions.channelOption[1], 9u);
}

}  // namespace
