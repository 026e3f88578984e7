// Frame timing on the whole machine: vertical blank at line 256 with its flags and NMI, the
// run loop's slices around WAI, and where a stopped run leaves the processor.
#include <gtest/gtest.h>

#include "driver/emu.h"
#include "driver/frame.h"
#include "fixtures/test_run.h"
#include "superfamicom/bus.h"
#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/machine_fixture.h"
#include "superfamicom/timing.h"

namespace {

using SfcTimingTest = SfcMachineTest;

// CLC; XCE; LDA #$80; STA $4200; loop: WAI; BRA loop  (the WAI is at 00:8007)
const std::vector<uint8_t> kWaitForNmi = {0x18, 0xFB, 0xA9, 0x80, 0x8D,
                                          0x00, 0x42, 0xCB, 0x80, 0xFD};
// NMI: INC $10; RTI
const std::vector<uint8_t> kCountNmi = {0xE6, 0x10, 0x40};

TEST_F(SfcTimingTest, NmiIsEnteredAfterTheFrameHookEvenWhenTheRunStops) {
  Load(SfcTestImage(kWaitForNmi, kCountNmi));
  ASSERT_EQ(loadResult_, 0);
  // The first frame is drawn, so the hook stops the run.
  EXPECT_EQ(RunFrames(0), 1);
  EXPECT_EQ(m.timing.lineCounter, kSfcVblankLine);
  EXPECT_EQ(m.cpu.PC, 0xF000);             // inside the NMI handler, not yet run
  EXPECT_EQ(SfcRead8(m, 0x0001FE), 0x80);  // return address 0x8008: past the WAI
  EXPECT_EQ(SfcRead8(m, 0x0001FD), 0x08);
  EXPECT_EQ(SfcRead8(m, 0x0001FC), 0xB5);  // N M X I C
  EXPECT_EQ(SfcRead8(m, 0x000010), 0);
}

TEST_F(SfcTimingTest, NmiComesOncePerFrame) {
  Load(SfcTestImage(kWaitForNmi, kCountNmi));
  ASSERT_EQ(loadResult_, 0);
  // Five frames; the fifth NMI is entered as the run stops.
  EXPECT_EQ(RunFrames(4), 5);
  EXPECT_EQ(SfcRead8(m, 0x000010), 4);
}

// Instructions that may change the widths leave the inner loop early; the frame must still
// hold exactly its cycles. 7 cycles to set up, then 11 a loop: the run stops after the
// instruction that passes 256 x 400 cycles, the 9309th INC.
TEST_F(SfcTimingTest, WidthChangesKeepTheSliceCycles) {
  // CLC; XCE; REP #$20; loop: SEP #$00; INC $10; BRA loop
  Load(SfcTestImage({0x18, 0xFB, 0xC2, 0x20, 0xE2, 0x00, 0xE6, 0x10, 0x80, 0xFA}));
  ASSERT_EQ(loadResult_, 0);
  RunFrames(0);
  EXPECT_EQ(m.timing.lineCounter, kSfcVblankLine);
  EXPECT_EQ(SfcRead8(m, 0x000010) | (SfcRead8(m, 0x000011) << 8), 9309);
  EXPECT_EQ(m.cpu.PC, 0x8008);  // stopped after the INC, before the BRA
}

TEST_F(SfcTimingTest, WithoutNmiEnableNoNmiIsRequested) {
  std::vector<uint8_t> program = kWaitForNmi;
  program[3] = 0x00;  // LDA #$00: NMI disabled
  Load(SfcTestImage(program, kCountNmi));
  ASSERT_EQ(loadResult_, 0);
  RunFrames(1);
  EXPECT_EQ(m.cpu.PC, 0x8007);  // still waiting
  EXPECT_EQ(SfcRead8(m, 0x000010), 0);
}

TEST_F(SfcTimingTest, VblankAndNmiFlags) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  TestRun run(kConsoleSuperFamicom, m, 1000);  // the renderer keeps skipping
  SfcIoWrite(m, 0x4212, 0x01);
  m.timing.lineCounter = 254;
  for (int line = 255; line <= 320; ++line) {
    EXPECT_EQ(SfcLineAdvance(m), 0);
    EXPECT_EQ(SfcVblankCheck(m), 0);  // NMI disabled
    EXPECT_EQ(SfcIoRead(m, 0x4212), line >= 256 ? 0x81 : 0x01) << line;
  }
  EXPECT_EQ(run.session().frame.counter, 1);
  EXPECT_EQ(SfcIoRead(m, 0x4210), 0x80);
  EXPECT_EQ(SfcIoRead(m, 0x4210), 0x00);
  SfcLineAdvance(m);
  EXPECT_EQ(m.timing.lineCounter, 0);
  EXPECT_EQ(SfcIoRead(m, 0x4212), 0x01);
}

TEST_F(SfcTimingTest, SliceEndCarriesTheOvershoot) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  m.timing.lineCounter = 10;
  m.cpu.cyclesLeft = -4;
  SfcCpuSliceEnd(m);
  EXPECT_EQ(m.cpu.cyclesLeft, 396);
  EXPECT_EQ(m.timing.lineCounter, 11);
}

TEST_F(SfcTimingTest, ArithmeticRegistersAreOnlyStoredBytes) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  SfcIoWrite(m, 0x4202, 12);
  SfcIoWrite(m, 0x4203, 10);
  EXPECT_EQ(SfcIoRead(m, 0x4216), 0);
  SfcIoWrite(m, 0x4216, 0x33);
  EXPECT_EQ(SfcIoRead(m, 0x4216), 0x33);
}

}  // namespace
