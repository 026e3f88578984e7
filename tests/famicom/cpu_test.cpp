// The 6502 core on a fake bus: addressing and pointer wraps, access routing, cycle counts,
// decimal mode, the status byte, and the slice end with its interrupts.
#include <gtest/gtest.h>

#include <array>

#include "cpu_fixture.h"
#include "driver/emu.h"

namespace {

struct Registers {
  uint8_t a = 0, x = 0, y = 0, p = 0x04;  // p: the status byte as pushed
};

struct CpuCase {
  const char* name;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> memory;  // program at 0x8000
  Registers before;
  Registers after;
  uint16_t pc;
  int32_t cycles;
  std::vector<FcBusCall> calls;
  std::vector<std::pair<uint16_t, uint8_t>> expect;  // memory after
};

class FcCpuInstruction : public FcCpuFixture, public ::testing::WithParamInterface<CpuCase> {};

TEST_P(FcCpuInstruction, RegistersCyclesAndBusCalls) {
  const CpuCase& c = GetParam();
  for (const auto& [address, bytes] : c.memory) Poke(address, bytes);
  m.cpu.A = c.before.a;
  m.cpu.X = c.before.x;
  m.cpu.Y = c.before.y;
  FcCpuUnpackStatus(m.cpu, c.before.p);
  EXPECT_EQ(Step(), c.cycles);
  EXPECT_EQ(m.cpu.PC, c.pc);
  EXPECT_EQ(m.cpu.A, c.after.a);
  EXPECT_EQ(m.cpu.X, c.after.x);
  EXPECT_EQ(m.cpu.Y, c.after.y);
  EXPECT_EQ(FcCpuPackStatus(m.cpu), c.after.p);
  EXPECT_EQ(calls, c.calls);
  for (const auto& [address, value] : c.expect) EXPECT_EQ(memory[address], value) << address;
}

constexpr uint8_t kI = 0x04, kC = 0x01, kZ = 0x02, kD = 0x08, kN = 0x80, kV = 0x40;

// clang-format off
const CpuCase kCases[] = {
    // Pointer wraps: the byte after zero-page 0xFF is RAM byte 0x100, not 0x00.
    {"IndexedIndirectPointerAtFF",
     {{0x8000, {0xA1, 0xFF}}, {0x00FF, {0x34}}, {0x0100, {0x12}}, {0x0000, {0x99}}, {0x1234, {0x55}}},
     {}, {0x55, 0, 0, kI}, 0x8002, 6, {}, {}},
    {"IndirectIndexedPointerAtFFWrapsAtFFFF",
     {{0x8000, {0xB1, 0xFF}}, {0x00FF, {0xFF}}, {0x0100, {0xFF}}, {0x0001, {0x80}}},
     {0, 0, 2, kI}, {0x80, 0, 2, kI | kN}, 0x8002, 5, {}, {}},
    {"JumpIndirectStaysInPage",
     {{0x8000, {0x6C, 0xFF, 0x12}}, {0x12FF, {0x00}}, {0x1200, {0x90}}, {0x1300, {0x70}}},
     {}, {0, 0, 0, kI}, 0x9000, 6, {}, {}},
    {"ZeroPageIndexWraps",
     {{0x8000, {0xB5, 0xF0}}, {0x0010, {0x07}}, {0x0110, {0x99}}},
     {0, 0x20, 0, kI}, {0x07, 0x20, 0, kI}, 0x8002, 4, {}, {}},
    // Cycle differences: no page-crossing penalty, taken branch 3 even across a page.
    {"IndexedReadAcrossPageCostsNoExtra",
     {{0x8000, {0xBD, 0xFF, 0x12}}, {0x1300, {0x01}}},
     {0, 1, 0, kI}, {0x01, 1, 0, kI}, 0x8003, 4, {}, {}},
    {"TakenBranchAcrossPage", {{0x8000, {0xD0, 0x80}}}, {0, 0, 0, kI}, {0, 0, 0, kI}, 0x7F82, 3, {}, {}},
    {"BranchNotTaken", {{0x8000, {0xF0, 0x10}}}, {0, 0, 0, kI}, {0, 0, 0, kI}, 0x8002, 2, {}, {}},
    {"UndefinedOpcodeIsFiveCycleNop", {{0x8000, {0xFF, 0xA9, 0x01}}}, {}, {0, 0, 0, kI}, 0x8001, 5, {}, {}},
    // Access routing.
    {"IncInIoWindowReadsThenWrites",
     {{0x8000, {0xEE, 0x05, 0x40}}, {0x4005, {0x41}}},
     {}, {0, 0, 0, kI}, 0x8003, 6, {{'r', 0x4005, 0x41}, {'w', 0x4005, 0x42}}, {}},
    {"IncOfBatteryRamIsInPlace",
     {{0x8000, {0xEE, 0x00, 0x60}}, {0x6000, {0x7F}}},
     {}, {0, 0, 0, kI | kN}, 0x8003, 6, {}, {{0x6000, 0x80}}},
    {"IncOfRomGoesToTheMapper",
     {{0x8000, {0xFE, 0x00, 0x80}}},
     {}, {0, 0, 0, kI | kN}, 0x8003, 6, {{'m', 0x8000, 0xFF}}, {{0x8000, 0xFE}}},
    {"StoreToRomGoesToTheMapper",
     {{0x8000, {0x8D, 0x00, 0xC0}}}, {0x5A, 0, 0, kI}, {0x5A, 0, 0, kI}, 0x8003, 4,
     {{'m', 0xC000, 0x5A}}, {{0xC000, 0x00}}},
    {"LoadFromIoWindow",
     {{0x8000, {0xAD, 0x16, 0x40}}, {0x4016, {0x81}}},
     {}, {0x81, 0, 0, kI | kN}, 0x8003, 4, {{'r', 0x4016, 0x81}}, {}},
    {"ZeroPageNeverCallsOut",
     {{0x8000, {0xE6, 0x20}}, {0x0020, {0xFF}}}, {}, {0, 0, 0, kI | kZ}, 0x8002, 5, {}, {{0x0020, 0}}},
    // Decimal mode.
    {"DecimalAdd", {{0x8000, {0x69, 0x01}}}, {0x09, 0, 0, kI | kD}, {0x10, 0, 0, kI | kD}, 0x8002, 2, {}, {}},
    {"DecimalAddCarriesOut", {{0x8000, {0x69, 0x01}}}, {0x99, 0, 0, kI | kD}, {0x00, 0, 0, kI | kD | kC | kZ}, 0x8002, 2, {}, {}},
    {"DecimalSubtract", {{0x8000, {0xE9, 0x01}}}, {0x10, 0, 0, kI | kD | kC}, {0x09, 0, 0, kI | kD | kC}, 0x8002, 2, {}, {}},
    {"DecimalSubtractBorrows", {{0x8000, {0xE9, 0x01}}}, {0x00, 0, 0, kI | kD | kC}, {0x99, 0, 0, kI | kD | kN}, 0x8002, 2, {}, {}},
    {"BinaryAddOverflow", {{0x8000, {0x69, 0x01}}}, {0x7F, 0, 0, kI}, {0x80, 0, 0, kI | kN | kV}, 0x8002, 2, {}, {}},
    {"BinarySubtractBorrow", {{0x8000, {0xE9, 0x01}}}, {0x00, 0, 0, kI | kC}, {0xFF, 0, 0, kI | kN}, 0x8002, 2, {}, {}},
    // Flags of compare, bit and shifts.
    {"CompareEqualSetsCarryAndZero", {{0x8000, {0xC9, 0x40}}}, {0x40, 0, 0, kI}, {0x40, 0, 0, kI | kC | kZ}, 0x8002, 2, {}, {}},
    {"BitTakesNAndVFromOperand", {{0x8000, {0x24, 0x10}}, {0x0010, {0xC0}}}, {0x01, 0, 0, kI}, {0x01, 0, 0, kI | kN | kV | kZ}, 0x8002, 3, {}, {}},
    {"RotateRightThroughCarry", {{0x8000, {0x6A}}}, {0x01, 0, 0, kI | kC}, {0x80, 0, 0, kI | kC | kN}, 0x8001, 2, {}, {}},
    {"TransferToStackKeepsFlags", {{0x8000, {0x9A}}}, {0, 0x00, 0, kI}, {0, 0x00, 0, kI}, 0x8001, 2, {}, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Core, FcCpuInstruction, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

using FcCpuStack = FcCpuFixture;

TEST_F(FcCpuStack, ResetThenPhpPushes14) {
  Poke(0xFFFC, {0x00, 0xC0});
  Poke(0xC000, {0x08});
  FcCpuReset(m);
  EXPECT_EQ(m.cpu.PC, 0xC000);
  EXPECT_EQ(m.cpu.S, 0xFF);
  EXPECT_EQ(FcCpuPackStatus(m.cpu), kI);  // I set, Z clear, bit 5 never set
  EXPECT_EQ(Step(), 3);
  EXPECT_EQ(memory[0x1FF], 0x14);
  EXPECT_EQ(m.cpu.flagB, 1);  // B stays set
}

TEST_F(FcCpuStack, JsrRtsAndBrkRti) {
  Poke(0x8000, {0x20, 0x00, 0x90});  // JSR 0x9000
  Poke(0x9000, {0x60});              // RTS
  EXPECT_EQ(Step(), 6);
  EXPECT_EQ(m.cpu.PC, 0x9000);
  EXPECT_EQ(memory[0x1FF], 0x80);
  EXPECT_EQ(memory[0x1FE], 0x02);  // address of JSR's last byte
  EXPECT_EQ(Step(), 6);
  EXPECT_EQ(m.cpu.PC, 0x8003);

  Poke(0x8003, {0x00});  // BRK
  Poke(0xFFFE, {0x00, 0xA0});
  Poke(0xA000, {0x40});  // RTI
  m.cpu.flagD = 1;
  m.cpu.flagI = 0;
  EXPECT_EQ(Step(), 7);
  EXPECT_EQ(m.cpu.PC, 0xA000);
  EXPECT_EQ(memory[0x1FE], 0x05);  // PC + 2
  EXPECT_EQ(memory[0x1FD], kD | 0x10);
  EXPECT_EQ(m.cpu.flagD, 0);
  EXPECT_NE(m.cpu.flagI, 0);
  EXPECT_EQ(Step(), 6);
  EXPECT_EQ(m.cpu.PC, 0x8005);  // RTI adds nothing
  EXPECT_NE(m.cpu.flagD, 0);
  EXPECT_EQ(m.cpu.S, 0xFF);
}

TEST_F(FcCpuStack, PulledStatusRoundTrips) {
  for (int p = 0; p < 256; ++p) {
    FcCpuUnpackStatus(m.cpu, static_cast<uint8_t>(p));
    EXPECT_EQ(FcCpuPackStatus(m.cpu), p & ~0x20) << p;
  }
}

// ---- Slice ends ---------------------------------------------------------------------------
class FcCpuSlices : public FcCpuFixture {
 protected:
  void SetUp() override {
    FcCpuFixture::SetUp();
    Poke(0xFFFA, {0x00, 0x90});  // NMI handler: RTI
    Poke(0xFFFE, {0x00, 0xA0});  // IRQ handler: RTI
    Poke(0x9000, {0x40});
    Poke(0xA000, {0x40});
  }
  // Runs the loop for `slices` slice ends (the machine's running flag cleared by the line step).
  void RunSlices(int slices) {
    int seen = 0;
    auto inner = lineStep;
    lineStep = [this, &seen, slices, inner] {
      if (++seen >= slices) m.running = 0;
      return inner ? inner() : 0;
    };
    FcCpuRun(m);
    lineStep = inner;
  }
};

TEST_F(FcCpuSlices, WaitOpcodeResumesAfterItselfOnNmi) {
  Poke(0x8000, {0x02, 0xE8, 0x02});  // wait, INX, wait
  int line = 0;
  lineStep = [&line] { return ++line == 3 ? 1 : 0; };
  RunSlices(2);
  EXPECT_EQ(m.cpu.PC, 0x8000);       // idles on the wait opcode
  EXPECT_EQ(m.cpu.CyclesLeft, 112);  // one empty slice per line
  RunSlices(1);                      // third slice end: NMI
  EXPECT_EQ(m.cpu.PC, 0x9000);
  EXPECT_EQ(memory[0x1FE], 0x01);  // pushed PC is past the wait opcode
  RunSlices(1);
  EXPECT_EQ(m.cpu.PC, 0x8002);  // RTI, INX, then the second wait
  EXPECT_EQ(m.cpu.X, 1);
}

TEST_F(FcCpuSlices, IrqWaitsForClearedIFlagAndNmiComesFirst) {
  Poke(0x8000, {0xEA, 0xEA, 0x4C, 0x00, 0x80});
  int line = 0;
  irqPoll = [&line] { return line == 1 ? 1 : 0; };  // one request, then the source is quiet
  lineStep = [&line] { return ++line == 1 ? 1 : 0; };
  m.cpu.flagI = 1;
  RunSlices(1);  // NMI and IRQ requested together: NMI taken
  EXPECT_EQ(m.cpu.PC, 0x9000);
  EXPECT_EQ(m.cpu.IntPending, kFcIntIrq);
  RunSlices(3);  // the handler returns, I is still set
  EXPECT_EQ(m.cpu.IntPending, kFcIntIrq);
  Poke(0x8000, {0x58});  // CLI
  m.cpu.PC = 0x8000;
  RunSlices(1);
  EXPECT_EQ(m.cpu.PC, 0xA000);
  EXPECT_EQ(m.cpu.IntPending, 0u);
  EXPECT_EQ(memory[0x100 + m.cpu.S + 1], 0x00);  // pushed P: I clear, B clear
}

TEST_F(FcCpuSlices, OvershootShortensTheNextSlice) {
  Poke(0x8000, {0x4C, 0x00, 0x80});  // JMP to itself, 3 cycles
  RunSlices(1);
  // 113 cycles then 0 left: 38 jumps run (114 cycles), the 38th ends at -1.
  EXPECT_EQ(m.cpu.CyclesLeft, 112);
}

TEST_F(FcCpuSlices, RunReturnsWithNmiTakenAtTheStoppingSliceEnd) {
  Poke(0x8000, {0x4C, 0x00, 0x80});
  lineStep = [] { return 1; };
  RunSlices(1);
  EXPECT_EQ(m.cpu.PC, 0x9000);
}

// ---- Pages that are not neighbours in host memory --------------------------------------
// Page 17 (0x8800-0x8FFF) is pointed at a block of its own, so code that runs on from page 16
// must find its bytes through the page table, not behind page 16 in the flat array.
class FcCpuSeparatePages : public FcCpuSlices {
 protected:
  void SetUp() override {
    FcCpuSlices::SetUp();
    page.fill(0);
    m.memory.cpuPages[17] = page.data();
  }

 public:
  static std::array<uint8_t, 0x800> page;
};
std::array<uint8_t, 0x800> FcCpuSeparatePages::page;

TEST_F(FcCpuSeparatePages, InstructionAcrossThePageEndTakesOperandsFromTheNextPage) {
  Poke(0x87FE, {0xAD, 0x34});  // LDA $1234, its high byte in the next page
  Poke(0x8800, {0x56});        // what the flat array holds behind page 16
  page[0] = 0x12;
  Poke(0x1234, {0x77});
  m.cpu.PC = 0x87FE;
  EXPECT_EQ(Step(), 4);
  EXPECT_EQ(m.cpu.A, 0x77);
  EXPECT_EQ(m.cpu.PC, 0x8801);
}

TEST_F(FcCpuSeparatePages, RunLoopFollowsPcIntoTheNextPage) {
  for (uint16_t address = 0x8700; address < 0x8800; ++address) Poke(address, {0xEA});  // NOPs
  Poke(0x8800, {0xCA, 0x4C, 0x01, 0x88});  // behind page 16 in the flat array: DEX
  page[0] = 0xE8;                          // the mapped page: INX, then JMP to itself
  page[1] = 0x4C;
  page[2] = 0x01;
  page[3] = 0x88;
  m.cpu.PC = 0x8700;
  RunSlices(8);  // 256 NOPs take 512 cycles, under five slices
  EXPECT_EQ(m.cpu.X, 1);
  EXPECT_EQ(m.cpu.PC, 0x8801);
}

TEST_F(FcCpuSeparatePages, BankSwitchTakesEffectAtTheNextInstruction) {
  // The mapper write maps the separate block at 0x8000; the code after the store comes from it.
  m.bus.mapperWrite = [](FcMachine& machine, uint16_t, uint8_t) {
    machine.memory.cpuPages[16] = page.data();
  };
  Poke(0x8000, {0x8D, 0x00, 0x80, 0xCA, 0x4C, 0x04, 0x80});  // STA $8000, DEX, JMP $8004
  page[3] = 0xE8;                                            // INX, JMP $8004
  page[4] = 0x4C;
  page[5] = 0x04;
  page[6] = 0x80;
  RunSlices(1);
  EXPECT_EQ(m.cpu.X, 1);
  EXPECT_EQ(m.cpu.PC, 0x8004);
}

}  // namespace
