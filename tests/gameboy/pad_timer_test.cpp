// The pad register, the serial registers, the divider and the timer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gameboy/machine.h"

namespace {

// Works on a bare machine with no cartridge loaded, through reads and writes of its I/O registers.
// The pad and serial tests check what a written value reads back as. The timer tests call
// GbTimerTick and compare the steps of TIMA and DIV with the registers' rates, at 110880 ticks a
// second.
TEST(GbPadTest, P1ReadsTheSelectedGroupWithHeldKeysLow) {
  auto m = std::make_unique<GbMachine>();
  struct Case {
    uint32_t held;
    uint8_t select, read;
  };
  // A select bit written as 0 reads back as 1 and the reverse. Held 0x90 clears bits 0 and 2 of
  // 0x1F, giving 0x1A, so the upper four keys are not in the register's bit order.
  for (const Case& c : {Case{0x01, 0x10, 0x2E}, Case{0x01, 0x20, 0x1F}, Case{0x01, 0x00, 0x0F},
                        Case{0x01, 0x30, 0x3F}, Case{0x90, 0x20, 0x1A}}) {
    PadState pads{{c.held, 0, 0, 0}};
    GbUpdatePad(m->pad, &pads);
    GbIoWrite(*m, 0xFF00, c.select);
    EXPECT_EQ(GbIoRead(*m, 0xFF00), c.read) << "held " << c.held << " select " << int{c.select};
  }
}

TEST(GbPadTest, SerialStartBitReadsBackClear) {
  auto m = std::make_unique<GbMachine>();
  GbIoWrite(*m, 0xFF02, 0x81);
  GbIoWrite(*m, 0xFF01, 0x5A);
  EXPECT_EQ(GbIoRead(*m, 0xFF02), 0x01);
  EXPECT_EQ(GbIoRead(*m, 0xFF01), 0x5A);
}

class GbTimerTest : public testing::Test {
 protected:
  // Cleared accumulators make the first step a full period long, and cleared registers leave the
  // timer stopped until a test writes TAC.
  void SetUp() override {
    std::memset(m.bus.ioRegs, 0, sizeof m.bus.ioRegs);
    m.timer.divCount = m.timer.timaCount = 0;
    m.cpu.speedFactor = 1;
  }
  GbMachine m;
  // Ticks until TIMA moves, for each of `count` steps.
  std::vector<int> Gaps(int count) {
    std::vector<int> gaps;
    uint8_t last = GbIoRead(m, 0xFF05);
    int ticks = 0;
    // Ends only if TIMA moves, so the caller must have started the timer.
    while (static_cast<int>(gaps.size()) < count) {
      GbTimerTick(m);
      ++ticks;
      if (GbIoRead(m, 0xFF05) != last) {
        gaps.push_back(ticks);
        ticks = 0;
        last = GbIoRead(m, 0xFF05);
      }
    }
    return gaps;
  }
};

TEST_F(GbTimerTest, RatesCountInTicks) {
  GbIoWrite(m, 0xFF07, 0x04);  // 4096 per second: once every 27 or 28 ticks
  for (int gap : Gaps(20)) EXPECT_TRUE(gap == 27 || gap == 28) << gap;
  GbIoWrite(m, 0xFF05, 0);
  GbIoWrite(m, 0xFF07, 0x05);  // 262144 per second: 2 or 3 per tick
  for (int i = 0; i < 50; ++i) {
    uint8_t before = GbIoRead(m, 0xFF05);
    GbTimerTick(m);
    // 262144 / 110880 is 2.36 counts a tick.
    int step = static_cast<uint8_t>(GbIoRead(m, 0xFF05) - before);
    EXPECT_TRUE(step == 2 || step == 3) << step;
  }
}

TEST_F(GbTimerTest, OverflowReloadsFromTmaAndRequestsTheInterrupt) {
  GbIoWrite(m, 0xFF06, 0xF0);
  GbIoWrite(m, 0xFF05, 0xFE);
  GbIoWrite(m, 0xFF07, 0x05);
  EXPECT_NE(GbTimerTick(m), 0);
  uint8_t tima = GbIoRead(m, 0xFF05);
  // From 0xFE two counts reach the overflow and land on 0xF0; a third makes 0xF1.
  EXPECT_TRUE(tima == 0xF0 || tima == 0xF1) << int{tima};
}

TEST_F(GbTimerTest, DividerAdvancesAboutEverySevenTicksAndAnyWriteClearsIt) {
  for (int i = 0; i < 68; ++i) GbTimerTick(m);
  EXPECT_EQ(GbIoRead(m, 0xFF04), 10);  // 68 x 16384 / 110880 = 10.05
  GbIoWrite(m, 0xFF04, 0x55);
  EXPECT_EQ(GbIoRead(m, 0xFF04), 0);
}

}  // namespace
