// The multiplier and divider in the full picture's mode: products, quotients and remainders in
// their shared result registers, division by zero, and plain bytes while the full picture is
// off.
#include <gtest/gtest.h>

#include "driver/emu.h"
#include "superfamicom/bus.h"
#include "superfamicom/machine_fixture.h"

namespace {

class SfcMultiplierTest : public SfcMachineTest {
 protected:
  void SetUp() override {
    m.fullPicture = true;
    Load(SfcTestImage({}));
    ASSERT_EQ(loadResult_, 0);
  }
  uint32_t Word(uint32_t low) { return SfcIoRead(m, low) | SfcIoRead(m, low + 1) << 8; }
  void Divide(uint16_t dividend, uint8_t divisor) {
    SfcIoWrite(m, 0x4204, static_cast<uint8_t>(dividend));
    SfcIoWrite(m, 0x4205, static_cast<uint8_t>(dividend >> 8));
    SfcIoWrite(m, 0x4206, divisor);
  }
};

// A product leaves WRMPYB in RDDIV; the divider's remainder takes RDMPY's place.
TEST_F(SfcMultiplierTest, ResultsShareTheirRegisters) {
  struct {
    uint8_t a, b;
    uint32_t product;
  } const products[] = {{12, 34, 408}, {255, 255, 65025}, {0, 200, 0}};
  for (const auto& c : products) {
    SfcIoWrite(m, 0x4202, c.a);
    SfcIoWrite(m, 0x4203, c.b);
    EXPECT_EQ(Word(0x4216), c.product) << int{c.a} << " x " << int{c.b};
    EXPECT_EQ(Word(0x4214), c.b);
  }
  struct {
    uint16_t dividend;
    uint8_t divisor;
    uint32_t quotient, remainder;
  } const divisions[] = {{1000, 7, 142, 6}, {0xFFFF, 1, 0xFFFF, 0}, {1000, 0, 0xFFFF, 1000}};
  for (const auto& c : divisions) {
    Divide(c.dividend, c.divisor);
    EXPECT_EQ(Word(0x4214), c.quotient) << c.dividend << " / " << int{c.divisor};
    EXPECT_EQ(Word(0x4216), c.remainder);
  }
}

TEST_F(SfcMultiplierTest, PlainBytesWithoutTheFullPicture) {
  m.fullPicture = false;
  SfcIoWrite(m, 0x4216, 0x12);
  SfcIoWrite(m, 0x4202, 12);
  SfcIoWrite(m, 0x4203, 34);
  Divide(1000, 7);
  EXPECT_EQ(SfcIoRead(m, 0x4216), 0x12);
  EXPECT_EQ(SfcIoRead(m, 0x4214), 0x00);
}

}  // namespace
