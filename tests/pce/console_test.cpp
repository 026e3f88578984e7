// Every load through the console's row starts from the machine a fresh process holds, whatever
// ran before; only the host's options outlast it.
#include <gtest/gtest.h>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "fixtures/temp_file.h"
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

class PceFreshLoad : public testing::Test {
 protected:
  // Loads PceProgramCard(program) as the driver does; the row's machine.
  static PceMachine* LoadThroughTheRow(const std::vector<uint8_t>& program) {
    std::string path = TestWriteFile("program.pce", PceProgramCard(program));
    LogCapture log;
    if (PceConsoleOps.load(path.c_str()) != 0) return nullptr;
    return PceLoadedMachine();
  }
  void TearDown() override {
    PceConsoleOps.unload();
    EmuSetOption(kOptionClock, 7373);  // back to 192 cycles
    EmuSetOption(kOptionChannel1, 1);
  }
};

TEST_F(PceFreshLoad, ALoadStartsFreshAndKeepsTheOptions) {
  PceMachine* m = LoadThroughTheRow({0x80, 0xFE});
  ASSERT_NE(m, nullptr);
  // What a previous card and its run can leave behind, device by device.
  m->vce.ColourTable[0] = 0x1FF;
  m->vce.ColourAddress = 0x12;
  m->vce.VceControl = 5;
  m->vdc.VramIncrement = 32;
  m->vdc.lineToggle = true;
  m->vdc.CurrentLine = 319;
  m->vdc.NextLineToRender = kPceRenderClosed;
  m->renderer.RenderSkipCounter = 7;
  m->renderer.SpriteLineCount[5] = 3;
  m->pad.PadByte = 0xFE;
  m->pad.PadSelect = 1;
  m->sound.PsgDirect[2][9] = 4;
  m->timer.TimerPhase = 100;
  m->cpu.freeRun = 9;
  EmuSetOption(kOptionClock, 3840);  // 100 cycles a slice
  EmuSetOption(kOptionChannel1, 9);

  m = LoadThroughTheRow({0x80, 0xFE});
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->vce.ColourTable[0], 0);
  EXPECT_EQ(m->vce.ColourAddress, 0);
  EXPECT_EQ(m->vce.VceControl, 0);
  EXPECT_EQ(m->vdc.VramIncrement, 1);
  EXPECT_FALSE(m->vdc.lineToggle);
  EXPECT_EQ(m->vdc.CurrentLine, 0);
  EXPECT_EQ(m->vdc.NextLineToRender, 0);
  EXPECT_EQ(m->renderer.RenderSkipCounter, 0);
  EXPECT_EQ(m->renderer.SpriteLineCount[5], 0);
  EXPECT_EQ(m->pad.PadByte, 0xFF);
  EXPECT_EQ(m->pad.PadSelect, 0u);
  EXPECT_EQ(m->sound.PsgDirect[2][9], 0);
  EXPECT_EQ(m->timer.TimerPhase, 0);
  EXPECT_EQ(m->cpu.freeRun, 0);
  EXPECT_EQ(PceOptions.SliceCycles, 100);
  EXPECT_EQ(PceOptions.channelOption[1], 9u);
}

}  // namespace
