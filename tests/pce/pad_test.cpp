// The pad port's two nibbles.
#include <gtest/gtest.h>

#include "pce/bus.h"
#include "pce/machine.h"
#include "pce/pad.h"

namespace {

struct PadCase {
  uint32_t held;  // PadState word 0
  uint8_t select;
  uint8_t expected;
};

class PadPort : public testing::TestWithParam<PadCase> {
 protected:
  PceMachine m;
};

TEST_P(PadPort, Nibble) {
  PadState pads{};
  pads.buttons[0] = GetParam().held;
  PceUpdatePad(m, &pads);
  PceIoWrite(m, 0x1000, GetParam().select);
  EXPECT_EQ(PceIoRead(m, 0x1000), GetParam().expected);
}

// Word 0: bit 0 I, 1 II, 2 SELECT, 3 RUN, 4 up, 5 down, 6 left, 7 right.
INSTANTIATE_TEST_SUITE_P(Keys, PadPort,
                         testing::Values(PadCase{0x01, 1, 0xFF}, PadCase{0x01, 0, 0xFE},
                                         PadCase{0x0A, 0, 0xF5}, PadCase{0x10, 1, 0xFE},
                                         PadCase{0x80, 1, 0xFD}, PadCase{0x20, 1, 0xFB},
                                         PadCase{0x40, 1, 0xF7}, PadCase{0xF0, 0x02, 0xF0},
                                         PadCase{0xF0, 0, 0xFF}));

}  // namespace
