// Processor behaviour on the fake bus: flag rules of this core, clocks charged, the tick
// boundary, interrupts with EI, DI, HALT and RETI, STOP and undefined opcodes.
#include <string>

#include "cpu_fixture.h"
#include "driver/log.h"
#include "fixtures/temp_file.h"
#include "gameboy/cpu_table.h"

namespace {

struct InstructionCase {
  const char* name;
  std::vector<uint8_t> program;
  uint8_t a, f;  // before
  int32_t sp;    // before (-1: leave the reset value)
  uint8_t aAfter, fAfter;
  int clocks;  // charged for the whole program
};

void PrintTo(const InstructionCase& c, std::ostream* os) { *os << c.name; }

class GbInstructionTest : public GbCpuTest, public testing::WithParamInterface<InstructionCase> {};

TEST_P(GbInstructionTest, ResultFlagsAndClocks) {
  const InstructionCase& c = GetParam();
  Load(c.program);
  m.cpu.r[kGbRegA] = c.a;
  GbCpuUnpackFlags(m, c.f);
  if (c.sp >= 0) m.cpu.SP = static_cast<uint16_t>(c.sp);
  int32_t before = m.cpu.cycleBudget;
  for (uint16_t end = static_cast<uint16_t>(0x0100 + c.program.size()); m.cpu.PC < end;) {
    GbCpuStep(m);
  }
  EXPECT_EQ(m.cpu.r[kGbRegA], c.aAfter);
  EXPECT_EQ(GbCpuPackFlags(m), c.fAfter);
  EXPECT_EQ(before - m.cpu.cycleBudget, c.clocks);
}

// F bits: Z 0x80, N 0x40, H 0x20, C 0x10.
INSTANTIATE_TEST_SUITE_P(
    Gb, GbInstructionTest,
    testing::Values(
        InstructionCase{"DaaAfterAddingOneTo99", {0x27}, 0x9A, 0x00, -1, 0x00, 0x90, 4},
        InstructionCase{"DaaAfterSubtractWithCarryTakes60", {0x27}, 0x45, 0x50, -1, 0xE5, 0x50, 4},
        InstructionCase{"DaaKeepsHalfCarry", {0x27}, 0x0F, 0x20, -1, 0x15, 0x20, 4},
        InstructionCase{"RrcaOfZeroClearsZ", {0x0F}, 0x00, 0x80, -1, 0x00, 0x00, 4},
        InstructionCase{"RlcaOfZeroKeepsZ", {0x07}, 0x00, 0x80, -1, 0x00, 0x80, 4},
        InstructionCase{"RlaKeepsZAndShiftsCarryIn", {0x17}, 0x80, 0x90, -1, 0x01, 0x90, 4},
        InstructionCase{"CbRlcSetsZFromResult", {0xCB, 0x07}, 0x00, 0x00, -1, 0x00, 0x80, 8},
        InstructionCase{"AddHalfCarryAndCarry", {0xC6, 0x01}, 0xFF, 0x00, -1, 0x00, 0xB0, 8},
        InstructionCase{"SubBorrow", {0xD6, 0x01}, 0x00, 0x00, -1, 0xFF, 0x70, 8},
        InstructionCase{"AndSetsH", {0xE6, 0x0F}, 0xF0, 0x10, -1, 0x00, 0xA0, 8},
        InstructionCase{
            "JrCostsEightTakenOrNot", {0x18, 0x00, 0x20, 0x00}, 0, 0x80, -1, 0, 0x80, 16},
        InstructionCase{"CallCostsTwelve", {0xCD, 0x04, 0x01, 0x00}, 0, 0, -1, 0, 0, 12},
        InstructionCase{"BitOfHlCostsSixteen", {0xCB, 0x46}, 0, 0, -1, 0, 0xA0, 16},
        InstructionCase{
            "AddSpUsesHighBytesAndSignedCarry", {0xE8, 0xFF}, 0, 0, 0x0000, 0, 0x30, 16}));

class GbCpuFlowTest : public GbCpuTest {};

// V is read by nothing but the state chunk, so only this checks it: signed overflow of the
// add and subtract group, with the carry or borrow taken in by ADC and SBC.
TEST_F(GbCpuFlowTest, OverflowFlagOfTheAddAndSubtractGroup) {
  struct Case {
    uint8_t opcode, a, operand, carry, v;
  };
  const Case cases[] = {
      {0xC6, 0x7F, 0x01, 0, 1},  // ADD: two positives give a negative
      {0xC6, 0x80, 0x80, 0, 1},  // ADD: two negatives give a positive (and carry)
      {0xC6, 0xFF, 0x01, 0, 0},  // ADD: carry without overflow
      {0xC6, 0x7F, 0x80, 0, 0},  // ADD: signs differ
      {0xCE, 0x7E, 0x01, 1, 1},  // ADC: the carry in tips it over
      {0xCE, 0x7E, 0x01, 0, 0},
      {0xD6, 0x80, 0x01, 0, 1},  // SUB: negative minus positive gives a positive
      {0xD6, 0x01, 0x02, 0, 0},  // SUB: borrow without overflow
      {0xDE, 0x80, 0x00, 1, 1},  // SBC: the borrow in tips it over
      {0xFE, 0x7F, 0xFF, 0, 1},  // CP: positive minus negative gives a negative
  };
  for (const Case& c : cases) {
    Load({c.opcode, c.operand});
    m.cpu.PC = 0x0100;
    m.cpu.r[kGbRegA] = c.a;
    m.cpu.flagC = c.carry;
    m.cpu.flagV = static_cast<uint8_t>(c.v ^ 1);
    GbCpuStep(m);
    EXPECT_EQ(m.cpu.flagV, c.v) << std::hex << int{c.opcode} << " " << int{c.a} << " "
                                << int{c.operand};
  }
}

// Clocks of the 256 one-byte opcodes, row by row (0x00..0xFF). The CB prefix costs nothing of
// its own: its second byte (RLC B here) costs 8.
constexpr uint8_t kClockGrid[256] = {
    4,  12, 8,  8,  4,  4,  8,  4,  20, 8, 8,  8, 4,  4,  8, 4,   // 0x
    4,  12, 8,  8,  4,  4,  8,  4,  8,  8, 8,  8, 4,  4,  8, 4,   // 1x
    8,  12, 8,  8,  4,  4,  8,  4,  8,  8, 8,  8, 4,  4,  8, 4,   // 2x
    8,  12, 8,  8,  12, 12, 12, 4,  8,  8, 8,  8, 4,  4,  8, 4,   // 3x
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4, 4,  4, 4,  4,  8, 4,   // 4x
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4, 4,  4, 4,  4,  8, 4,   // 5x
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4, 4,  4, 4,  4,  8, 4,   // 6x
    8,  8,  8,  8,  8,  8,  4,  8,  4,  4, 4,  4, 4,  4,  8, 4,   // 7x
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4, 4,  4, 4,  4,  8, 4,   // 8x
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4, 4,  4, 4,  4,  8, 4,   // 9x
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4, 4,  4, 4,  4,  8, 4,   // Ax
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4, 4,  4, 4,  4,  8, 4,   // Bx
    8,  12, 12, 12, 12, 16, 8,  32, 8,  8, 12, 0, 12, 12, 8, 32,  // Cx
    8,  12, 12, 0,  12, 16, 8,  32, 8,  8, 12, 0, 12, 0,  8, 32,  // Dx
    12, 12, 8,  0,  0,  16, 8,  32, 16, 4, 16, 0, 0,  0,  8, 32,  // Ex
    12, 12, 8,  4,  0,  16, 8,  32, 12, 8, 16, 4, 0,  0,  8, 32,  // Fx
};

TEST_F(GbCpuFlowTest, EveryOpcodeChargesItsTableClocks) {
  LogCapture log;  // STOP and the undefined codes log
  for (int opcode = 0; opcode < 256; ++opcode) {
    SetUp();
    Load({static_cast<uint8_t>(opcode), 0x00, 0x00});
    int32_t before = m.cpu.cycleBudget;
    GbCpuStep(m);
    EXPECT_EQ(before - m.cpu.cycleBudget, kClockGrid[opcode] + (opcode == 0xCB ? 8 : 0))
        << "opcode " << std::hex << opcode;
  }
}

TEST_F(GbCpuFlowTest, PopAfRestoresAllFourFlagsAndPushWritesThemBack) {
  memory[0xC000] = 0xF0;
  memory[0xC001] = 0x12;
  Load({0xF1, 0xF5});
  m.cpu.SP = 0xC000;
  GbCpuStep(m);
  EXPECT_EQ(m.cpu.r[kGbRegA], 0x12);
  EXPECT_EQ(m.cpu.zeroByte, 0);
  EXPECT_NE(m.cpu.flagN, 0);
  EXPECT_NE(m.cpu.flagH, 0);
  EXPECT_EQ(m.cpu.flagC, 1);
  GbCpuStep(m);
  EXPECT_EQ(StackWord(), 0x12F0);
}

TEST_F(GbCpuFlowTest, InterruptRequestedMidTickWaitsForTheTickBoundary) {
  // LD A,1; LDH (0F),A; then NOPs
  Load({0x3E, 0x01, 0xE0, 0x0F});
  m.cpu.IE = kGbIrqVBlank;
  m.cpu.irqDisabled = 0;
  Steps(2);
  ASSERT_EQ(m.cpu.IF, kGbIrqVBlank);
  int32_t tickBefore = m.lcd.lineTick;
  int steps = 0;
  while (m.cpu.PC != 0x0040 && steps < 20) {
    EXPECT_EQ(m.lcd.lineTick, tickBefore) << "taken before the tick ended";
    Step();
    ++steps;
  }
  EXPECT_EQ(m.cpu.PC, 0x0040);
  EXPECT_EQ(m.lcd.lineTick, tickBefore + 1);
  EXPECT_GT(steps, 1);
  EXPECT_EQ(m.cpu.irqDisabled, 1);
  EXPECT_EQ(m.cpu.IF, 0);
}

TEST_F(GbCpuFlowTest, EiThenHaltActsAsNopAndTheInterruptReturnsAfterTheHalt) {
  Load({0xFB, 0x76, 0x00});
  m.cpu.IE = m.cpu.IF = kGbIrqVBlank;
  Step();
  EXPECT_EQ(m.cpu.PC, 0x0101);
  Step();
  EXPECT_EQ(m.cpu.PC, 0x0040);
  EXPECT_EQ(StackWord(), 0x0102);
}

TEST_F(GbCpuFlowTest, HaltEndsOnlyForServedSources) {
  Load({0x76});
  m.cpu.irqDisabled = 0;
  m.cpu.IE = m.cpu.IF = 0x08;  // serial: never served
  Steps(50);
  EXPECT_EQ(m.cpu.PC, 0x0100);
  m.cpu.IE = m.cpu.IF = kGbIrqVBlank;
  Step();
  EXPECT_EQ(m.cpu.PC, 0x0040);
  EXPECT_EQ(StackWord(), 0x0101);
}

TEST_F(GbCpuFlowTest, LowerSourceFirstThenRetiServesTheOtherAtOnce) {
  Load({0xD9}, 0x0040);  // RETI in the vertical-blank handler
  Load({0x76});
  m.cpu.irqDisabled = 0;
  m.cpu.IE = m.cpu.IF = kGbIrqVBlank | kGbIrqTimer;
  Step();
  ASSERT_EQ(m.cpu.PC, 0x0040);
  EXPECT_EQ(m.cpu.IF, kGbIrqTimer);
  Step();
  EXPECT_EQ(m.cpu.PC, 0x0050);
  EXPECT_EQ(m.cpu.IF, 0);
  EXPECT_EQ(StackWord(), 0x0101);
}

TEST_F(GbCpuFlowTest, EiDelayRunsOutAtTheEndOfTheNextInstruction) {
  struct Case {
    std::vector<uint8_t> program;
    int steps;
    uint8_t disabledAfter;
  };
  for (const Case& c : {Case{{0xFB, 0xF3}, 2, 0}, Case{{0xFB, 0x00, 0xF3}, 3, 1}}) {
    SetUp();
    Load(c.program);
    Steps(c.steps);
    EXPECT_EQ(m.cpu.irqDisabled, c.disabledAfter) << c.program.size() << " instructions";
  }
}

TEST_F(GbCpuFlowTest, StopSwitchesSpeedOnlyOnAnArmedColourCartridge) {
  struct Case {
    int32_t flags;
    uint8_t key1, key1After;
    int32_t mode;
    const char* log;
  };
  for (const Case& c : {Case{0, 0x01, 0x01, 36, "STOP is not implimented\n"},
                        Case{kGbCartColour, 0x00, 0x00, 36, "STOP is not implimented\n"},
                        Case{kGbCartColour, 0x01, 0x81, 72, "CPUMode : 72\n"},
                        Case{kGbCartColour, 0x81, 0x01, 36, "CPUMode : 36\n"}}) {
    SetUp();
    m.cartridge.cartFlags = c.flags;
    m.cpu.KEY1 = c.key1;
    if (c.key1 & kGbKey1Double) m.cpu.CPUMode = 72;
    Load({0x10, 0x00});
    LogCapture log;
    GbCpuStep(m);
    EXPECT_EQ(m.cpu.PC, 0x0101);
    EXPECT_EQ(m.cpu.KEY1, c.key1After);
    EXPECT_EQ(m.cpu.CPUMode, c.mode);
    EXPECT_EQ(m.cpu.speedFactor, c.mode / 36);
    EXPECT_EQ(log.Text(), c.log);
  }
}

TEST_F(GbCpuFlowTest, UndefinedOpcodeIsLoggedAndSkippedForFree) {
  m.cpu.PC = 0x1234;
  memory[0x1234] = 0xFC;
  int32_t budget = m.cpu.cycleBudget;
  LogCapture log;
  GbCpuStep(m);
  EXPECT_EQ(log.Text(), "Undefined Instruction FC at 1234\n");
  EXPECT_EQ(m.cpu.PC, 0x1235);
  EXPECT_EQ(m.cpu.cycleBudget, budget);
}

TEST_F(GbCpuFlowTest, ReadModifyWriteBelow8000GoesToTheBankController) {
  static std::vector<std::pair<uint16_t, uint8_t>> writes;
  writes.clear();
  m.cartridge.mbcWriter = [](GbMachine&, uint16_t address, uint8_t value) {
    writes.emplace_back(address, value);
  };
  memory[0x2000] = 0x41;
  Load({0x21, 0x00, 0x20, 0x34});  // LD HL,2000; INC (HL)
  Steps(2);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], std::make_pair(uint16_t{0x2000}, uint8_t{0x42}));
  EXPECT_EQ(memory[0x2000], 0x41);
}

}  // namespace
