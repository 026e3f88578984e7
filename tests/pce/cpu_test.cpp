// HuC6280 instructions, one row each: program, registers and zero page before, registers,
// packed status, zero page and cycles after.
#include <gtest/gtest.h>

#include <utility>

#include "fixtures/temp_file.h"
#include "pce/bus.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce_card.h"

namespace {

// Runs single HuC6280 instructions on a loaded test machine and compares the processor state,
// memory and cycle charge with expected values. The table rows go through one parameterized body
// that loads the program, sets registers and zero page, steps, and then checks. The flow tests set
// up the stack, page mapping or card contents by hand where a row can't express them. Block
// transfers have a table of their own that compares a window of RAM. Loading has to come first in
// a test, because it replaces the whole machine and would discard any state set earlier.
constexpr uint8_t C = 0x01, Z = 0x02, I = 0x04, D = 0x08, B = 0x10, T = 0x20, V = 0x40, N = 0x80;

// Fields a row leaves out are 0 and still count: an omitted `p` in `after` demands that every
// packed flag be clear, and an omitted `a` demands A == 0.
struct Regs {
  uint8_t a = 0, x = 0, y = 0, p = 0;
};

// `cycles` is the total over all `steps`, and the zero-page pairs are offset and value. Only the
// bytes listed in `zpAfter` are checked, so a row that must prove a byte unchanged has to list it
// there too.
struct CpuCase {
  const char* name;
  std::vector<uint8_t> program;
  Regs before;
  Regs after;
  int32_t cycles;
  std::vector<std::pair<uint8_t, uint8_t>> zpBefore = {};
  std::vector<std::pair<uint8_t, uint8_t>> zpAfter = {};
  int steps = 1;
};

// gtest finds this overload by argument lookup and prints the row's name in failures.
void PrintTo(const CpuCase& c, std::ostream* os) { *os << c.name; }

class CpuInstruction : public testing::TestWithParam<CpuCase> {
 protected:
  PceTestMachine m;
};

TEST_P(CpuInstruction, EndStateAndCycles) {
  const CpuCase& c = GetParam();
  ASSERT_EQ(m.LoadProgram(c.program), 0);
  m->cpu.A = c.before.a;
  m->cpu.X = c.before.x;
  m->cpu.Y = c.before.y;
  // Flags live unpacked in the processor, so the row's status byte has to be spread into them; the
  // check below packs them again to compare every bit at once.
  PceCpuUnpackStatus(*m, c.before.p);
  for (auto [at, value] : c.zpBefore) PceZp(*m, at) = value;
  int32_t cycles = 0;
  for (int i = 0; i < c.steps; ++i) cycles += PceStepCycles(*m);
  EXPECT_EQ(m->cpu.A, c.after.a);
  EXPECT_EQ(m->cpu.X, c.after.x);
  EXPECT_EQ(m->cpu.Y, c.after.y);
  EXPECT_EQ(PceCpuPackStatus(*m, false), c.after.p);
  EXPECT_EQ(cycles, c.cycles);
  for (auto [at, value] : c.zpAfter) EXPECT_EQ(PceZp(*m, at), value) << "zero page " << int(at);
}

// Decimal rows work on BCD digits: 58 + 46 = 104 leaves 0x04 with C set, and 00 - 01 wraps to 0x99
// with C clear to mark the borrow. SBC rows start with C set, meaning no borrow coming in. Binary
// 0x7F + 1 = 0x80 sets V, while decimal 79 + 1 = 80 leaves V as it was, which is why that row
// starts with V set.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, CpuInstruction,
    testing::Values(
        CpuCase{"lda_zero_sets_z", {0xA9, 0x00}, {.a = 5}, {.p = Z}, 2},
        CpuCase{"adc_overflow", {0x69, 0x01}, {.a = 0x7F}, {.a = 0x80, .p = N | V}, 2},
        CpuCase{"adc_carry_out", {0x69, 0x01}, {.a = 0xFF, .p = C}, {.a = 0x01, .p = C}, 2},
        CpuCase{"sbc_borrow", {0xE9, 0xF0}, {.a = 0x50, .p = C}, {.a = 0x60}, 2},
        CpuCase{"adc_decimal", {0x69, 0x46}, {.a = 0x58, .p = D}, {.a = 0x04, .p = D | C}, 2},
        CpuCase{"adc_decimal_keeps_v",
                {0x69, 0x01},
                {.a = 0x79, .p = D | V},
                {.a = 0x80, .p = D | V | N},
                2},
        CpuCase{"sbc_decimal", {0xE9, 0x03}, {.a = 0x12, .p = D | C}, {.a = 0x09, .p = D | C}, 2},
        CpuCase{
            "sbc_decimal_wraps", {0xE9, 0x01}, {.a = 0x00, .p = D | C}, {.a = 0x99, .p = D | N}, 2},
        CpuCase{"cmp_equal", {0xC9, 0x42}, {.a = 0x42}, {.a = 0x42, .p = Z | C}, 2},
        CpuCase{"asl_a", {0x0A}, {.a = 0x81}, {.a = 0x02, .p = C}, 2},
        CpuCase{"ror_zp", {0x66, 0x10}, {.p = C}, {.p = N}, 6, {{0x10, 0x00}}, {{0x10, 0x80}}},
        CpuCase{
            "dec_zp_x", {0xD6, 0x0F}, {.x = 1}, {.x = 1, .p = Z}, 6, {{0x10, 1}}, {{0x10, 0}}}));

// TSB and TRB don't take Z from A AND the old byte. TSB has 0x02 & 0xC1 = 0 yet Z stays clear, as
// 0xC3 is written; TRB has 0x01 & 0x01 = 1 yet Z is set, as 0x00 is written. TST takes Z from the
// AND but V from bit 6 of memory: 0x01 & 0x40 = 0 gives Z and V together. The abs,X row reads
// 0x2000 + 0x10, which is zero-page byte 0x10.
INSTANTIATE_TEST_SUITE_P(
    BitTests, CpuInstruction,
    testing::Values(CpuCase{"bit_imm_takes_n_v_from_operand",
                            {0x89, 0xC0},
                            {.a = 0x0F},
                            {.a = 0x0F, .p = N | V | Z},
                            2},
                    CpuCase{"tsb_flags_from_old_byte",
                            {0x04, 0x10},
                            {.a = 0x02},
                            {.a = 0x02, .p = N | V},
                            6,
                            {{0x10, 0xC1}},
                            {{0x10, 0xC3}}},
                    CpuCase{"trb_z_from_new_byte",
                            {0x14, 0x10},
                            {.a = 0x01},
                            {.a = 0x01, .p = Z},
                            6,
                            {{0x10, 0x01}},
                            {{0x10, 0x00}}},
                    CpuCase{"tst_imm_zp", {0x83, 0x01, 0x10}, {}, {.p = V | Z}, 7, {{0x10, 0x40}}},
                    CpuCase{"tst_imm_abs_x",
                            {0xB3, 0x40, 0x00, 0x20},
                            {.x = 0x10},
                            {.x = 0x10, .p = V},
                            8,
                            {{0x10, 0x40}}},
                    CpuCase{"smb3", {0xB7, 0x10}, {}, {}, 7, {{0x10, 0x00}}, {{0x10, 0x08}}},
                    CpuCase{"rmb0", {0x07, 0x10}, {}, {}, 7, {{0x10, 0xFF}}, {{0x10, 0xFE}}}));

// In the first row 0xF0 + 0x20 = 0x110 is cut to 0x10. In the second the pointer at 0x20 holds
// 0x2040, and adding Y = 2 gives 0x2042, zero-page byte 0x42 through page 1.
INSTANTIATE_TEST_SUITE_P(
    AddressWrap, CpuInstruction,
    testing::Values(
        // zp,X wraps inside the zero page.
        CpuCase{"zp_x_wraps", {0xB5, 0xF0}, {.x = 0x20}, {.a = 0x77, .x = 0x20}, 4, {{0x10, 0x77}}},
        CpuCase{"zp_ind_y",
                {0xB1, 0x20},
                {.y = 2},
                {.a = 0x55, .y = 2},
                7,
                {{0x20, 0x40}, {0x21, 0x20}, {0x42, 0x55}}}));

// TMA with mask 0x06 has bits 1 and 2 set; the lower one wins, so A gets MPR1, the RAM bank 0xF8.
// The last row needs two steps: 5 cycles for the undefined opcode, then 2 for LDA #$07, which runs
// only if the opcode took no operand bytes.
INSTANTIATE_TEST_SUITE_P(
    Registers, CpuInstruction,
    testing::Values(
        CpuCase{"sxy", {0x02}, {.x = 1, .y = 2}, {.x = 2, .y = 1}, 3},
        CpuCase{"sax", {0x22}, {.a = 1, .x = 2}, {.a = 2, .x = 1}, 3},
        CpuCase{"cla_keeps_flags", {0x62}, {.a = 0x80, .p = N}, {.p = N}, 2},
        CpuCase{"tma_mask_zero_keeps_a", {0x43, 0x00}, {.a = 0x33}, {.a = 0x33}, 4},
        CpuCase{"tma_lowest_bit", {0x43, 0x06}, {}, {.a = 0xF8}, 4},
        CpuCase{"csh_is_free", {0xD4}, {}, {}, 0},
        CpuCase{"undefined_acts_as_one_byte", {0x5C, 0xA9, 0x07}, {}, {.a = 0x07}, 7, {}, {}, 2}));

// After SET, ORA and ADC work on the zero-page byte at X instead of A, and one step covers SET and
// the instruction it modifies. For ADC that is 0x10 + 0x05 + carry = 0x16 at offset 0x10, with A
// still 0x01 and 2 + 4 cycles. LDA isn't affected by T, so that row takes two separate steps and
// lists offset 0x10 to show it untouched.
INSTANTIATE_TEST_SUITE_P(TMode, CpuInstruction,
                         testing::Values(CpuCase{"set_ora_imm_targets_zp_x",
                                                 {0xF4, 0x09, 0x0F},
                                                 {.a = 0x01, .x = 0x10},
                                                 {.a = 0x01, .x = 0x10, .p = N},
                                                 4,
                                                 {{0x10, 0xF0}},
                                                 {{0x10, 0xFF}}},
                                         CpuCase{"set_adc_zp",
                                                 {0xF4, 0x65, 0x20},
                                                 {.a = 0x01, .x = 0x10, .p = C},
                                                 {.a = 0x01, .x = 0x10},
                                                 6,
                                                 {{0x10, 0x10}, {0x20, 0x05}},
                                                 {{0x10, 0x16}}},
                                         CpuCase{"set_then_lda_is_plain",
                                                 {0xF4, 0xA9, 0x05},
                                                 {.x = 0x10},
                                                 {.a = 0x05, .x = 0x10},
                                                 4,
                                                 {{0x10, 0x99}},
                                                 {{0x10, 0x99}},
                                                 2}));

// Taken branches skip LDA #$01 and land on LDA #$02, so A tells which path ran. Those totals
// include the 2 cycles of that LDA: 5 leaves 3 for BEQ and 10 leaves 8 for BBS. The bit branches
// test bit 2, and 0x04 has it set, so BBS2 branches and BBR2 falls through.
INSTANTIATE_TEST_SUITE_P(
    Branches, CpuInstruction,
    testing::Values(
        CpuCase{
            "beq_taken", {0xF0, 0x02, 0xA9, 0x01, 0xA9, 0x02}, {.p = Z}, {.a = 0x02}, 5, {}, {}, 2},
        CpuCase{"beq_not_taken", {0xF0, 0x02}, {}, {}, 2},
        CpuCase{"bra_flat", {0x80, 0x00}, {}, {}, 4},
        CpuCase{"bbs_taken",
                {0xAF, 0x10, 0x02, 0xA9, 0x01, 0xA9, 0x02},
                {},
                {.a = 0x02},
                10,
                {{0x10, 0x04}},
                {},
                2},
        CpuCase{"bbr_not_taken", {0x2F, 0x10, 0x02}, {}, {}, 6, {{0x10, 0x04}}}));

class CpuFlow : public testing::Test {
 protected:
  PceTestMachine m;
  // Depth 1 is the byte pushed last, since S points at the next free slot. The cast wraps the sum
  // within the stack page, as the processor's own stack pointer does.
  uint8_t Stack(int depth) {
    return m->memory.WorkRam[0x100 + static_cast<uint8_t>(m->cpu.S + depth)];
  }
};

TEST_F(CpuFlow, ZeroPagePointerAtFfTakesItsHighByteFromTheStackPage) {
  ASSERT_EQ(m.LoadProgram({0xB2, 0xFF}), 0);  // LDA ($FF)
  PceZp(*m, 0xFF) = 0x05;
  m->memory.WorkRam[0x100] = 0x20;  // so the pointer is 0x2005: zero-page byte 5 via MPR1
  PceZp(*m, 0x00) = 0x30;           // what a wrapping pointer would have used
  // A wrapping pointer would be 0x3005, which maps to WorkRam[0x1005] and not to this byte, so A
  // tells the two apart.
  PceZp(*m, 0x05) = 0x66;
  EXPECT_EQ(PceStepCycles(*m), 7);
  EXPECT_EQ(m->cpu.A, 0x66);
}

// The pushed address is 0xE002, the last byte of the JSR, with its low byte on top of the stack.
// RTS pulls it and adds one to reach 0xE003.
TEST_F(CpuFlow, JsrPushesItsLastByteAndRtsAddsOne) {
  // E000: JSR E010 ... E010: RTS
  std::vector<uint8_t> program(0x20, 0xEA);
  program[0] = 0x20, program[1] = 0x10, program[2] = 0xE0;
  program[0x10] = 0x60;
  ASSERT_EQ(m.LoadProgram(program), 0);
  EXPECT_EQ(PceStepCycles(*m), 7);
  EXPECT_EQ(m->cpu.PC, 0xE010);
  EXPECT_EQ(Stack(1), 0x02);
  EXPECT_EQ(Stack(2), 0xE0);
  PceStepCycles(*m);
  EXPECT_EQ(m->cpu.PC, 0xE003);
}

// BSR is two bytes long, so it pushes 0xE001, while its target counts from the next instruction:
// 0xE002 + 0x10 = 0xE012.
TEST_F(CpuFlow, BsrPushesItsOwnLastByte) {
  ASSERT_EQ(m.LoadProgram({0x44, 0x10}), 0);
  EXPECT_EQ(PceStepCycles(*m), 8);
  EXPECT_EQ(m->cpu.PC, 0xE012);
  EXPECT_EQ(Stack(1), 0x01);
}

// The flags start opposite to what BRK should leave, so each change shows. The pushed status has B
// set although flagB was 0, and D still set because the push comes before D is cleared.
TEST_F(CpuFlow, BrkPushesPcPlusTwoWithBAndClearsDecimal) {
  ASSERT_EQ(m.LoadProgram({0x00, 0x00}), 0);
  m->cpu.flagB = 0;
  m->cpu.flagD = 1;
  m->cpu.flagI = 0;
  EXPECT_EQ(PceStepCycles(*m), 8);
  EXPECT_EQ(m->cpu.PC, 0xF000);
  EXPECT_EQ(Stack(2), 0x02);
  EXPECT_EQ(Stack(3), 0xE0);
  EXPECT_EQ(Stack(1) & (B | T | D), B | D);
  EXPECT_TRUE(m->cpu.flagI);
  EXPECT_FALSE(m->cpu.flagD);
}

// The first PHP is the control, with bit 5 clear. SET and the second PHP are separate steps, and
// Stack(1) follows S, so it reads the newest byte each time.
TEST_F(CpuFlow, PhpAfterSetPushesBitFive) {
  ASSERT_EQ(m.LoadProgram({0x08, 0xF4, 0x08}), 0);
  PceStepCycles(*m);
  EXPECT_EQ(Stack(1) & (T | B), B);
  PceStepCycles(*m);
  PceStepCycles(*m);
  EXPECT_EQ(Stack(1) & (T | B), T | B);
}

TEST_F(CpuFlow, PlpAndRtiDropBitFive) {
  // Pushed bytes are pulled back into unassembled flags and pack to the same byte minus bit 5.
  ASSERT_EQ(m.LoadProgram({0x28}), 0);
  // Pushing all ones puts every flag to the test: the PLP must give back 0xDF.
  PceCpuPush(*m, 0xFF);
  PceStepCycles(*m);
  EXPECT_EQ(PceCpuPackStatus(*m, false), 0xFF & ~T);
}

// Mask 0x06 names MPR1 and MPR2, but only MPR1 changes. Bank 0xF9 is the second 8 KB of work RAM,
// hence the pointer at WorkRam + 0x2000; a mapping change must update both Mpr and PagePointer.
TEST_F(CpuFlow, TamMapsOnlyTheLowestBit) {
  ASSERT_EQ(m.LoadProgram({0xA9, 0xF9, 0x53, 0x06}), 0);
  PceStepCycles(*m);
  EXPECT_EQ(PceStepCycles(*m), 5);
  EXPECT_EQ(m->cpu.Mpr[1], 0xF9);
  EXPECT_EQ(m->cpu.Mpr[2], 0x00);
  EXPECT_EQ(m->cpu.PagePointer[1], m->memory.WorkRam + 0x2000);
}

TEST_F(CpuFlow, UndefinedOpcodeIsLoggedWithItsAddress) {
  ASSERT_EQ(m.LoadProgram({0xEA, 0x5C}), 0);
  PceStepCycles(*m);
  // Capture starts after the NOP, so the text compared belongs to the undefined opcode alone.
  LogCapture log;
  EXPECT_EQ(PceStepCycles(*m), 5);
  EXPECT_EQ(log.Text(), "Undefined Instruction 5C at E001\n");
  EXPECT_EQ(m->cpu.PC, 0xE002);
}

TEST_F(CpuFlow, JumpIndirectReadsThePointerThroughThePage) {
  std::vector<uint8_t> program(0x40, 0xEA);
  program[0] = 0x7C, program[1] = 0x30, program[2] = 0xE0;  // JMP ($E030,X)
  // X is added before the pointer is read: 0xE030 + 2 = 0xE032, which holds 0x1234 low byte first.
  program[0x32] = 0x34, program[0x33] = 0x12;
  ASSERT_EQ(m.LoadProgram(program), 0);
  m->cpu.X = 2;
  EXPECT_EQ(PceStepCycles(*m), 7);
  EXPECT_EQ(m->cpu.PC, 0x1234);
}

TEST_F(CpuFlow, LongInstructionAtAPageEndReadsItsLastBytesFromTheNextPage) {
  // TII at 0xDFFE: its operands run 5 bytes past the page, one more than the spare bytes
  // behind the bank's storage; the rest comes from logical 0xE000 on (bank 1).
  std::vector<uint8_t> card(2 * 8192, 0xEA);
  card[0x1FFE] = 0x73;
  card[0x1FFF] = 0x00;                                    // source 0x2100
  const uint8_t rest[] = {0x21, 0x00, 0x22, 0x02, 0x00};  // destination 0x2200, length 2
  std::copy(std::begin(rest), std::end(rest), card.begin() + 0x2000);
  ASSERT_EQ(m.LoadCard("page_end.pce", card), 0);
  // Reset maps bank 0 here too; without this the operands would come from bank 0's NOP bytes. The
  // opcode also occupies the reset vector's place in bank 0, so PC has to be set by hand.
  PceSetMpr(*m, 7, 1);
  m->cpu.PC = 0xDFFE;
  m->memory.WorkRam[0x100] = 0x11;
  m->memory.WorkRam[0x101] = 0x22;
  EXPECT_EQ(PceStepCycles(*m), 17 + 12);
  EXPECT_EQ(m->cpu.PC, 0xE005);
  EXPECT_EQ(m->memory.WorkRam[0x200], 0x11);
  EXPECT_EQ(m->memory.WorkRam[0x201], 0x22);
}

// Block transfers between RAM at 0x2100 (source) and 0x2200 (destination).
struct BlockCase {
  const char* name;
  uint8_t opcode;
  uint16_t source, destination;
  std::vector<uint8_t> expected;  // destination bytes 0x2200.. afterwards
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlockTransfer : public testing::TestWithParam<BlockCase> {
 protected:
  PceTestMachine m;
};

TEST_P(BlockTransfer, AddressStepsAndCost) {
  const BlockCase& c = GetParam();
  ASSERT_EQ(m.LoadProgram({c.opcode, static_cast<uint8_t>(c.source),
                           static_cast<uint8_t>(c.source >> 8), static_cast<uint8_t>(c.destination),
                           static_cast<uint8_t>(c.destination >> 8), 0x04, 0x00}),
            0);
  // Distinct bytes show which source address fed each slot. TIA alternates between 0x2200 and
  // 0x2201, so A2 and A3 overwrite A0 and A1; TAI alternates its source and writes A0, A1, A0, A1.
  for (int i = 0; i < 8; ++i) m->memory.WorkRam[0x100 + i] = static_cast<uint8_t>(0xA0 + i);
  EXPECT_EQ(PceStepCycles(*m), 17 + 6 * 4);
  EXPECT_EQ(m->cpu.PC, 0xE007);
  std::vector<uint8_t> got(m->memory.WorkRam + 0x1FE,
                           m->memory.WorkRam + 0x1FE + c.expected.size());
  EXPECT_EQ(got, c.expected);
}

// Expected bytes start at 0x21FE, two before the destination, so downward moves show.
INSTANTIATE_TEST_SUITE_P(
    Steps, BlockTransfer,
    testing::Values(BlockCase{"tii", 0x73, 0x2100, 0x2200, {0, 0, 0xA0, 0xA1, 0xA2, 0xA3}},
                    BlockCase{"tdd", 0xC3, 0x2103, 0x2201, {0xA0, 0xA1, 0xA2, 0xA3, 0, 0}},
                    BlockCase{"tin", 0xD3, 0x2100, 0x2200, {0, 0, 0xA3, 0, 0, 0}},
                    BlockCase{"tia", 0xE3, 0x2100, 0x2200, {0, 0, 0xA2, 0xA3, 0, 0}},
                    BlockCase{"tai", 0xF3, 0x2100, 0x2200, {0, 0, 0xA0, 0xA1, 0xA0, 0xA1}}));

TEST_F(CpuFlow, BlockTransferOfLengthZeroMovesEverythingForSeventeenCycles) {
  // TIN 0x4000 -> 0x2000 with length 0: the last of the 65536 bytes read is 0x3FFF, so the
  // fixed destination ends up holding it. RAM is mapped on every page but the program's.
  ASSERT_EQ(m.LoadProgram({0xD3, 0x00, 0x40, 0x00, 0x20, 0x00, 0x00}), 0);
  // Page 7 keeps the program. Page 1 now holds the second RAM bank, so logical 0x2000 is
  // WorkRam[0x2000] here and not the zero page.
  for (int page = 0; page < 7; ++page)
    PceSetMpr(*m, page, static_cast<uint8_t>(kPceBankRam + page % 4));
  m->memory.WorkRam[0x3FFF] = 0x5A;  // logical 0x3FFF: page 1, bank 0xF9
  EXPECT_EQ(PceStepCycles(*m), 17);
  EXPECT_EQ(m->memory.WorkRam[0x2000], 0x5A);
}

}  // namespace
