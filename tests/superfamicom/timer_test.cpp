// The H/V IRQ timer and HVBJOY's H-blank flag in the full picture's mode: where V, H and H+V
// timers fire on the whole machine, the level-triggered IRQ, TIMEUP cleared by its read and by
// switching the timers off, and none of it while the full picture is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/emu.h"
#include "superfamicom/bus.h"
#include "superfamicom/console.h"
#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/full_render.h"
#include "superfamicom/machine_fixture.h"
#include "superfamicom/timer.h"

namespace {

constexpr uint32_t kIrqOffset = 0x7800;  // ROM offset of the IRQ handler at 00:F800

// CLC; XCE; the set-up; HTIME, VTIME and NMITIMEN from the arguments; CLI; loop: BRA loop
std::vector<uint8_t> ArmTimer(uint16_t h, uint16_t v, uint8_t control,
                              const std::vector<uint8_t>& setUp = {}) {
  auto store = [](uint8_t value, uint8_t reg) {
    return std::vector<uint8_t>{0xA9, value, 0x8D, reg, 0x42};
  };
  std::vector<uint8_t> program = {0x18, 0xFB};
  for (uint8_t byte : setUp) program.push_back(byte);
  for (const auto& part :
       {store(static_cast<uint8_t>(h), 0x07), store(static_cast<uint8_t>(h >> 8), 0x08),
        store(static_cast<uint8_t>(v), 0x09), store(static_cast<uint8_t>(v >> 8), 0x0A),
        store(control, 0x00)}) {
    program.insert(program.end(), part.begin(), part.end());
  }
  program.insert(program.end(), {0x58, 0x80, 0xFE});
  return program;
}

// INC $20 (entries); LDA $213F (the counters' byte flip-flops back to the low byte);
// LDA $2137; LDA $213D; STA $21 (the line, low byte); then, when it acknowledges,
// LDA $4211; RTI.
std::vector<uint8_t> IrqHandler(bool acknowledge) {
  std::vector<uint8_t> handler = {0xE6, 0x20, 0xAD, 0x3F, 0x21, 0xAD, 0x37,
                                  0x21, 0xAD, 0x3D, 0x21, 0x85, 0x21};
  std::vector<uint8_t> ack = {0xAD, 0x11, 0x42};
  if (acknowledge) handler.insert(handler.end(), ack.begin(), ack.end());
  handler.push_back(0x40);
  return handler;
}

class SfcTimerTest : public SfcMachineTest {
 protected:
  void SetUp() override { m.fullPicture = true; }  // kept by each Load
  // Runs the first frame (up to line 256) of a program that arms the timer.
  void RunArmed(uint16_t h, uint16_t v, uint8_t control, bool acknowledge = true) {
    RunWithHandler(ArmTimer(h, v, control), IrqHandler(acknowledge));
  }
  void RunWithHandler(const std::vector<uint8_t>& program, const std::vector<uint8_t>& handler) {
    std::vector<uint8_t> image = SfcTestImage(program);
    std::copy(handler.begin(), handler.end(), image.begin() + kIrqOffset);
    Load(image);
    ASSERT_EQ(loadResult_, 0);
    RunFrames(0);
  }
  int Entries() { return SfcRead8(m, 0x000020); }
  int LastLine() { return SfcRead8(m, 0x000021); }
};

struct FiringCase {
  const char* name;
  uint16_t h;
  uint16_t v;
  uint8_t control;
  int entries;  // handlers run in lines 0-255
  int lastLine;
};

class SfcTimerFiringTest : public SfcTimerTest, public ::testing::WithParamInterface<FiringCase> {};

TEST_P(SfcTimerFiringTest, FiresOnItsLine) {
  const FiringCase& c = GetParam();
  RunArmed(c.h, c.v, c.control);
  EXPECT_EQ(Entries(), c.entries);
  if (c.entries > 0) {
    EXPECT_EQ(LastLine(), c.lastLine);
  }
}

const FiringCase kFiringCases[] = {
    {"VerticalAtItsLine", 0, 100, 0x20, 1, 100},
    {"VerticalLine0NotInTheFirstFrame", 0, 0, 0x20, 0, 0},
    {"VerticalPastTheConsolesLines", 0, 262, 0x20, 0, 0},
    {"HorizontalEveryLine", 0, 0, 0x10, 255, 255},
    {"HorizontalPastTheLine", 340, 0, 0x10, 0, 0},
    {"BothBeforeTheHblank", 273, 100, 0x30, 1, 100},
    {"BothInTheHblankMeanTheNextLine", 274, 100, 0x30, 1, 101},
    {"BothPastTheLine", 340, 100, 0x30, 0, 0},
    {"Neither", 0, 100, 0x00, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Timers, SfcTimerFiringTest, ::testing::ValuesIn(kFiringCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A raster effect: the handler turns the backdrop from red to green, and the full picture
// shows the change from the line the timer fired on (frame row = line - 1), or from the next
// line when the timer's dot lies in the H-blank.
TEST_F(SfcTimerTest, HandlerWritesShowFromTheLineTheyBelongTo) {
  // STZ $2121; LDA #$1F; STA $2122; STZ $2122 (colour 0 red); LDA #$0F; STA $2100; STZ $212C
  const std::vector<uint8_t> redBackdrop = {0x9C, 0x21, 0x21, 0xA9, 0x1F, 0x8D, 0x22,
                                            0x21, 0x9C, 0x22, 0x21, 0xA9, 0x0F, 0x8D,
                                            0x00, 0x21, 0x9C, 0x2C, 0x21};
  // STZ $2121; LDA #$E0; STA $2122; LDA #$03; STA $2122 (colour 0 green); LDA $4211; RTI
  const std::vector<uint8_t> greenBackdrop = {0x9C, 0x21, 0x21, 0xA9, 0xE0, 0x8D, 0x22, 0x21, 0xA9,
                                              0x03, 0x8D, 0x22, 0x21, 0xAD, 0x11, 0x42, 0x40};
  struct {
    uint16_t h;
    uint8_t control;
    int32_t firstGreenRow;
  } const cases[] = {{0, 0x20, 99}, {100, 0x30, 99}, {300, 0x30, 100}};
  for (const auto& c : cases) {
    RunWithHandler(ArmTimer(c.h, 100, c.control, redBackdrop), greenBackdrop);
    ASSERT_TRUE(m.fullRenderer.drawn);
    for (int32_t row : {0, c.firstGreenRow - 1, c.firstGreenRow, 200}) {
      bool green = row >= c.firstGreenRow;
      EXPECT_EQ(m.fullRenderer.frame[row][0][0], green ? 0 : 255) << "h " << c.h << " row " << row;
      EXPECT_EQ(m.fullRenderer.frame[row][0][1], green ? 255 : 0) << "h " << c.h << " row " << row;
    }
    SfcUnload(m);
  }
}

// With I set the IRQ is not entered, but it still ends WAI: the program goes on in its line.
TEST_F(SfcTimerTest, IrqEndsWaiWhileInterruptsAreDisabled) {
  std::vector<uint8_t> program = ArmTimer(0, 100, 0x20);
  program.resize(program.size() - 3);  // no CLI: I stays set from reset
  // WAI; LDA $2137; LDA $213D; STA $22; loop: BRA loop
  const std::vector<uint8_t> rest = {0xCB, 0xAD, 0x37, 0x21, 0xAD, 0x3D,
                                     0x21, 0x85, 0x22, 0x80, 0xFE};
  for (uint8_t byte : rest) program.push_back(byte);
  RunWithHandler(program, IrqHandler(true));
  EXPECT_EQ(Entries(), 0);
  EXPECT_EQ(SfcRead8(m, 0x000022), 100);
}

// A handler that leaves TIMEUP set is entered again at every slice end: lines 100 to 255.
TEST_F(SfcTimerTest, IrqIsLevelTriggeredUntilTimeupIsRead) {
  RunArmed(0, 100, 0x20, false);
  EXPECT_EQ(Entries(), 156);
  EXPECT_EQ(LastLine(), 255);
}

TEST_F(SfcTimerTest, TimeupIsClearedByItsReadAndByTurningTheTimersOff) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  SfcIoWrite(m, 0x4209, 5);
  SfcIoWrite(m, 0x4200, 0x20);
  EXPECT_EQ(SfcTimerLineStart(m, 4), 0);
  EXPECT_NE(SfcTimerLineStart(m, 5), 0);
  EXPECT_NE(SfcTimerLineStart(m, 6), 0);  // still set: the IRQ stays requested
  m.cpu.intPending = kSfcIntIrq;
  EXPECT_EQ(SfcIoRead(m, 0x4211), 0x80);
  EXPECT_EQ(m.cpu.intPending, 0);  // a request not yet taken is withdrawn
  EXPECT_EQ(SfcIoRead(m, 0x4211), 0x00);
  EXPECT_EQ(SfcTimerLineStart(m, 6), 0);

  EXPECT_NE(SfcTimerLineStart(m, 5), 0);
  SfcIoWrite(m, 0x4200, 0x80);  // NMI on, both timers off
  EXPECT_EQ(SfcIoRead(m, 0x4211), 0x00);
}

// HVBJOY's H-blank bit changes with every read, its other bits stay as they are.
TEST_F(SfcTimerTest, HblankFlagAlternates) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  SfcIoWrite(m, 0x4212, 0x81);
  uint8_t first = SfcIoRead(m, 0x4212);
  uint8_t second = SfcIoRead(m, 0x4212);
  EXPECT_EQ(first & 0x81, 0x81);
  EXPECT_EQ(second & 0x81, 0x81);
  EXPECT_EQ((first ^ second) & 0x40, 0x40);
}

// Without the full picture the timer registers are plain bytes: no IRQ, no TIMEUP, and
// HVBJOY reads back what was stored.
TEST_F(SfcTimerTest, NothingHappensWithoutTheFullPicture) {
  m.fullPicture = false;
  RunArmed(0, 100, 0x30);
  EXPECT_EQ(Entries(), 0);
  EXPECT_EQ(SfcIoRead(m, 0x4211), 0x00);
  SfcIoWrite(m, 0x4212, 0x01);
  EXPECT_EQ(SfcIoRead(m, 0x4212), 0x01);
  EXPECT_EQ(SfcIoRead(m, 0x4212), 0x01);
}

}  // namespace
