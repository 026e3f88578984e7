// The sound-port generator, the inert options, and the pad result registers.
#include <gtest/gtest.h>

#include "superfamicom/bus.h"
#include "superfamicom/cpu.h"
#include "superfamicom/machine_fixture.h"
#include "superfamicom/pad.h"
#include "superfamicom/sound.h"

namespace {

using SfcPortTest = SfcMachineTest;

// Every read steps the state to state x 5 + 7 in one byte: 7, 42, 217, 68, 91, 206. Had the
// dropped write stepped it too, it would end at 13.
TEST_F(SfcPortTest, GeneratorAnswersInItsFixedOrder) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  m.cpu.A = 0x1234;
  m.cpu.X = 0x5678;
  SfcIoWrite(m, 0x2140, 0xCC);  // dropped
  const uint8_t expected[] = {0x00, 0x00, 0x34, 0x00, 0x01, 0x34};
  for (uint8_t value : expected) EXPECT_EQ(SfcIoRead(m, 0x2140), value);
  EXPECT_EQ(m.sound.portState, 206);
  EXPECT_EQ(m.sound.portCounter, 2);
}

// The new state picks the source and the address's low bit picks the half: state 217 gave A's low
// byte 0x34 at 0x2140 above and gives 0x12 at 0x2143.
TEST_F(SfcPortTest, OddAddressesAnswerTheHighHalves) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  m.cpu.A = 0x1234;
  m.cpu.X = 0x5678;
  struct Case {
    uint8_t stateBefore;  // the next state is stateBefore x 5 + 7
    uint32_t address;
    uint8_t answer;
  };
  const Case cases[] = {
      {0x1F, 0x2141, 0xBB},                        // state 0xA2
      {0x1F, 0x217E, 0xAA}, {0x2A, 0x2143, 0x12},  // state 0xD9: A
      {0x2F, 0x2141, 0x56},                        // state 0xF2: X
      {0x2F, 0x2140, 0x78},
  };
  for (const Case& c : cases) {
    m.sound.portState = c.stateBefore;
    EXPECT_EQ(SfcIoRead(m, c.address), c.answer) << std::hex << c.address;
  }
}

// Option n lands in stored[n - 40]. 38 and 48 lie outside that range, and the slots between must
// still hold 1.
TEST_F(SfcPortTest, OptionsFortyToFortySevenAreKept) {
  SfcSetOption(m, 40, 7);
  SfcSetOption(m, 47, 9);
  SfcSetOption(m, 38, 5);
  SfcSetOption(m, 48, 5);
  EXPECT_EQ(m.options.stored[0], 7u);
  EXPECT_EQ(m.options.stored[7], 9u);
  for (int slot = 1; slot < 7; ++slot) EXPECT_EQ(m.options.stored[slot], 1u) << slot;
}

// Bit 0 of a pad word becomes bit 7 of the low register; bits 1 to 7 go to the high one, whose bit
// 6 stays clear, so 0xFF gives 0x80 and 0xBF.
TEST_F(SfcPortTest, PadRegistersFromThePadWords) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  struct Case {
    uint32_t word0;
    uint8_t low, high;
  };
  const Case cases[] = {
      {0x0000, 0x00, 0x00}, {0x0001, 0x80, 0x00}, {0x00FF, 0x80, 0xBF},
      {0x0002, 0x00, 0x80}, {0x0080, 0x00, 0x01}, {0x10000, 0x00, 0x00},
  };
  for (const Case& c : cases) {
    PadState pads{{c.word0, 0, 0, 0}};
    SfcUpdatePad(m, &pads);
    EXPECT_EQ(SfcIoRead(m, 0x4218), c.low) << c.word0;
    EXPECT_EQ(SfcIoRead(m, 0x4219), c.high) << c.word0;
    for (uint32_t a = 0x421A; a <= 0x421F; ++a) EXPECT_EQ(SfcIoRead(m, a), 0);
  }
  PadState second{{0, 0, 0, 0x08}};
  SfcUpdatePad(m, &second);
  EXPECT_EQ(SfcIoRead(m, 0x421F), 0x10);  // Start on pad 4
  // Pad 1's word is zero by now, so a write that stuck would show as 0xFF.
  SfcIoWrite(m, 0x4218, 0xFF);
  EXPECT_EQ(SfcIoRead(m, 0x4218), 0x00);
}

}  // namespace
