// The serial pad port: latching by the exact values 1 then 0, eight reads that wrap, pad 2.
#include "famicom/pad.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FcPad : public ::testing::Test {
 protected:
  FcPadState pad;
};

std::vector<uint8_t> ReadPad1(FcPadState& pad, int count) {
  std::vector<uint8_t> reads;
  for (int i = 0; i < count; ++i) reads.push_back(FcPadRead(pad, 0x4016));
  return reads;
}

TEST_F(FcPad, ButtonsComeOutOneAReadAndWrapAfterEight) {
  FcPadInit(pad);
  PadState pads{{0x01, 0xFF, 0, 0}};
  FcUpdatePad(pad, &pads);
  EXPECT_EQ(pad.padButtons1, 0x01);
  EXPECT_EQ(pad.padButtons2, 0);  // only the first word is read
  FcPadWrite(pad, 0x4016, 1);
  FcPadWrite(pad, 0x4016, 0);
  EXPECT_EQ(ReadPad1(pad, 9),
            (std::vector<uint8_t>{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x81}));
  EXPECT_EQ(FcPadRead(pad, 0x4017), 0x80);
}

TEST_F(FcPad, OnlyExactOneThenZeroLatches) {
  struct Case {
    std::vector<uint8_t> writes;
    bool latches;
  } cases[] = {{{1, 0}, true}, {{1, 1, 0}, true}, {{3, 0}, false}, {{1, 2}, false}, {{0}, false}};
  PadState pads{{0x01, 0, 0, 0}};
  for (const Case& c : cases) {
    FcPadInit(pad);
    FcUpdatePad(pad, &pads);
    ReadPad1(pad, 3);  // reads without a latch continue from the current index
    for (uint8_t value : c.writes) FcPadWrite(pad, 0x4016, value);
    EXPECT_EQ(FcPadRead(pad, 0x4016), c.latches ? 0x81 : 0x80);
  }
}

}  // namespace
