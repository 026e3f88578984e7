// Every run's load builds the machine a fresh process holds, whatever ran or still runs
// before it; only the host's options carry over, through the run description.
#include <gtest/gtest.h>

#include "driver/emu.h"
#include "driver/session.h"
#include "fixtures/temp_file.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce/machine.h"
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

// PceProgramCard(program) loaded as a run loads it, with the options set so far.
class DriverLoad {
 public:
  explicit DriverLoad(const std::vector<uint8_t>& program) {
    plan_.path = TestWriteFile("program.pce", PceProgramCard(program));
    plan_.options = EmuOptionsNow();
    LogCapture log;
    loaded_ = EmuLoad(session_) == 0;
  }
  ~DriverLoad() { EmuUnload(session_); }
  DriverLoad(const DriverLoad&) = delete;
  DriverLoad& operator=(const DriverLoad&) = delete;

  // The session's machine, or null when the load failed.
  PceMachine* machine() { return loaded_ ? static_cast<PceMachine*>(session_.machine) : nullptr; }

 private:
  EmuRunPlan plan_;
  EmuSession session_{plan_};
  bool loaded_ = false;
};

class PceFreshLoad : public testing::Test {
 protected:
  void TearDown() override {
    EmuSetOption(kOptionClock, 7373);  // back to 192 cycles
    EmuSetOption(kOptionChannel1, 1);
  }
};

TEST_F(PceFreshLoad, ALoadStartsFreshAndKeepsTheOptions) {
  DriverLoad first({0x80, 0xFE});
  PceMachine* m = first.machine();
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

  DriverLoad second({0x80, 0xFE});
  m = second.machine();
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
  EXPECT_EQ(m->options.SliceCycles, 100);
  EXPECT_EQ(m->options.channelOption[1], 9u);
}

}  // namespace
