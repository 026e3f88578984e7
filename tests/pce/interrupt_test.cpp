// Slice ends: the timer, interrupt priority, the acknowledge rule and the slice budget.
#include <gtest/gtest.h>

#include "driver/emu.h"
#include "pce/bus.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce/interrupt_control.h"
#include "pce/timer.h"
#include "pce_card.h"

namespace {

class SliceEnd : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(PceLoadProgram({0x58, 0xEA, 0xEA}), 0); }  // CLI; NOP; NOP
  void TearDown() override { PceUnload(); }
};

TEST_F(SliceEnd, PendingInterruptWaitsForTheSliceEndAfterCli) {
  PceCpu.IrqPending = kPceIrq1;
  PceCpuSliceEnd();  // I is still set
  EXPECT_EQ(PceCpu.PC, 0xE000);
  PceStepCycles();  // CLI: nothing is taken by the instruction itself
  EXPECT_EQ(PceCpu.PC, 0xE001);
  PceCpuSliceEnd();
  EXPECT_EQ(PceCpu.PC, 0xF100);
  EXPECT_EQ(PceCpu.IrqPending & kPceIrq1, 0);
  EXPECT_TRUE(PceCpu.FlagI);
}

TEST_F(SliceEnd, VideoBeforeTimerAndTheTimerStaysUntilAcknowledged) {
  PceStepCycles();
  PceCpu.IrqPending = kPceIrq1 | kPceIrqTimer;
  PceCpuSliceEnd();
  EXPECT_EQ(PceCpu.PC, 0xF100);
  for (int round = 0; round < 2; ++round) {
    PceCpu.FlagI = 0;
    PceCpuSliceEnd();
    EXPECT_EQ(PceCpu.PC, 0xF200) << "round " << round;
    EXPECT_EQ(PceCpu.IrqPending, kPceIrqTimer);
  }
  PceIoWrite(0x1403, 0x00);  // acknowledge
  EXPECT_EQ(PceCpu.IrqPending, 0);
}

TEST_F(SliceEnd, MaskedSourcesAreNotTaken) {
  PceStepCycles();
  PceIoWrite(0x1402, kPceIrq1 | kPceIrqTimer);
  PceCpu.IrqPending = kPceIrq1 | kPceIrqTimer;
  PceCpuSliceEnd();
  EXPECT_EQ(PceCpu.PC, 0xE001);
  EXPECT_EQ(PceIoRead(0x1402), kPceIrq1 | kPceIrqTimer);
  EXPECT_EQ(PceIoRead(0x1403), kPceIrq1 | kPceIrqTimer);
}

TEST_F(SliceEnd, AcknowledgeLeavesTheVideoRequest) {
  PceCpu.IrqPending = kPceIrq1 | kPceIrqTimer;
  PceIoWrite(0x1403, 0xFF);
  EXPECT_EQ(PceCpu.IrqPending, kPceIrq1);
}

TEST_F(SliceEnd, InterruptPushesPcAndStatusWithBAsItStands) {
  PceStepCycles();
  PceCpu.FlagB = 0;
  PceCpu.FlagD = 1;
  PceCpu.IrqPending = kPceIrq1;
  PceCpuSliceEnd();
  EXPECT_EQ(PceCpu.S, 0xFC);
  uint8_t pushed = PceCpuPull();
  EXPECT_EQ(pushed & 0x38, 0x08);  // D as it was, B clear, bit 5 clear
  EXPECT_FALSE(PceCpu.FlagD);
  EXPECT_EQ(PceCpuPull(), 0x01);
  EXPECT_EQ(PceCpuPull(), 0xE0);
}

TEST_F(SliceEnd, OvershootCarriesIntoTheNextSlice) {
  PceCpu.CycleBudget = -5;
  PceCpuSliceEnd();
  EXPECT_EQ(PceCpu.CycleBudget, kPceDefaultSliceCycles - 5);
}

TEST(PceOptions, ClockOptionSetsTheSliceLength) {
  EmuSetOption(4, 7372);
  EXPECT_EQ(PceOptions.SliceCycles, 191);
  EmuSetOption(4, 7373);  // 7373000 / 38400 = 192.006
  EXPECT_EQ(PceOptions.SliceCycles, 192);
  EmuSetOption(13, 5);
  EXPECT_EQ(PceOptions.SliceCycles, 192);
}

class Timer : public testing::Test {
 protected:
  void SetUp() override { PceTimer = {}; }
};

TEST_F(Timer, ReloadZeroFiresOnEveryStep) {
  PceTimerWrite(0, 0);
  PceTimerWrite(1, 1);
  int fired = 0, shortestGap = 1000, longestGap = 0, last = -1;
  for (int slice = 0; slice < kPceSlicesPerSecond; ++slice) {
    if (!PceTimerTick()) continue;
    ++fired;
    if (last >= 0) {
      shortestGap = std::min(shortestGap, slice - last);
      longestGap = std::max(longestGap, slice - last);
    }
    last = slice;
  }
  EXPECT_EQ(fired, 6992);
  EXPECT_EQ(shortestGap, 5);
  EXPECT_EQ(longestGap, 6);
}

TEST_F(Timer, CountsDownFromReloadAndRestartsOnEveryEnable) {
  PceTimerWrite(0, 0x83);  // only 7 bits are kept
  EXPECT_EQ(PceTimer.TimerReload, 3);
  PceTimerWrite(1, 1);
  EXPECT_EQ(PceTimerRead(0), 3);
  while (PceTimerRead(0) == 3) PceTimerTick();
  EXPECT_EQ(PceTimerRead(0), 2);
  PceTimerWrite(1, 1);
  EXPECT_EQ(PceTimerRead(0), 3);
  EXPECT_EQ(PceTimerRead(1), 0);
  // Steps from 3, 2 and 1 count down; the fourth finds 0, reloads and fires.
  int steps = 0;
  bool fired = false;
  PceTimer.TimerPhase = 0;
  for (int slice = 0; slice < 100 && !fired; ++slice) {
    int32_t phase = PceTimer.TimerPhase;
    fired = PceTimerTick();
    if (PceTimer.TimerPhase < phase) ++steps;  // a step took 38400 off the phase
  }
  EXPECT_TRUE(fired);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(PceTimerRead(0), 3);
}

TEST_F(Timer, DisabledTimerDoesNotMove) {
  PceTimerWrite(0, 0);
  for (int slice = 0; slice < 100; ++slice) EXPECT_FALSE(PceTimerTick());
  EXPECT_EQ(PceTimer.TimerPhase, 0);
}

}  // namespace
