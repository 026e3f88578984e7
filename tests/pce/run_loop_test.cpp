// The run loop keeps the instruction position as a pointer into page storage (the code window):
// it must end in the same machine state as single steps from PC, across page ends, a TAM that
// remaps the running page, cross-page branches, interrupts and each kind of instruction that
// calls out of the processor. A jump onto itself is charged up to the slice end at once.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "pce/bus.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce/video.h"
#include "pce_card.h"

namespace {

void Put(std::vector<uint8_t>& card, std::size_t at, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), card.begin() + static_cast<std::ptrdiff_t>(at));
}

// Two card banks. Bank 1 sits at 0xA000 and bank 0 at 0xC000 and 0xE000. The main loop jumps to
// the last bytes of bank 1 and runs on past its end into 0xC000, which is bank 0 (bank 1's own
// spare bytes hold something else); there a TAM maps bank 1 over the running page, whose code
// maps bank 0 back; a DEC/BNE pair branches back across the page start to 0xBFF0. The timer
// interrupts all of it every few slices.
std::vector<uint8_t> PageWalkCard() {
  std::vector<uint8_t> card(2 * kPceBankSize, 0xEA);  // NOP wherever nothing is placed
  constexpr std::size_t kBank1 = kPceBankSize;
  Put(card, 0x0100, {0xA9, 0x01, 0x53, 0x20,        // E100 LDA #1; TAM #$20: bank 1 at 0xA000
                     0xA9, 0x00, 0x53, 0x40,        // E104 LDA #0; TAM #$40: bank 0 at 0xC000
                     0xA9, 0x00, 0x8D, 0x00, 0x0C,  // E108 LDA #0; STA $0C00: timer reload 0
                     0xA9, 0x01, 0x8D, 0x01, 0x0C,  // E10D LDA #1; STA $0C01: timer on
                     0x58,                          // E112 CLI
                     0xE6, 0x15,                    // E113 INC $15
                     0x4C, 0xF8, 0xBF});            // E115 JMP $BFF8
  Put(card, kBank1 + 0x1FF8, {0xE6, 0x10});         // BFF8 INC $10, then NOPs up to the page end
  Put(card, 0x0000,
      {0xE6, 0x11,                // C000 INC $11
       0xA9, 0x01, 0x53, 0x40});  // C002 LDA #1; TAM #$40: this page is now bank 1
  Put(card, kBank1 + 0x0006,
      {0xE6, 0x13,                // C006 INC $13 (bank 1)
       0xA9, 0x00, 0x53, 0x40});  // LDA #0; TAM #$40: bank 0 again
  Put(card, 0x000C,
      {0xC6, 0x14,          // C00C DEC $14
       0xD0, 0xE0,          // C00E BNE $BFF0
       0x4C, 0x13, 0xE1});  // C010 JMP $E113
  Put(card, 0x0200,
      {0x8D, 0x03, 0x14,    // E200 STA $1403: acknowledge the timer
       0xE6, 0x12, 0x40});  // INC $12; RTI
  for (std::size_t vector : {0x1FF6u, 0x1FF8u, 0x1FFAu}) Put(card, vector, {0x00, 0xE2});
  Put(card, 0x1FFE, {0x00, 0xE1});
  return card;
}

// One bank. The loop runs one instruction of each kind that calls out of the processor: a
// read-modify-write whose read works and whose write leaves memory (a card bank), reads from the
// I/O page by LDA and TST, a write to the I/O page by INC, ST0, SET with a T-mode ORA, and a block
// move. After the ROR the status byte is added into zero page, so flags changed by a first try of
// the instruction would show.
std::vector<uint8_t> CallOutCard() {
  std::vector<uint8_t> card(kPceBankSize, 0xEA);
  Put(card, 0x0100, {0x38,                    // E100 SEC
                     0x6E, 0x00, 0xE3,        // E101 ROR $E300: reads 0, writes the card bank
                     0x08, 0x68,              // E104 PHP; PLA
                     0x18, 0x65, 0x11,        // E106 CLC; ADC $11
                     0x85, 0x11,              // E109 STA $11
                     0xAD, 0x00, 0x0C,        // E10B LDA $0C00: timer counter
                     0x85, 0x12,              // E10E STA $12
                     0xEE, 0x00, 0x0C,        // E110 INC $0C00: timer reload
                     0x93, 0x40, 0x02, 0x14,  // E113 TST #$40, $1402: interrupt mask
                     0x03, 0x05,              // E117 ST0 #5
                     0xA2, 0x13,              // E119 LDX #$13
                     0xF4, 0x09, 0x0F,        // E11B SET; ORA #$0F: zero page $13
                     0x73, 0x01, 0xE3, 0x18, 0x20, 0x04, 0x00,  // E11E TII $E301, $2018, 4
                     0xE6, 0x10,                                // E125 INC $10
                     0x4C, 0x00, 0xE1});                        // E127 JMP $E100
  Put(card, 0x0300, {0x00, 0x11, 0x22, 0x33, 0x44});
  Put(card, 0x1FFE, {0x00, 0xE1});
  return card;
}

struct MachineState {
  PceRegisters registers;
  int32_t budget;
  std::vector<uint8_t> zeroPage;
  bool operator==(const MachineState&) const = default;
};

MachineState Take(PceMachine& m) {
  return {PceTakeRegisters(m), m.cpu.CycleBudget,
          std::vector<uint8_t>(m.memory.WorkRam, m.memory.WorkRam + 0x20)};
}

// The test's machine belongs to no run, so its run stops at the first frame hook.
class RunLoop : public testing::Test {
 protected:
  // Runs the card to the frame hook with the run loop, then again from the start in single
  // steps; both must end in the same state.
  void ExpectRunMatchesSteps(const char* name, const std::vector<uint8_t>& card) {
    EXPECT_EQ(m.LoadCard(name, card), 0);
    PceRun(*m);
    MachineState run = Take(*m);
    EXPECT_EQ(m->vdc.LineCounter, kPceFrameHookLine);

    EXPECT_EQ(m.LoadCard(name, card), 0);
    m->cpu.CycleBudget = m->options.SliceCycles;
    do {
      while (m->cpu.CycleBudget >= 0) PceCpuStep(*m);
      PceCpuSliceEnd(*m);
    } while (m->vdc.LineCounter != kPceFrameHookLine);
    EXPECT_TRUE(Take(*m) == run);
  }

  PceTestMachine m;
};

TEST_F(RunLoop, EndsWhereSingleStepsEnd) {
  ExpectRunMatchesSteps("walk.pce", PageWalkCard());
  // Every path ran: the page end, the remapped page, the backward branch, the interrupt.
  EXPECT_GT(PceZp(*m, 0x10), 1);
  EXPECT_GT(PceZp(*m, 0x11), 1);
  EXPECT_GT(PceZp(*m, 0x13), 1);
  EXPECT_GT(PceZp(*m, 0x15), 0);
  EXPECT_GT(PceZp(*m, 0x12), 10);
}

TEST_F(RunLoop, CallOutInstructionsEndWhereSingleStepsEnd) {
  ExpectRunMatchesSteps("callout.pce", CallOutCard());
  EXPECT_GT(PceZp(*m, 0x10), 10);  // the loop went round many times
  EXPECT_EQ(PceZp(*m, 0x13) & 0x0F, 0x0F);
  EXPECT_EQ(PceZp(*m, 0x18), 0x11);
  EXPECT_EQ(PceZp(*m, 0x1B), 0x44);
}

// The program maps bank 1, which holds nothing but CSH (0 cycles), onto every page, its own
// included: the run must still reach the frame's end.
TEST_F(RunLoop, SpeedSwitchesAloneStillEndTheFrame) {
  std::vector<uint8_t> card(2 * kPceBankSize, 0xD4);
  Put(card, 0x0000,
      {0xA9, 0x01,  // E000 LDA #1; then TAM for each page, the running one last
       0x53, 0x01, 0x53, 0x02, 0x53, 0x04, 0x53, 0x08, 0x53, 0x10, 0x53, 0x20, 0x53, 0x40, 0x53,
       0x80});
  Put(card, 0x1FFE, {0x00, 0xE0});
  ASSERT_EQ(m.LoadCard("switches.pce", card), 0);
  PceRun(*m);
  EXPECT_EQ(m->vdc.LineCounter, kPceFrameHookLine);
  for (uint8_t bank : m->cpu.Mpr) EXPECT_EQ(bank, 1);
}

struct SpinCase {
  const char* name;
  std::vector<uint8_t> program;
  int32_t cyclesPerRepeat;
};

class SpinToSliceEnd : public testing::TestWithParam<SpinCase> {
 protected:
  PceTestMachine m;
};

// Repeating the jump from a budget of 10 would run it while the budget is 10, 6 and 2 (4-cycle
// jumps), leaving -2; the single step leaves exactly that and stays on the jump.
TEST_P(SpinToSliceEnd, ChargesEveryRepeatUpToTheSliceEnd) {
  const SpinCase& c = GetParam();
  ASSERT_EQ(m.LoadProgram(c.program), 0);
  for (int32_t budget : {0, 3, 10, 191}) {
    m->cpu.CycleBudget = budget;
    PceCpuStep(*m);
    int32_t expected = budget;
    while (expected >= 0) expected -= c.cyclesPerRepeat;
    EXPECT_EQ(m->cpu.CycleBudget, expected) << "from " << budget;
    EXPECT_EQ(m->cpu.PC, 0xE000);
  }
  m->cpu.CycleBudget = -1;  // a step past the slice end still runs the jump once
  PceCpuStep(*m);
  EXPECT_EQ(m->cpu.CycleBudget, -1 - c.cyclesPerRepeat);
}

INSTANTIATE_TEST_SUITE_P(Jumps, SpinToSliceEnd,
                         testing::Values(SpinCase{"bra", {0x80, 0xFE}, 4},
                                         SpinCase{"jmp", {0x4C, 0x00, 0xE0}, 4},
                                         SpinCase{"bcc", {0x90, 0xFE}, 3},
                                         SpinCase{"bbr0", {0x0F, 0x10, 0xFD}, 8}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
