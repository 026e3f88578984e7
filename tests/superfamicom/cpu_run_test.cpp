// The 65816 run loop against single steps: the loop keeps PC as a position in a window on the
// code page and only looks pages up when PC leaves it, so every way of leaving it must end where
// the same instructions, stepped one at a time, end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "driver/emu.h"
#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus_fixture.h"
#include "superfamicom/cpu_table.h"
#include "superfamicom/timing.h"

namespace {

class SfcRunLoopTest : public SfcCpuBusTest {
 protected:
  // A program in emulation mode that leaves the window in every way there is: a branch below the
  // page start, a jump above it, instructions in a page's last three bytes (too short for a
  // window read) running on into the next page, a call and return across pages, a long jump to
  // another bank and a block move repeating at a page start; then it spins on a branch.
  void LoadProgram(int32_t cycles) {
    SetUp();
    Poke(0x008000, {0xE8,                     // INX
                    0xE0, 0x05,               // CPX #$05
                    0xD0, 0xF5,               // BNE $7FFA
                    0x4C, 0xFD, 0x9F});       // JMP $9FFD
    Poke(0x007FFA, {0xC8,                     // INY
                    0x4C, 0x00, 0x80});       // JMP $8000
    Poke(0x009FFD, {0xA9, 0x42,               // LDA #$42
                    0xC8,                     // INY
                    0x20, 0x10, 0xC0,         // JSR $C010
                    0x5C, 0x00, 0x80, 0x01});  // JML $018000
    Poke(0x00C010, {0xA9, 0x02,               // LDA #$02
                    0x60});                   // RTS
    Poke(0x018000, {0x54, 0x00, 0x00,         // MVN $00,$00: three bytes from X to Y
                    0x80, 0xFE});             // BRA *
    Poke(0x000005, {0x11, 0x22, 0x33, 0x44});
    SfcCpu.PC = 0x8000;
    SfcCpu.S = 0x01FF;
    SfcCpu.Y = 4;
    SfcCpu.e = SfcCpu.m = SfcCpu.x = 1;
    SfcCpu.nz = 1;
    SfcCyclesLeft = cycles;
    // The run does the slice end itself and then stops: the run is not asked to go on.
    SfcLineCounter = 0;
    EmuRunning = 0;
  }

  struct Outcome {
    SfcCpuState cpu;
    int32_t cyclesLeft;
    std::vector<uint8_t> memory;
  };

  Outcome Result() const { return {SfcCpu, SfcCyclesLeft, memory_}; }
};

void ExpectSameRegisters(const SfcCpuState& run, const SfcCpuState& step) {
  EXPECT_EQ(run.A, step.A);
  EXPECT_EQ(run.X, step.X);
  EXPECT_EQ(run.Y, step.Y);
  EXPECT_EQ(run.S, step.S);
  EXPECT_EQ(run.PC, step.PC);
  EXPECT_EQ(run.PBR, step.PBR);
  EXPECT_EQ(run.DBR, step.DBR);
  EXPECT_EQ(run.nz, step.nz);
  EXPECT_EQ(run.c, step.c);
}

TEST_F(SfcRunLoopTest, RunEndsWhereSingleStepsEndForEverySliceLength) {
  for (int32_t cycles = 0; cycles < 260; ++cycles) {
    SCOPED_TRACE(cycles);
    LoadProgram(cycles);
    SfcCpuRunners[0]();
    Outcome run = Result();

    LoadProgram(cycles);
    while (SfcCyclesLeft >= 0) SfcCpuStep();
    SfcCpuSliceEnd();
    Outcome step = Result();

    ExpectSameRegisters(run.cpu, step.cpu);
    EXPECT_EQ(run.cyclesLeft, step.cyclesLeft);
    EXPECT_EQ(run.memory, step.memory);
  }
  // The longest slice gets through the whole program to the final spin.
  EXPECT_EQ(SfcCpu.PBR, 0x010000u);
  EXPECT_EQ(SfcCpu.PC, 0x8003);
  EXPECT_EQ(SfcCpu.A, 0xFFFF);
  EXPECT_EQ(Peek(0x000009), 0x11);
}

// Accesses to I/O pages of every kind, in native mode with 16-bit registers: the run loop gives
// such an instruction up and runs it again byte by byte, so the I/O side must see exactly the
// calls single steps make, whatever was done before the instruction gave up (a push before a
// pointer read, a first push of two).
TEST_F(SfcRunLoopTest, IoAccessesInTheRunMatchSingleStepsForEverySliceLength) {
  auto load = [this](int32_t cycles) {
    SetUp();
    MapIo(0x002000);
    Poke(0x008000, {0xAD, 0x00, 0x20,         // LDA $2000
                    0x8D, 0x02, 0x20,         // STA $2002
                    0xEE, 0x04, 0x20,         // INC $2004
                    0xB2, 0x10,               // LDA ($10): the pointer says 0x2006
                    0xFC, 0x08, 0x20,         // JSR ($2008,X): push, then the pointer from I/O
                    0xA2, 0x10, 0x20,         // LDX #$2010
                    0x9A,                     // TXS: the stack is on the I/O page now
                    0x48,                     // PHA
                    0x68,                     // PLA
                    0x22, 0x00, 0x90, 0x00});  // JSL $009000: two pushes
    Poke(0x000010, {0x06, 0x20});
    Poke(0x000001, {0x60});        // RTS, where the JSR pointer read from I/O leads
    Poke(0x009000, {0x80, 0xFE});  // BRA *
    ioReadValue_ = 0xFA;           // the JSR pointer reads come back as 0x00 (high), 0x01
    SfcCpu.PC = 0x8000;
    SfcCpu.S = 0x01FF;
    SfcCpu.nz = 1;
    SfcCyclesLeft = cycles;
    SfcLineCounter = 0;
    EmuRunning = 0;
  };
  for (int32_t cycles = 0; cycles < 90; ++cycles) {
    SCOPED_TRACE(cycles);
    load(cycles);
    SfcCpuRunners[3]();
    Outcome run = Result();
    std::vector<SfcIoCall> runCalls = ioCalls_;

    load(cycles);
    while (SfcCyclesLeft >= 0) SfcCpuStep();
    SfcCpuSliceEnd();
    Outcome step = Result();

    ExpectSameRegisters(run.cpu, step.cpu);
    EXPECT_EQ(run.cyclesLeft, step.cyclesLeft);
    EXPECT_EQ(runCalls, ioCalls_);
    EXPECT_EQ(run.memory, step.memory);
  }
  // The longest slice reaches the final spin with the JSL's three bytes on the I/O page.
  EXPECT_EQ(SfcCpu.PC, 0x9000);
  EXPECT_EQ(SfcCpu.S, 0x200D);
  ASSERT_GE(ioCalls_.size(), 3u);
  EXPECT_TRUE(ioCalls_.back().write);
  EXPECT_EQ(ioCalls_.back().address, 0x00200Fu);
}

// Direct-page data skips the page tables while D keeps it inside one RAM page; a D set during a
// run that moves it across a page end must send the accesses through the page tables again.
TEST_F(SfcRunLoopTest, DirectPageAccessesFollowDOntoAnIoPage) {
  MapIo(0x002000);
  Poke(0x008000, {0x5B,         // TCD: D = 0x1FF0
                  0xA5, 0x20,   // LDA $20: 0x2010, on the I/O page
                  0x85, 0x08,   // STA $08: 0x1FF8, RAM
                  0x64, 0x30});  // STZ $30: 0x2020, on the I/O page
  SfcCpu.PC = 0x8000;
  SfcCpu.e = SfcCpu.m = SfcCpu.x = 1;
  SfcCpu.A = 0x1FF0;
  ioReadValue_ = 0x5A;
  SfcCyclesLeft = 2 + 3 + 3 + 3 - 1;
  SfcLineCounter = 0;
  EmuRunning = 0;
  SfcCpuRunners[0]();
  std::vector<SfcIoCall> expected = {{0x002010, 0x5A, false}, {0x002020, 0x00, true}};
  EXPECT_EQ(ioCalls_, expected);
  EXPECT_EQ(SfcCpu.A, 0x1F5A);
  EXPECT_EQ(Peek(0x001FF8), 0x5A);
  EXPECT_EQ(SfcCpu.PC, 0x8007);
}

}  // namespace
