// 65816 instructions on the fake bus: each row runs a short program from 00:8000 and checks the
// registers, the packed status byte, memory and the cycles charged.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus_fixture.h"

namespace {

// Table-driven checks of single 65816 instructions and short sequences. Four tables of rows feed
// one parameterised test, which writes the program and the row's bytes to the bus, loads the
// registers, executes the requested number of steps and compares the resulting state. Rows name
// only what differs from the register defaults, and the expected state starts from those same
// defaults rather than from the starting state. A value set before the run that should survive it
// must therefore be repeated in the expected half. Designated initialisers also require the fields
// to stay in their declared order.
struct Regs {
  // A is the full 16 bits even when the accumulator is 8 bits wide, so rows can show that the high
  // byte survives: loading 0x00 over 0x1234 gives 0x1200. With S at 0x01FF the first pushed byte
  // lands at 0x0001FF, and pushing a word leaves S at 0x01FD.
  uint16_t A = 0, X = 0, Y = 0, S = 0x01FF, D = 0;
  // Plain bank number, 0x7E for example; the test shifts it into bits 16 to 23 because the
  // processor state holds it that way.
  uint8_t DBR = 0;
  // No row overrides this in its starting state, so a row that goes straight on expects 0x8000
  // plus the bytes consumed. Rows that omit PC from the expected half claim that the instruction
  // stays on itself, as WAI and an unfinished MVN do.
  uint16_t PC = 0x8000;
  // Also a plain bank number. It decides where the program is placed: with 1 the bytes go to
  // 0x018000.
  uint8_t PBR = 0;
  // Rows build the expected flags by ORing onto this: 0x7F + 1 = 0x80 sets N and V, hence 0x34 |
  // 0xC0. Z is clear here although A starts at 0, so an instruction that yields zero must state
  // 0x36.
  uint8_t P = 0x34;  // I, X, M: the reset state
  // Kept apart from P because the packed status byte has no bit for it. Native-mode rows need .E =
  // 0 in both halves, or the expected half silently asks for emulation mode.
  uint8_t E = 1;
};

using Bytes = std::vector<std::pair<uint32_t, uint8_t>>;

// Rows fill this by position, so inserting or reordering a field shifts the meaning of every table
// entry after it.
struct CpuCase {
  // Becomes the last part of the test's name, so it has to be unique within its table and made of
  // letters, digits or underscores, as GoogleTest demands.
  const char* name;
  // Opcode and operand bytes in memory order, low byte first: A9 00 80 loads 0x8000 when the
  // accumulator is 16 bits wide. It may hold several instructions; the step count decides how many
  // run.
  std::vector<uint8_t> program;
  Regs before;
  // Keys are 24-bit addresses, bank in the top byte. Rows about carrying or wrapping often fill
  // both candidate addresses with different values: 0x7EFFFF + 2 must read 0x66 from 0x7F0001, and
  // a wrap inside the bank would give 0x55 from 0x7E0001 instead.
  Bytes memoryBefore;
  Regs after;
  // Only the listed addresses are checked, so an unwanted write elsewhere goes unnoticed unless
  // the row lists a neighbour with its old value, as the 8-bit STZ row does with 0x7E3001.
  Bytes memoryAfter;
  // Total over all steps, not per instruction: three MVN steps at 7 cycles each make 21.
  int cycles;
  // A block move handles one byte per step, so moving three bytes takes 3 here although the
  // program holds a single instruction.
  int steps = 1;
};

// Status bytes for native-mode cases: which registers are 16 bits wide (M = 0x20, X = 0x10).
constexpr uint8_t kNative8 = 0x30;
// A clear width bit means 16 bits, so this value has only the X bit set. Flags are ORed on top, as
// in 0x10 | 0x80 for a negative result; XOR with 0x30 swaps the two widths, giving 0x20.
constexpr uint8_t kNativeM16 = 0x10;  // 16-bit accumulator, 8-bit index
constexpr uint8_t kNativeX16 = 0x20;  // 8-bit accumulator, 16-bit index
constexpr uint8_t kNative16 = 0x00;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// case type. Without it a failure would print the struct as raw bytes.
void PrintTo(const CpuCase& c, std::ostream* os) { *os << c.name; }

// Passed to each instantiation as the name generator, so a row runs as
// Addressing/SfcCpuInstructionTest.Executes/LdaImm8 instead of ending in an index that shifts when
// rows are added.
std::string PrintName(const ::testing::TestParamInfo<CpuCase>& info) { return info.param.name; }

// The bus fixture supplies the machine and the memory helpers, the parameter interface supplies
// the row. GoogleTest constructs a new fixture object for each row.
class SfcCpuInstructionTest : public SfcCpuBusTest,
                              public ::testing::WithParamInterface<CpuCase> {};

TEST_P(SfcCpuInstructionTest, Executes) {
  const CpuCase& c = GetParam();
  // Bank and PC combine into one 24-bit address: PBR 1 and PC 0x8000 give 0x018000.
  Poke((static_cast<uint32_t>(c.before.PBR) << 16) | c.before.PC, c.program);
  // Runs after the program is in place, so a row's byte wins if the two overlap.
  for (auto [address, value] : c.memoryBefore) Poke(address, {value});
  const Regs& b = c.before;
  m.cpu.A = b.A;
  m.cpu.X = b.X;
  m.cpu.Y = b.Y;
  m.cpu.S = b.S;
  // Not limited to page-aligned values: with D = 0x00F0 an operand of 0x20 reads 0x000110, even in
  // emulation mode.
  m.cpu.D = b.D;
  // Stored already shifted, so bank 0x7E becomes 0x7E0000.
  m.cpu.DBR = static_cast<uint32_t>(b.DBR) << 16;
  m.cpu.PC = b.PC;
  m.cpu.PBR = static_cast<uint32_t>(b.PBR) << 16;
  // Spreads the packed byte over the separate flags of the processor state. E is not among its
  // bits and has to be set on its own.
  SfcCpuUnpackStatus(m, b.P);
  // Mode and width bits are set independently, which lets a row start in emulation mode with M and
  // X clear. The REP row ends up that way and still loads one byte, 0x34, whereas the row that
  // leaves emulation by XCE loads the word 0x1234 from the same operand bytes.
  m.cpu.flagE = b.E;
  // The budget that instructions count down. WAI uses up whatever is left, so its row expects
  // exactly 1000; changing this number means changing that row and the subtraction at the end too.
  m.cpu.cyclesLeft = 1000;
  // The row's step count ends the loop, not the cycle budget.
  for (int i = 0; i < c.steps; ++i) SfcCpuStep(m);

  // All comparisons below use EXPECT, so one failing row reports every mismatch together instead
  // of stopping at the first.
  const Regs& a = c.after;
  // Compares all 16 bits, which catches an 8-bit operation that disturbs the high byte: ROR of
  // 0x1202 with carry set must give 0x1281.
  EXPECT_EQ(m.cpu.A, a.A);
  // Checks the high byte of the index too: switching to 8-bit index registers must turn 0x1234
  // into 0x0034.
  EXPECT_EQ(m.cpu.X, a.X);
  EXPECT_EQ(m.cpu.Y, a.Y);
  // The stack pointer is compared in full because it may leave page 1: a push at 0x0100 must end
  // at 0x00FF, not 0x01FF.
  EXPECT_EQ(m.cpu.S, a.S);
  EXPECT_EQ(m.cpu.D, a.D);
  EXPECT_EQ(m.cpu.DBR, static_cast<uint32_t>(a.DBR) << 16);
  // Also reveals a wrong operand width, since an immediate load ends at 0x8002 with a byte operand
  // and at 0x8003 with a word.
  EXPECT_EQ(m.cpu.PC, a.PC);
  EXPECT_EQ(m.cpu.PBR, static_cast<uint32_t>(a.PBR) << 16);
  // Packing the flags again checks them in one comparison, including those the instruction should
  // leave alone. Comparing 0x40 with 0x40 adds Z and C to 0x34, giving 0x37.
  EXPECT_EQ(SfcCpuPackStatus(m), a.P);
  EXPECT_EQ(m.cpu.flagE, a.E);
  // An empty list checks nothing. The 8-bit STX row expects 0x00 at an address it never filled, so
  // it relies on untouched memory reading as zero.
  for (auto [address, value] : c.memoryAfter)
    EXPECT_EQ(Peek(address), value) << std::hex << address;
  // Must use the same 1000 as the starting budget: a taken BNE leaves 997, so 3 were charged.
  EXPECT_EQ(1000 - m.cpu.cyclesLeft, c.cycles);
}

// Loads through every addressing mode, including where sums wrap and where they carry.
// The case tables keep one case to a line or two, as they read best (not formatted).
// clang-format off
const CpuCase kAddressingCases[] = {
    {"LdaImm8", {0xA9, 0x12}, {}, {}, {.A = 0x12, .PC = 0x8002}, {}, 2},
    {"LdaImm16", {0xA9, 0x00, 0x80}, {.P = kNativeM16, .E = 0}, {},
     {.A = 0x8000, .PC = 0x8003, .P = kNativeM16 | 0x80, .E = 0}, {}, 2},
    {"LdaImm8KeepsB", {0xA9, 0x00}, {.A = 0x1234}, {}, {.A = 0x1200, .PC = 0x8002, .P = 0x36}, {}, 2},
    {"LdaDpNoWrapInEmulation", {0xA5, 0x20}, {.D = 0x00F0}, {{0x000110, 0x77}},
     {.A = 0x77, .D = 0x00F0, .PC = 0x8002}, {}, 3},
    {"LdaDpXWrapsIn16Bits", {0xB5, 0x10}, {.X = 0x05, .D = 0xFFF0}, {{0x000005, 0x42}},
     {.A = 0x42, .X = 0x05, .D = 0xFFF0, .PC = 0x8002}, {}, 4},
    {"LdaDpIndPointerReachesBank1", {0xB2, 0x20}, {.D = 0xFFF0, .DBR = 0x7E, .P = kNative8, .E = 0},
     {{0x010010, 0x34}, {0x010011, 0x12}, {0x7E1234, 0x99}},
     {.A = 0x99, .D = 0xFFF0, .DBR = 0x7E, .PC = 0x8002, .P = kNative8 | 0x80, .E = 0}, {}, 5},
    {"LdaDpIndX", {0xA1, 0x10}, {.X = 0x04, .DBR = 0x7F, .P = kNative8, .E = 0},
     {{0x000014, 0x00}, {0x000015, 0x30}, {0x7F3000, 0x01}},
     {.A = 0x01, .X = 0x04, .DBR = 0x7F, .PC = 0x8002, .P = kNative8, .E = 0}, {}, 6},
    {"LdaDpIndYCarriesIntoBank", {0xB1, 0x10}, {.Y = 0x02, .DBR = 0x7E, .P = kNative8, .E = 0},
     {{0x000010, 0xFF}, {0x000011, 0xFF}, {0x7F0001, 0x66}, {0x7E0001, 0x55}},
     {.A = 0x66, .Y = 0x02, .DBR = 0x7E, .PC = 0x8002, .P = kNative8, .E = 0}, {}, 5},
    {"LdaAbsXWrapsInBank", {0xBD, 0xFF, 0xFF}, {.X = 0x02, .DBR = 0x7E, .P = kNative8, .E = 0},
     {{0x7F0001, 0x66}, {0x7E0001, 0x55}},
     {.A = 0x55, .X = 0x02, .DBR = 0x7E, .PC = 0x8003, .P = kNative8, .E = 0}, {}, 4},
    {"LdaAbsY16", {0xB9, 0x00, 0x20}, {.Y = 0x0010, .DBR = 0x7E, .P = kNative16, .E = 0},
     {{0x7E2010, 0x34}, {0x7E2011, 0x12}},
     {.A = 0x1234, .Y = 0x0010, .DBR = 0x7E, .PC = 0x8003, .P = kNative16, .E = 0}, {}, 4},
    {"LdaLongXCarriesIntoBank", {0xBF, 0xFF, 0xFF, 0x7E}, {.X = 0x02, .P = kNative8, .E = 0},
     {{0x7F0001, 0x66}}, {.A = 0x66, .X = 0x02, .PC = 0x8004, .P = kNative8, .E = 0}, {}, 5},
    {"LdaDpLongY", {0xB7, 0x10}, {.Y = 0x0003, .P = kNativeM16, .E = 0},
     {{0x000010, 0xFE}, {0x000011, 0xFF}, {0x000012, 0x7E}, {0x7F0001, 0xCD}, {0x7F0002, 0xAB}},
     {.A = 0xABCD, .Y = 0x0003, .PC = 0x8002, .P = kNativeM16 | 0x80, .E = 0}, {}, 6},
    {"LdaSr", {0xA3, 0x02}, {.S = 0x01F0, .P = kNative8, .E = 0}, {{0x0001F2, 0x00}},
     {.S = 0x01F0, .PC = 0x8002, .P = kNative8 | 0x02, .E = 0}, {}, 4},
    {"LdaSrIndYWrapsInBank", {0xB3, 0x01}, {.Y = 0x0002, .S = 0x01F0, .DBR = 0x7E, .P = kNative8, .E = 0},
     {{0x0001F1, 0xFF}, {0x0001F2, 0xFF}, {0x7E0001, 0x21}, {0x7F0001, 0x99}},
     {.A = 0x21, .Y = 0x0002, .S = 0x01F0, .DBR = 0x7E, .PC = 0x8002, .P = kNative8, .E = 0}, {}, 7},
    {"LdxDpY16", {0xB6, 0x10}, {.Y = 0x0001, .P = kNativeX16, .E = 0}, {{0x000011, 0x00}, {0x000012, 0x80}},
     {.X = 0x8000, .Y = 0x0001, .PC = 0x8002, .P = kNativeX16 | 0x80, .E = 0}, {}, 4},
    {"StaAbs16", {0x8D, 0x00, 0x30}, {.A = 0xBEEF, .DBR = 0x7E, .P = kNativeM16, .E = 0}, {},
     {.A = 0xBEEF, .DBR = 0x7E, .PC = 0x8003, .P = kNativeM16, .E = 0}, {{0x7E3000, 0xEF}, {0x7E3001, 0xBE}}, 4},
    {"StzAbs8LeavesNext", {0x9C, 0x00, 0x30}, {.DBR = 0x7E, .P = kNative8, .E = 0},
     {{0x7E3000, 0x11}, {0x7E3001, 0x22}},
     {.DBR = 0x7E, .PC = 0x8003, .P = kNative8, .E = 0}, {{0x7E3000, 0x00}, {0x7E3001, 0x22}}, 4},
    {"StxDp8", {0x86, 0x40}, {.X = 0x0077, .P = kNative8, .E = 0}, {},
     {.X = 0x0077, .PC = 0x8002, .P = kNative8, .E = 0}, {{0x000040, 0x77}, {0x000041, 0x00}}, 3},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Addressing, SfcCpuInstructionTest, ::testing::ValuesIn(kAddressingCases),
                         PrintName);

// Arithmetic and logic in both widths, binary and decimal.
// clang-format off
const CpuCase kArithmeticCases[] = {
    {"AdcBinaryOverflow", {0x69, 0x01}, {.A = 0x7F}, {}, {.A = 0x80, .PC = 0x8002, .P = 0x34 | 0xC0}, {}, 2},
    {"AdcBinaryCarry16", {0x69, 0x01, 0x00}, {.A = 0xFFFF, .P = kNativeM16, .E = 0}, {},
     {.A = 0x0000, .PC = 0x8003, .P = kNativeM16 | 0x03, .E = 0}, {}, 2},
    {"AdcDecimalWraps", {0x69, 0x01}, {.A = 0x99, .P = 0x34 | 0x08 | 0x40}, {},
     {.A = 0x00, .PC = 0x8002, .P = 0x34 | 0x08 | 0x40 | 0x03}, {}, 2},
    {"AdcDecimal16", {0x69, 0x01, 0x00}, {.A = 0x1999, .P = kNativeM16 | 0x08, .E = 0}, {},
     {.A = 0x2000, .PC = 0x8003, .P = kNativeM16 | 0x08, .E = 0}, {}, 2},
    {"AdcDecimalWithCarryIn", {0x69, 0x25}, {.A = 0x48, .P = 0x34 | 0x09}, {},
     {.A = 0x74, .PC = 0x8002, .P = 0x34 | 0x08}, {}, 2},
    {"SbcDecimal", {0xE9, 0x01}, {.A = 0x10, .P = 0x34 | 0x09}, {},
     {.A = 0x09, .PC = 0x8002, .P = 0x34 | 0x09}, {}, 2},
    {"SbcDecimalBorrow", {0xE9, 0x01}, {.A = 0x00, .P = 0x34 | 0x09}, {},
     {.A = 0x99, .PC = 0x8002, .P = 0x34 | 0x08 | 0x80}, {}, 2},
    {"SbcDecimal16", {0xE9, 0x01, 0x00}, {.A = 0x1000, .P = kNativeM16 | 0x09, .E = 0}, {},
     {.A = 0x0999, .PC = 0x8003, .P = kNativeM16 | 0x09, .E = 0}, {}, 2},
    {"SbcBinaryBorrow16", {0xE9, 0x01, 0x00}, {.A = 0x0000, .P = kNativeM16 | 0x01, .E = 0}, {},
     {.A = 0xFFFF, .PC = 0x8003, .P = kNativeM16 | 0x80, .E = 0}, {}, 2},
    {"SbcBinaryOverflow", {0xE9, 0x01}, {.A = 0x80, .P = 0x35}, {}, {.A = 0x7F, .PC = 0x8002, .P = 0x35 | 0x40}, {}, 2},
    {"CmpSetsCarryWhenEqual", {0xC9, 0x40}, {.A = 0x40}, {}, {.A = 0x40, .PC = 0x8002, .P = 0x37}, {}, 2},
    {"Cpx16Below", {0xE0, 0x01, 0x80}, {.X = 0x8000, .P = kNativeX16, .E = 0}, {},
     {.X = 0x8000, .PC = 0x8003, .P = kNativeX16 | 0x80, .E = 0}, {}, 2},
    {"BitImmOnlyZ", {0x89, 0x80}, {.P = 0x34 | 0xC0}, {}, {.PC = 0x8002, .P = 0x34 | 0xC2}, {}, 2},
    {"BitAbsTakesNV16", {0x2C, 0x00, 0x30}, {.A = 0x0001, .P = kNativeM16, .E = 0}, {{0x003000, 0x01}, {0x003001, 0xC0}},
     {.A = 0x0001, .PC = 0x8003, .P = kNativeM16 | 0xC0, .E = 0}, {}, 4},
    {"Tsb", {0x04, 0x10}, {.A = 0x0F}, {{0x000010, 0xF0}}, {.A = 0x0F, .PC = 0x8002, .P = 0x36}, {{0x000010, 0xFF}}, 5},
    {"Trb", {0x14, 0x10}, {.A = 0x0F}, {{0x000010, 0xFF}}, {.A = 0x0F, .PC = 0x8002, .P = 0x34}, {{0x000010, 0xF0}}, 5},
    {"AslA16", {0x0A}, {.A = 0x8001, .P = kNativeM16, .E = 0}, {}, {.A = 0x0002, .PC = 0x8001, .P = kNativeM16 | 0x01, .E = 0}, {}, 2},
    {"RorAKeepsB", {0x6A}, {.A = 0x1202, .P = 0x35}, {}, {.A = 0x1281, .PC = 0x8001, .P = 0x34 | 0x80}, {}, 2},
    {"IncAbs16Wraps", {0xEE, 0x00, 0x30}, {.P = kNativeM16, .E = 0}, {{0x003000, 0xFF}, {0x003001, 0xFF}},
     {.PC = 0x8003, .P = kNativeM16 | 0x02, .E = 0}, {{0x003000, 0x00}, {0x003001, 0x00}}, 6},
    {"DecAbsCostsFour", {0xCE, 0x00, 0x30}, {}, {{0x003000, 0x01}}, {.PC = 0x8003, .P = 0x36}, {{0x003000, 0x00}}, 4},
    {"Dex8Wraps", {0xCA}, {.X = 0x00, .P = kNative8, .E = 0}, {}, {.X = 0xFF, .PC = 0x8001, .P = kNative8 | 0x80, .E = 0}, {}, 2},
    {"Eor16", {0x49, 0xFF, 0xFF}, {.A = 0x00FF, .P = kNativeM16, .E = 0}, {}, {.A = 0xFF00, .PC = 0x8003, .P = kNativeM16 | 0x80, .E = 0}, {}, 2},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Arithmetic, SfcCpuInstructionTest, ::testing::ValuesIn(kArithmeticCases),
                         PrintName);

// Transfers, the stack and the width-changing instructions.
// clang-format off
const CpuCase kRegisterCases[] = {
    {"TaxTakesFullA", {0xAA}, {.A = 0x1234, .P = kNativeX16, .E = 0}, {}, {.A = 0x1234, .X = 0x1234, .PC = 0x8001, .P = kNativeX16, .E = 0}, {}, 2},
    {"TxaKeepsB", {0x8A}, {.A = 0x1234, .X = 0x0080, .P = kNative8, .E = 0}, {}, {.A = 0x1280, .X = 0x0080, .PC = 0x8001, .P = kNative8 | 0x80, .E = 0}, {}, 2},
    {"TsxIndex8", {0xBA}, {.S = 0x1FF0, .P = kNative8, .E = 0}, {}, {.X = 0xF0, .S = 0x1FF0, .PC = 0x8001, .P = kNative8 | 0x80, .E = 0}, {}, 2},
    {"TcsAlways16NoFlags", {0x1B}, {.A = 0x0000}, {}, {.S = 0x0000, .PC = 0x8001}, {}, 2},
    {"TdcSetsFlags16", {0x7B}, {.D = 0x8000}, {}, {.A = 0x8000, .D = 0x8000, .PC = 0x8001, .P = 0x34 | 0x80}, {}, 2},
    {"Xba", {0xEB}, {.A = 0x00FF}, {}, {.A = 0xFF00, .PC = 0x8001, .P = 0x36}, {}, 3},
    {"PhaNotConfinedToPage1", {0x48}, {.A = 0x42, .S = 0x0100}, {}, {.A = 0x42, .S = 0x00FF, .PC = 0x8001}, {{0x000100, 0x42}}, 3},
    {"Pla16", {0x68}, {.S = 0x01FD, .P = kNativeM16, .E = 0}, {{0x0001FE, 0x00}, {0x0001FF, 0x80}},
     {.A = 0x8000, .S = 0x01FF, .PC = 0x8001, .P = kNativeM16 | 0x80, .E = 0}, {}, 4},
    {"PhdPld", {0x0B, 0x2B}, {.D = 0x1234}, {}, {.D = 0x1234, .PC = 0x8002}, {{0x0001FF, 0x12}, {0x0001FE, 0x34}}, 9, 2},
    {"PhkPlbSetsDataBank", {0x4B, 0xAB}, {.PBR = 0x00}, {{0x0001FF, 0x00}}, {.PC = 0x8002, .P = 0x36}, {}, 7, 2},
    {"PeaPushesWord", {0xF4, 0x34, 0x12}, {}, {}, {.S = 0x01FD, .PC = 0x8003}, {{0x0001FF, 0x12}, {0x0001FE, 0x34}}, 5},
    {"PeiPushesDirectWord", {0xD4, 0x10}, {}, {{0x000010, 0xCD}, {0x000011, 0xAB}}, {.S = 0x01FD, .PC = 0x8002}, {{0x0001FF, 0xAB}, {0x0001FE, 0xCD}}, 6},
    {"PerPushesRelative", {0x62, 0x10, 0x00}, {}, {}, {.S = 0x01FD, .PC = 0x8003}, {{0x0001FF, 0x80}, {0x0001FE, 0x13}}, 6},
    {"RepInEmulationKeepsByteTable", {0xC2, 0x30, 0xA9, 0x34, 0x12}, {.A = 0xFF00}, {},
     {.A = 0xFF34, .PC = 0x8004, .P = 0x04}, {}, 5, 2},
    {"XceLeavesEmulation", {0xFB, 0xA9, 0x34, 0x12}, {.P = 0x04}, {},
     {.A = 0x1234, .PC = 0x8004, .P = 0x05, .E = 0}, {}, 4, 2},
    {"XceEntersEmulationClearsIndexHigh", {0xFB}, {.X = 0x1234, .Y = 0x5678, .S = 0x1FF0, .P = 0x01, .E = 0}, {},
     {.X = 0x0034, .Y = 0x0078, .S = 0x1FF0, .PC = 0x8001, .P = 0x00}, {}, 2},
    {"SepXClearsIndexHigh", {0xE2, 0x10}, {.X = 0x1234, .Y = 0xABCD, .P = kNative16, .E = 0}, {},
     {.X = 0x0034, .Y = 0x00CD, .PC = 0x8002, .P = kNativeX16 ^ 0x30, .E = 0}, {}, 3},
    {"SepMKeepsB", {0xE2, 0x20, 0xA9, 0x01}, {.A = 0x1234, .P = kNative16, .E = 0}, {},
     {.A = 0x1201, .PC = 0x8004, .P = kNativeM16 ^ 0x30, .E = 0}, {}, 5, 2},
    {"PlpIndexFlagClearsHigh", {0x28}, {.X = 0x1234, .S = 0x01FE, .P = kNative16, .E = 0}, {{0x0001FF, 0x10}},
     {.X = 0x0034, .S = 0x01FF, .PC = 0x8001, .P = 0x10, .E = 0}, {}, 4},
    {"MvnMovesThreeBytes", {0x54, 0x7E, 0x7F}, {.A = 0x0002, .X = 0x1000, .Y = 0x2000, .P = kNative16, .E = 0},
     {{0x7F1000, 0xA1}, {0x7F1001, 0xA2}, {0x7F1002, 0xA3}, {0x7E2003, 0xEE}},
     {.A = 0xFFFF, .X = 0x1003, .Y = 0x2003, .DBR = 0x7E, .PC = 0x8003, .P = kNative16, .E = 0},
     {{0x7E2000, 0xA1}, {0x7E2001, 0xA2}, {0x7E2002, 0xA3}, {0x7E2003, 0xEE}}, 21, 3},
    {"MvnRepeatsItself", {0x54, 0x7E, 0x7F}, {.A = 0x0002, .X = 0x1000, .Y = 0x2000, .P = kNative16, .E = 0}, {},
     {.A = 0x0001, .X = 0x1001, .Y = 0x2001, .DBR = 0x7E, .PC = 0x8000, .P = kNative16, .E = 0}, {}, 7},
    {"MvnIndex8Wraps", {0x54, 0x00, 0x00}, {.A = 0x0000, .X = 0x00FF, .Y = 0x00FF, .P = kNativeM16 | 0x10, .E = 0},
     {{0x0000FF, 0x5A}}, {.A = 0xFFFF, .X = 0x0000, .Y = 0x0000, .PC = 0x8003, .P = kNativeM16 | 0x10, .E = 0}, {}, 7},
    {"MvpIndex16Decrements", {0x44, 0x00, 0x00}, {.A = 0x0000, .X = 0x0000, .Y = 0x0100, .P = kNative16, .E = 0},
     {{0x000000, 0x5A}}, {.A = 0xFFFF, .X = 0xFFFF, .Y = 0x00FF, .PC = 0x8003, .P = kNative16, .E = 0},
     {{0x000100, 0x5A}}, 7},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Registers, SfcCpuInstructionTest, ::testing::ValuesIn(kRegisterCases),
                         PrintName);

// Branches, jumps, calls, returns and software interrupts, with the cycles they charge.
// clang-format off
const CpuCase kFlowCases[] = {
    {"BneTakenCostsThree", {0xD0, 0x10}, {}, {}, {.PC = 0x8012}, {}, 3},
    {"BneNotTakenCostsTwo", {0xD0, 0x10}, {.P = 0x36}, {}, {.PC = 0x8002, .P = 0x36}, {}, 2},
    {"BmiBackwards", {0x30, 0xFE}, {.P = 0xB4}, {}, {.PC = 0x8000, .P = 0xB4}, {}, 3},
    {"BraCostsThree", {0x80, 0x00}, {}, {}, {.PC = 0x8002}, {}, 3},
    {"BrlCostsFour", {0x82, 0x00, 0x10}, {}, {}, {.PC = 0x9003}, {}, 4},
    {"JmpAbsCostsFour", {0x4C, 0x00, 0x90}, {.PBR = 0x01}, {}, {.PC = 0x9000, .PBR = 0x01}, {}, 4},
    {"JmpIndFromBank0", {0x6C, 0x00, 0x30}, {.PBR = 0x01}, {{0x003000, 0x34}, {0x003001, 0x12}, {0x013000, 0x99}},
     {.PC = 0x1234, .PBR = 0x01}, {}, 6},
    {"JmpIndXFromProgramBank", {0x7C, 0x00, 0x30}, {.X = 0x02, .PBR = 0x01}, {{0x013002, 0x78}, {0x013003, 0x56}},
     {.X = 0x02, .PC = 0x5678, .PBR = 0x01}, {}, 7},
    {"JmlIndLong", {0xDC, 0x00, 0x30}, {}, {{0x003000, 0x00}, {0x003001, 0x90}, {0x003002, 0x7F}},
     {.PC = 0x9000, .PBR = 0x7F}, {}, 6},
    {"JmlLong", {0x5C, 0x00, 0x90, 0x01}, {}, {}, {.PC = 0x9000, .PBR = 0x01}, {}, 4},
    {"JsrRts", {0x20, 0x00, 0x90}, {}, {{0x009000, 0x60}}, {.PC = 0x8003}, {{0x0001FF, 0x80}, {0x0001FE, 0x02}}, 12, 2},
    {"JsrIndXCostsSix", {0xFC, 0x00, 0x30}, {.X = 0x02}, {{0x003002, 0x00}, {0x003003, 0x90}},
     {.X = 0x02, .S = 0x01FD, .PC = 0x9000}, {{0x0001FF, 0x80}, {0x0001FE, 0x02}}, 6},
    {"JslRtl", {0x22, 0x00, 0x90, 0x01}, {}, {{0x019000, 0x6B}}, {.PC = 0x8004},
     {{0x0001FF, 0x00}, {0x0001FE, 0x80}, {0x0001FD, 0x03}}, 14, 2},
    {"BrkNative", {0x00, 0xEE}, {.PBR = 0x00, .P = kNative8 | 0x08, .E = 0}, {{0x00FFFE, 0x00}, {0x00FFFF, 0xA0}},
     {.S = 0x01FB, .PC = 0xA000, .P = kNative8 | 0x04, .E = 0},
     {{0x0001FF, 0x00}, {0x0001FE, 0x80}, {0x0001FD, 0x02}, {0x0001FC, kNative8 | 0x08}}, 8},
    {"BrkEmulationPushesBreakBit", {0x00, 0xEE}, {.P = 0x20}, {{0x00FFFE, 0x00}, {0x00FFFF, 0xA0}},
     {.S = 0x01FB, .PC = 0xA000, .P = 0x34}, {{0x0001FC, 0x30}}, 8},
    {"CopVector", {0x02, 0x00}, {.P = kNative8, .E = 0}, {{0x00FFF4, 0x00}, {0x00FFF5, 0xB0}},
     {.S = 0x01FB, .PC = 0xB000, .P = kNative8 | 0x04, .E = 0}, {}, 8},
    {"RtiRestoresWidthsAndBank", {0x40}, {.X = 0x1234, .S = 0x01FB, .P = kNative16, .E = 0},
     {{0x0001FC, 0x10}, {0x0001FD, 0x00}, {0x0001FE, 0x90}, {0x0001FF, 0x02}},
     {.X = 0x0034, .S = 0x01FF, .PC = 0x9000, .PBR = 0x02, .P = 0x10, .E = 0}, {}, 7},
    {"WdmIsOneByte", {0x42, 0xEA}, {}, {}, {.PC = 0x8002}, {}, 4, 2},
    {"StpDoesNothing", {0xDB}, {}, {}, {.PC = 0x8001}, {}, 3},
    {"WaiStaysOnItself", {0xCB}, {}, {}, {.PC = 0x8000}, {}, 1000},
    {"ClcSedCli", {0x18, 0xF8, 0x58}, {.P = 0x35}, {}, {.PC = 0x8003, .P = 0x38}, {}, 6, 3},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Flow, SfcCpuInstructionTest, ::testing::ValuesIn(kFlowCases), PrintName);

}  // namespace
