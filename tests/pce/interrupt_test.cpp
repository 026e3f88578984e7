// Slice ends: the timer, interrupt priority, the acknowledge rule and the slice budget.
#include <gtest/gtest.h>

#include "driver/consoles.h"
#include "pce/bus.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce/interrupt_control.h"
#include "pce/timer.h"
#include "pce_card.h"

namespace {

class SliceEnd : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(m.LoadProgram({0x58, 0xEA, 0xEA}), 0); }  // CLI; NOP; NOP
  PceTestMachine m;
};

TEST_F(SliceEnd, PendingInterruptWaitsForTheSliceEndAfterCli) {
  m->cpu.IrqPending = kPceIrq1;
  PceCpuSliceEnd(*m);  // I is still set
  EXPECT_EQ(m->cpu.PC, 0xE000);
  PceStepCycles(*m);  // CLI: nothing is taken by the instruction itself
  EXPECT_EQ(m->cpu.PC, 0xE001);
  PceCpuSliceEnd(*m);
  EXPECT_EQ(m->cpu.PC, 0xF100);
  // Taking the video interrupt consumes its request, unlike the timer's, which waits for a write
  // to 0x1403.
  EXPECT_EQ(m->cpu.IrqPending & kPceIrq1, 0);
  EXPECT_TRUE(m->cpu.flagI);
}

TEST_F(SliceEnd, VideoBeforeTimerAndTheTimerStaysUntilAcknowledged) {
  PceStepCycles(*m);
  m->cpu.IrqPending = kPceIrq1 | kPceIrqTimer;
  PceCpuSliceEnd(*m);
  EXPECT_EQ(m->cpu.PC, 0xF100);
  for (int round = 0; round < 2; ++round) {
    // Entering a handler sets I, so each round clears it again; the timer request is still pending
    // and is taken a second time.
    m->cpu.flagI = 0;
    PceCpuSliceEnd(*m);
    EXPECT_EQ(m->cpu.PC, 0xF200) << "round " << round;
    EXPECT_EQ(m->cpu.IrqPending, kPceIrqTimer);
  }
  PceIoWrite(*m, 0x1403, 0x00);  // acknowledge
  EXPECT_EQ(m->cpu.IrqPending, 0);
}

TEST_F(SliceEnd, MaskedSourcesAreNotTaken) {
  PceStepCycles(*m);
  // A set bit in 0x1402 blocks its source. Blocked requests stay pending and can still be read at
  // 0x1403.
  PceIoWrite(*m, 0x1402, kPceIrq1 | kPceIrqTimer);
  m->cpu.IrqPending = kPceIrq1 | kPceIrqTimer;
  PceCpuSliceEnd(*m);
  EXPECT_EQ(m->cpu.PC, 0xE001);
  EXPECT_EQ(PceIoRead(*m, 0x1402), kPceIrq1 | kPceIrqTimer);
  EXPECT_EQ(PceIoRead(*m, 0x1403), kPceIrq1 | kPceIrqTimer);
}

TEST_F(SliceEnd, AcknowledgeLeavesTheVideoRequest) {
  m->cpu.IrqPending = kPceIrq1 | kPceIrqTimer;
  // The value written doesn't matter: 0x00 acknowledges the timer just as 0xFF does.
  PceIoWrite(*m, 0x1403, 0xFF);
  EXPECT_EQ(m->cpu.IrqPending, kPceIrq1);
}

TEST_F(SliceEnd, InterruptPushesPcAndStatusWithBAsItStands) {
  PceStepCycles(*m);
  m->cpu.flagB = 0;
  m->cpu.flagD = 1;
  m->cpu.IrqPending = kPceIrq1;
  PceCpuSliceEnd(*m);
  // Three pushes from 0xFF: PC high, PC low, status. The pulls below run in reverse and give
  // 0xE001, the next instruction, with no offset added.
  EXPECT_EQ(m->cpu.S, 0xFC);
  uint8_t pushed = PceCpuPull(*m);
  EXPECT_EQ(pushed & 0x38, 0x08);  // D as it was, B clear, bit 5 clear
  EXPECT_FALSE(m->cpu.flagD);
  EXPECT_EQ(PceCpuPull(*m), 0x01);
  EXPECT_EQ(PceCpuPull(*m), 0xE0);
}

TEST_F(SliceEnd, OvershootCarriesIntoTheNextSlice) {
  m->cpu.CycleBudget = -5;
  PceCpuSliceEnd(*m);
  EXPECT_EQ(m->cpu.CycleBudget, kPceDefaultSliceCycles - 5);
}

TEST(PceOptions, ClockOptionSetsTheSliceLength) {
  PceMachine m;
  PceConsoleOps.setOption(m, 4, 7372);
  // 7372000 / 38400 = 191.98, and the fraction is dropped.
  EXPECT_EQ(m.options.SliceCycles, 191);
  PceConsoleOps.setOption(m, 4, 7373);  // 7373000 / 38400 = 192.006
  EXPECT_EQ(m.options.SliceCycles, 192);
  PceConsoleOps.setOption(m, 13, 5);
  EXPECT_EQ(m.options.SliceCycles, 192);
}

class Timer : public testing::Test {
 protected:
  PceMachine m;  // the timer alone runs: nothing is loaded
};

TEST_F(Timer, ReloadZeroFiresOnEveryStep) {
  PceTimerWrite(m, 0, 0);
  PceTimerWrite(m, 1, 1);
  int fired = 0, shortestGap = 1000, longestGap = 0, last = -1;
  for (int slice = 0; slice < kPceSlicesPerSecond; ++slice) {
    if (!PceTimerTick(m)) continue;
    ++fired;
    if (last >= 0) {
      shortestGap = std::min(shortestGap, slice - last);
      longestGap = std::max(longestGap, slice - last);
    }
    last = slice;
  }
  // One firing per 38400 / 6992 = 5.49 slices on average, so an even spread has gaps of 5 and 6
  // only.
  EXPECT_EQ(fired, 6992);
  EXPECT_EQ(shortestGap, 5);
  EXPECT_EQ(longestGap, 6);
}

TEST_F(Timer, CountsDownFromReloadAndRestartsOnEveryEnable) {
  PceTimerWrite(m, 0, 0x83);  // only 7 bits are kept
  EXPECT_EQ(m.timer.TimerReload, 3);
  PceTimerWrite(m, 1, 1);
  EXPECT_EQ(PceTimerRead(m, 0), 3);
  while (PceTimerRead(m, 0) == 3) PceTimerTick(m);
  EXPECT_EQ(PceTimerRead(m, 0), 2);
  // Writing 1 while the timer already runs reloads the counter, so 2 goes back to 3.
  PceTimerWrite(m, 1, 1);
  EXPECT_EQ(PceTimerRead(m, 0), 3);
  EXPECT_EQ(PceTimerRead(m, 1), 0);
  // Steps from 3, 2 and 1 count down; the fourth finds 0, reloads and fires.
  int steps = 0;
  bool fired = false;
  // Starting from phase 0 makes the step count exact; four steps take about 22 slices, well inside
  // the loop's limit of 100.
  m.timer.TimerPhase = 0;
  for (int slice = 0; slice < 100 && !fired; ++slice) {
    int32_t phase = m.timer.TimerPhase;
    fired = PceTimerTick(m);
    if (m.timer.TimerPhase < phase) ++steps;  // a step took 38400 off the phase
  }
  EXPECT_TRUE(fired);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(PceTimerRead(m, 0), 3);
}

TEST_F(Timer, DisabledTimerDoesNotMove) {
  PceTimerWrite(m, 0, 0);
  for (int slice = 0; slice < 100; ++slice) EXPECT_FALSE(PceTimerTick(m));
  EXPECT_EQ(m.timer.TimerPhase, 0);
}

}  // namespace
