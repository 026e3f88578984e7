// Every opcode that does not jump, in each of the four width tables, must step PC past exactly
// its operand bytes: this catches a row joined to the wrong addressing mode or width.
#include <gtest/gtest.h>

#include <cstdint>

#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus_fixture.h"

namespace {

// Instruction lengths with 8-bit immediates, one row of the opcode map per line. WDM is a
// one-byte instruction here.
constexpr uint8_t kLengths[256] = {
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 0x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // 1x
    3, 2, 4, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 2x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // 3x
    1, 2, 1, 2, 3, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 4x
    2, 2, 2, 2, 3, 2, 2, 2, 1, 3, 1, 1, 4, 3, 3, 4,  // 5x
    1, 2, 3, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 6x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // 7x
    2, 2, 3, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 8x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // 9x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // Ax
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // Bx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // Cx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // Dx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // Ex
    2, 2, 2, 2, 3, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // Fx
};

bool TakesAccumulatorImmediate(int op) { return (op & 0x1F) == 0x09; }
bool TakesIndexImmediate(int op) { return op == 0xA0 || op == 0xA2 || op == 0xC0 || op == 0xE0; }

bool Jumps(int op) {
  switch (op) {
    case 0x00:
    case 0x02:
    case 0x10:
    case 0x20:
    case 0x22:
    case 0x30:
    case 0x40:
    case 0x4C:
    case 0x50:
    case 0x5C:
    case 0x60:
    case 0x6B:
    case 0x6C:
    case 0x70:
    case 0x7C:
    case 0x80:
    case 0x82:
    case 0x90:
    case 0xB0:
    case 0xCB:
    case 0xD0:
    case 0xDC:
    case 0xF0:
    case 0xFC:
      return true;
    default:
      return false;
  }
}

class SfcCpuLengthTest : public SfcCpuBusTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(SfcCpuLengthTest, NonJumpingOpcodesSkipTheirOperands) {
  const uint8_t status = GetParam();  // native mode with these M and X bits
  bool wideA = (status & 0x20) == 0;
  bool wideIndex = (status & 0x10) == 0;
  for (int op = 0; op < 256; ++op) {
    if (Jumps(op)) continue;
    SetUp();
    Poke(0x008000, {static_cast<uint8_t>(op), 0, 0, 0});
    m.cpu.PC = 0x8000;
    m.cpu.S = 0x01F0;
    SfcCpuUnpackStatus(m, status);
    m.cpu.flagE = 0;
    m.cpu.cyclesLeft = 100;
    SfcCpuStep(m);
    int length = kLengths[op];
    if ((TakesAccumulatorImmediate(op) && wideA) || (TakesIndexImmediate(op) && wideIndex))
      ++length;
    EXPECT_EQ(m.cpu.PC, 0x8000 + length) << std::hex << "opcode " << op;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, SfcCpuLengthTest, ::testing::Values(0x30, 0x10, 0x20, 0x00));

}  // namespace
