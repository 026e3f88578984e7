// The 65816 run loop against single steps: the loop keeps PC as a position in a window on the
// code page and only looks pages up when PC leaves it; an I/O access from the window either
// calls the bus in place or hands its instruction over to run again through the bus. Every way
// of leaving the window and every kind of I/O access must end where the same instructions,
// stepped one at a time, end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "driver/emu.h"
#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus_fixture.h"
#include "superfamicom/cpu_table.h"
#include "superfamicom/timing.h"

namespace {

// Indexes into kSfcCpuRunners.
constexpr int kEightBit = 0;
constexpr int kSixteenBit = 3;

class SfcRunLoopTest : public SfcCpuBusTest {
 protected:
  // A fresh bus and processor at 00:8000 with a slice of `cycles`. The run does the slice end
  // itself and then stops: the run is not asked to go on.
  void Begin(int32_t cycles) {
    SetUp();
    m.cpu.PC = 0x8000;
    m.cpu.S = 0x01FF;
    m.cpu.zeroSign = 1;
    m.cpu.cyclesLeft = cycles;
    m.timing.lineCounter = 0;
    m.running = 0;
  }

  // A program in emulation mode that leaves the window in every way there is: a branch below the
  // page start, a jump above it, instructions in a page's last three bytes (too short for a
  // window read) running on into the next page, a call and return across pages, a long jump to
  // another bank and a block move repeating at a page start; then it spins on a branch.
  void LoadWindowProgram(int32_t cycles) {
    Begin(cycles);
    Poke(0x008000, {0xE8,                      // INX
                    0xE0, 0x05,                // CPX #$05
                    0xD0, 0xF5,                // BNE $7FFA
                    0x4C, 0xFD, 0x9F});        // JMP $9FFD
    Poke(0x007FFA, {0xC8,                      // INY
                    0x4C, 0x00, 0x80});        // JMP $8000
    Poke(0x009FFD, {0xA9, 0x42,                // LDA #$42
                    0xC8,                      // INY
                    0x20, 0x10, 0xC0,          // JSR $C010
                    0x5C, 0x00, 0x80, 0x01});  // JML $018000
    Poke(0x00C010, {0xA9, 0x02,                // LDA #$02
                    0x60});                    // RTS
    Poke(0x018000, {0x54, 0x00, 0x00,          // MVN $00,$00: three bytes from X to Y
                    0x80, 0xFE});              // BRA *
    Poke(0x000005, {0x11, 0x22, 0x33, 0x44});
    m.cpu.Y = 4;
    m.cpu.flagE = m.cpu.flagM = m.cpu.flagX = 1;
  }

  // Accesses to an I/O page of every kind, in native mode with 16-bit registers, including the
  // ones that come after something the instruction already did (a push before a pointer read,
  // the second push of two); then it spins on a branch.
  void LoadIoProgram(int32_t cycles) {
    Begin(cycles);
    MapIo(0x002000);
    Poke(0x008000, {0xAD, 0x00, 0x20,          // LDA $2000
                    0x8D, 0x02, 0x20,          // STA $2002
                    0xEE, 0x04, 0x20,          // INC $2004
                    0xB2, 0x10,                // LDA ($10): the pointer says 0x2006
                    0xFC, 0x08, 0x20,          // JSR ($2008,X): push, then the pointer from I/O
                    0xA2, 0x10, 0x20,          // LDX #$2010
                    0x9A,                      // TXS: the stack is on the I/O page now
                    0x48,                      // PHA
                    0x68,                      // PLA
                    0x22, 0x00, 0x90, 0x00});  // JSL $009000: two pushes
    Poke(0x000010, {0x06, 0x20});
    Poke(0x000001, {0x60});        // RTS, where the JSR pointer read from I/O leads
    Poke(0x009000, {0x80, 0xFE});  // BRA *
    ioReadValue_ = 0xFA;           // the JSR pointer reads come back as 0x00 (high), 0x01
  }

  struct Outcome {
    SfcCpuRegisters cpu;
    int32_t cyclesLeft;
    std::vector<uint8_t> memory;
    std::vector<SfcIoCall> ioCalls;
  };

  Outcome Result() const { return {m.cpu, m.cpu.cyclesLeft, memory_, ioCalls_}; }

  // Runs the program `load` sets up once with the runner for `widths` and once by single steps,
  // for every slice length below `longest`, and expects the same outcome.
  template <typename Load>
  void ExpectRunMatchesSteps(Load load, int widths, int32_t longest) {
    for (int32_t cycles = 0; cycles < longest; ++cycles) {
      SCOPED_TRACE(cycles);
      load(cycles);
      kSfcCpuRunners[widths](m);
      Outcome run = Result();

      load(cycles);
      while (m.cpu.cyclesLeft >= 0) SfcCpuStep(m);
      SfcCpuSliceEnd(m);
      Outcome step = Result();

      EXPECT_EQ(run.cpu.A, step.cpu.A);
      EXPECT_EQ(run.cpu.X, step.cpu.X);
      EXPECT_EQ(run.cpu.Y, step.cpu.Y);
      EXPECT_EQ(run.cpu.S, step.cpu.S);
      EXPECT_EQ(run.cpu.PC, step.cpu.PC);
      EXPECT_EQ(run.cpu.PBR, step.cpu.PBR);
      EXPECT_EQ(run.cpu.DBR, step.cpu.DBR);
      EXPECT_EQ(run.cpu.zeroSign, step.cpu.zeroSign);
      EXPECT_EQ(run.cpu.flagC, step.cpu.flagC);
      EXPECT_EQ(run.cyclesLeft, step.cyclesLeft);
      EXPECT_EQ(run.memory, step.memory);
      EXPECT_EQ(run.ioCalls, step.ioCalls);
    }
  }
};

TEST_F(SfcRunLoopTest, LeavingTheWindowEndsWhereSingleStepsEndForEverySliceLength) {
  ExpectRunMatchesSteps([this](int32_t cycles) { LoadWindowProgram(cycles); }, kEightBit, 260);
  // The longest slice gets through the whole program to the final spin.
  EXPECT_EQ(m.cpu.PBR, 0x010000u);
  EXPECT_EQ(m.cpu.PC, 0x8003);
  EXPECT_EQ(m.cpu.A, 0xFFFF);
  EXPECT_EQ(Peek(0x000009), 0x11);
}

TEST_F(SfcRunLoopTest, IoAccessesInTheRunMatchSingleStepsForEverySliceLength) {
  ExpectRunMatchesSteps([this](int32_t cycles) { LoadIoProgram(cycles); }, kSixteenBit, 90);
  // The longest slice reaches the final spin with the JSL's three bytes on the I/O page.
  EXPECT_EQ(m.cpu.PC, 0x9000);
  EXPECT_EQ(m.cpu.S, 0x200D);
  ASSERT_GE(ioCalls_.size(), 3u);
  EXPECT_TRUE(ioCalls_.back().write);
  EXPECT_EQ(ioCalls_.back().address, 0x00200Fu);
}

// Inside the window the fast path tests only the slice's budget, so it must never be entered
// where a slice of the densest instructions (16-bit immediates: three bytes for two cycles) can
// run past the window's end. From near the page end such a run ends, on every slice length, where
// single steps end: across the end its operands come from the I/O page mapped behind it.
TEST_F(SfcRunLoopTest, ADenseRunNearThePageEndStopsAtTheWindowEnd) {
  auto load = [this](int32_t cycles) {
    Begin(cycles);
    MapIo(0x00A000);
    for (uint32_t address = 0x9E00; address < 0xA000; address += 3) {
      Poke(address, {0xA9, 0x34, 0x12});  // LDA #$1234
    }
    m.cpu.PC = 0x9E00;
    ioReadValue_ = 0x77;
  };
  ExpectRunMatchesSteps(load, kSixteenBit, m.cpu.cyclesPerLine + 1);
  // The longest slice runs through the page end: the first I/O read is the operand of the
  // instruction at 0x9FFF, 16-bit data from an I/O page, so its high byte first.
  ASSERT_FALSE(ioCalls_.empty());
  EXPECT_EQ(ioCalls_.front().address, 0x00A001u);
}

// Direct-page data skips the page tables while D keeps it inside one RAM page; a D set during a
// run that moves it across a page end must send the accesses through the page tables again.
TEST_F(SfcRunLoopTest, DirectPageAccessesFollowDOntoAnIoPage) {
  Begin(2 + 3 + 3 + 3 - 1);
  MapIo(0x002000);
  Poke(0x008000, {0x5B,          // TCD: D = 0x1FF0
                  0xA5, 0x20,    // LDA $20: 0x2010, on the I/O page
                  0x85, 0x08,    // STA $08: 0x1FF8, RAM
                  0x64, 0x30});  // STZ $30: 0x2020, on the I/O page
  m.cpu.flagE = m.cpu.flagM = m.cpu.flagX = 1;
  m.cpu.A = 0x1FF0;
  ioReadValue_ = 0x5A;
  kSfcCpuRunners[kEightBit](m);
  std::vector<SfcIoCall> expected = {{0x002010, 0x5A, false}, {0x002020, 0x00, true}};
  EXPECT_EQ(ioCalls_, expected);
  EXPECT_EQ(m.cpu.A, 0x1F5A);
  EXPECT_EQ(Peek(0x001FF8), 0x5A);
  EXPECT_EQ(m.cpu.PC, 0x8007);
}

}  // namespace
