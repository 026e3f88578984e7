// DMA: transfer modes and their units, address steps, byte counts, and what starts a transfer.
#include <gtest/gtest.h>

#include <vector>

#include "driver/emu.h"
#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/dma.h"
#include "superfamicom/machine_fixture.h"
#include "superfamicom/video.h"

namespace {

// The work-RAM pattern the fixture fills bank 0x7E with.
uint8_t Source(uint32_t offset) { return static_cast<uint8_t>(offset * 7 + 1); }

class SfcDmaTest : public SfcMachineTest {
 protected:
  void SetUp() override {
    Load(SfcTestImage({}));
    ASSERT_EQ(loadResult_, 0);
    for (uint32_t i = 0; i < 0x10000; ++i) SfcWrite8(m, 0x7E0000 + i, Source(i));
  }
  // Channel n: control, register, 24-bit source, count (the count's high byte starts it).
  void Start(int n, uint8_t control, uint8_t reg, uint32_t source, uint16_t count) {
    uint32_t base = 0x4300 + 0x10 * static_cast<uint32_t>(n);
    SfcIoWrite(m, base + 0, control);
    SfcIoWrite(m, base + 1, reg);
    SfcIoWrite(m, base + 2, static_cast<uint8_t>(source));
    SfcIoWrite(m, base + 3, static_cast<uint8_t>(source >> 8));
    SfcIoWrite(m, base + 4, static_cast<uint8_t>(source >> 16));
    SfcIoWrite(m, base + 5, static_cast<uint8_t>(count));
    SfcIoWrite(m, base + 6, static_cast<uint8_t>(count >> 8));
  }
  void PointVram(uint8_t mode) {
    SfcIoWrite(m, 0x2115, mode);
    SfcIoWrite(m, 0x2116, 0);
    SfcIoWrite(m, 0x2117, 0);
  }
};

TEST_F(SfcDmaTest, ModeOneFillsVramInPairs) {
  PointVram(0x80);
  Start(2, 0x01, 0x18, 0x7E2000, 0x0800);
  for (uint32_t i = 0; i < 0x800; ++i) ASSERT_EQ(m.ppu.vram[i], Source(0x2000 + i)) << i;
  EXPECT_EQ(m.ppu.vramAddress, 0x400);
  EXPECT_EQ(m.dma.channels[2].A1T, 0x7E2800u);
  EXPECT_EQ(m.dma.channels[2].DAS, 0x0800);
  EXPECT_EQ(SfcIoRead(m, 0x4322), 0x00);
  EXPECT_EQ(SfcIoRead(m, 0x4323), 0x28);
  EXPECT_EQ(SfcIoRead(m, 0x4324), 0x7E);
}

TEST_F(SfcDmaTest, FixedAddressRepeatsOneByteAndDecrementCountsDown) {
  PointVram(0x00);
  Start(0, 0x08, 0x18, 0x7E0010, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.ppu.vram[2 * i], Source(0x10));
  EXPECT_EQ(m.dma.channels[0].A1T, 0x7E0010u);
  PointVram(0x00);
  Start(0, 0x10, 0x18, 0x7E0010, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.ppu.vram[2 * i], Source(0x10 - i));
  EXPECT_EQ(m.dma.channels[0].A1T, 0x7E000Du);
}

struct UnitCase {
  const char* name;
  uint8_t mode;
  uint16_t count;
  std::vector<uint8_t> colours;  // CGRAM bytes expected (through 0x2122 and its neighbours)
  uint32_t endAddress;
};

class SfcDmaUnitTest : public SfcDmaTest, public ::testing::WithParamInterface<UnitCase> {};

// With p = 0x22 the colour port shows which writes of a unit reach p: the unit's addresses are
// p with low bits ORed in, so p | 2 is p again while p | 1 is a plain byte.
TEST_P(SfcDmaUnitTest, WritesWholeUnitsOnly) {
  const UnitCase& c = GetParam();
  SfcIoWrite(m, 0x2121, 0);
  for (int i = 0; i < 8; ++i) SfcIoWrite(m, 0x2122, 0);
  SfcIoWrite(m, 0x2121, 0);
  Start(1, c.mode, 0x22, 0x7E0000, c.count);
  for (size_t i = 0; i < c.colours.size(); ++i) {
    uint16_t colour = m.ppu.cgram[i / 2];
    EXPECT_EQ(static_cast<uint8_t>(i % 2 == 0 ? colour : colour >> 8), c.colours[i]) << i;
  }
  EXPECT_EQ(m.dma.channels[1].A1T, c.endAddress);
}

const UnitCase kUnitCases[] = {
    {"Mode0", 0, 3, {Source(0), Source(1), Source(2), 0}, 0x7E0003},
    {"Mode1OddCountDropsLastByte", 1, 3, {Source(0), 0}, 0x7E0002},
    {"Mode3TwiceEach", 3, 4, {Source(0), Source(1), 0}, 0x7E0004},
    {"Mode4ThreeBytesMoveNothing", 4, 3, {0, 0}, 0x7E0000},
    {"Mode5OrsTheLowBits", 5, 5, {Source(0), Source(2), 0}, 0x7E0004},
};
INSTANTIATE_TEST_SUITE_P(Units, SfcDmaUnitTest, ::testing::ValuesIn(kUnitCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SfcDmaTest, ZeroCountMoves65536BytesAcrossTheBankBoundary) {
  SfcWrite8(m, 0x7FFFFE, 0xAB);
  Start(0, 0x00, 0x80, 0x7EFFFF, 0);  // to the work-RAM port, a plain byte: the last one stays
  EXPECT_EQ(m.dma.channels[0].A1T, 0x7FFFFFu);
  EXPECT_EQ(SfcIoRead(m, 0x2180), 0xAB);
}

TEST_F(SfcDmaTest, RegisterToMemoryAndTheEnableRegister) {
  SfcIoWrite(m, 0x2180, 0x5E);  // a plain byte
  Start(3, 0x80, 0x80, 0x7E4000, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SfcRead8(m, 0x7E4000 + i), 0x5E);
  Start(3, 0x80, 0x80, 0x008000, 2);  // ROM drops what it is given
  EXPECT_EQ(SfcRead8(m, 0x008000), 0x00);
  uint32_t before = m.dma.channels[3].A1T;
  SfcIoWrite(m, 0x420B, 0xFF);
  EXPECT_EQ(m.dma.channels[3].A1T, before);
  EXPECT_EQ(SfcIoRead(m, 0x420B), 0xFF);
}

// Register to memory onto the channel's own count register: each high-byte write would start
// the transfer again inside itself, without end.
TEST_F(SfcDmaTest, ATransferOntoACountRegisterStartsNoTransferInsideItself) {
  SfcIoWrite(m, 0x2180, 0x03);  // a plain byte
  Start(1, 0x80, 0x80, 0x004315, 4);
  EXPECT_EQ(m.dma.channels[1].A1T, 0x004319u);
  EXPECT_EQ(m.dma.channels[1].DAS, 0x0303);
  EXPECT_EQ(SfcIoRead(m, 0x4317), 0x03);
  // Later transfers still run.
  Start(1, 0x80, 0x80, 0x7E5000, 2);
  EXPECT_EQ(SfcRead8(m, 0x7E5001), 0x03);
}

TEST_F(SfcDmaTest, ChannelRegistersReadBack) {
  SfcIoWrite(m, 0x437A, 0x12);
  SfcIoWrite(m, 0x437B, 0x34);
  SfcIoWrite(m, 0x4375, 0x56);
  EXPECT_EQ(SfcIoRead(m, 0x437A), 0x12);
  EXPECT_EQ(SfcIoRead(m, 0x437B), 0x34);
  EXPECT_EQ(SfcIoRead(m, 0x4375), 0x56);
  EXPECT_EQ(m.dma.channels[7].NLTR, 0x12);
}

// With the full picture, transfers start as on the console: the count's high byte starts
// nothing, 0x420B starts its channels from channel 0, and each leaves its count at 0.
TEST_F(SfcDmaTest, FullPictureStartsTransfersBy420B) {
  m.fullPicture = true;
  ASSERT_EQ(SfcFullAlloc(m), 0);
  PointVram(0x00);
  Start(1, 0x00, 0x18, 0x7E0100, 2);
  Start(0, 0x00, 0x18, 0x7E0200, 2);
  EXPECT_EQ(m.fullPpu.vram[0], 0);
  EXPECT_EQ(m.dma.channels[1].DAS, 2);
  SfcIoWrite(m, 0x420B, 0x03);
  uint8_t expected[] = {Source(0x200), Source(0x201), Source(0x100), Source(0x101)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.fullPpu.vram[2 * i], expected[i]) << i;
  EXPECT_EQ(m.dma.channels[0].DAS, 0);
  EXPECT_EQ(m.dma.channels[1].DAS, 0);
  EXPECT_EQ(m.dma.channels[1].A1T, 0x7E0102u);
}

}  // namespace
