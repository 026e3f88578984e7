// Picture-processor registers through the console's bus: the VRAM, CGRAM and OAM ports with
// their latches and increments, background settings, the vertical counter and plain bytes.
#include <gtest/gtest.h>

#include <string>

#include "superfamicom/bus.h"
#include "superfamicom/machine_fixture.h"
#include "superfamicom/timing.h"
#include "superfamicom/video.h"

namespace {

class SfcPpuTest : public SfcMachineTest {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs on a machine that failed
  // to load.
  void SetUp() override {
    Load(SfcTestImage({}));
    ASSERT_EQ(loadResult_, 0);
  }
  // Sends the bytes one after another to the same address, as the ports that take a value in two
  // writes need.
  void Write(uint32_t address, std::initializer_list<uint8_t> values) {
    for (uint8_t value : values) SfcIoWrite(m, address, value);
  }
};

// The port address counts words: the low byte goes to vram[2 x address], the high byte to the one
// after it.
TEST_F(SfcPpuTest, VramPortStepsAfterTheHighByteWhenBit7IsSet) {
  Write(0x2115, {0x80});
  Write(0x2116, {0x00});
  Write(0x2117, {0x00});
  Write(0x2118, {0x11});
  Write(0x2119, {0x22});
  Write(0x2118, {0x33});
  Write(0x2119, {0x44});
  EXPECT_EQ(m.ppu.vram[0], 0x11);
  EXPECT_EQ(m.ppu.vram[1], 0x22);
  EXPECT_EQ(m.ppu.vram[2], 0x33);
  EXPECT_EQ(m.ppu.vram[3], 0x44);
  EXPECT_EQ(m.ppu.vramAddress, 2);
}

TEST_F(SfcPpuTest, VramPortStepsAfterTheLowByteOtherwise) {
  Write(0x2115, {0x00});
  Write(0x2116, {0x10});
  Write(0x2117, {0x00});
  Write(0x2118, {0xAA, 0xBB});
  EXPECT_EQ(m.ppu.vram[0x20], 0xAA);
  EXPECT_EQ(m.ppu.vram[0x22], 0xBB);
  EXPECT_EQ(m.ppu.vramAddress, 0x12);
  // The low bits of 0x2115 set the step: 1 adds 32 (0x12 to 0x32), 3 adds 128 (0x32 to 0xB2).
  Write(0x2115, {0x01});
  Write(0x2118, {0xCC});
  EXPECT_EQ(m.ppu.vramAddress, 0x32);
  Write(0x2115, {0x83});
  Write(0x2119, {0xDD});
  EXPECT_EQ(m.ppu.vram[0x65], 0xDD);
  EXPECT_EQ(m.ppu.vramAddress, 0xB2);
}

TEST_F(SfcPpuTest, VramLowByteIgnoresAddressBit15) {
  Write(0x2115, {0x80});
  Write(0x2116, {0x01});
  Write(0x2117, {0x80});
  Write(0x2118, {0x5A});
  Write(0x2119, {0xA5});
  EXPECT_EQ(m.ppu.vram[0x0002], 0x5A);
  EXPECT_EQ(m.ppu.vram[0x0003], 0xA5);  // (2 x 0x8001 + 1) & 0xFFFF
}

// The low byte is stored at once, but the address moves on only after the high byte.
TEST_F(SfcPpuTest, ColourPortWritesPairsAndAdvances) {
  Write(0x2121, {5});
  Write(0x2122, {0x1F, 0x00, 0xE0});
  EXPECT_EQ(m.ppu.cgram[5], 0x001F);
  EXPECT_EQ(m.ppu.cgramAddress, 6);
  EXPECT_EQ(m.ppu.cgram[6] & 0xFF, 0xE0);
  // Without the restart, 0x00 would complete the pair begun with 0xE0 and leave 0x00E0 in colour
  // 6.
  Write(0x2121, {6});  // restarts the pair
  Write(0x2122, {0x00, 0x7C});
  EXPECT_EQ(m.ppu.cgram[6], 0x7C00);
}

TEST_F(SfcPpuTest, SpritePortWritesPairsAndKeepsItsLatchAcrossAddressWrites) {
  Write(0x2102, {0});
  Write(0x2104, {0x10, 0x20, 0x30, 0x40});
  EXPECT_EQ(m.ppu.oam[0], 0x10);
  EXPECT_EQ(m.ppu.oam[1], 0x20);
  EXPECT_EQ(m.ppu.oam[2], 0x30);
  EXPECT_EQ(m.ppu.oam[3], 0x40);
  Write(0x2104, {0x50});
  // The address goes back to 0 but the port still expects a second byte, so 0x60 lands in oam[1],
  // not oam[0].
  Write(0x2102, {0});
  Write(0x2104, {0x60});
  EXPECT_EQ(m.ppu.oam[4], 0x50);
  EXPECT_EQ(m.ppu.oam[1], 0x60);
}

TEST_F(SfcPpuTest, BackgroundBasesAndScrollPairs) {
  // The low two bits do not count towards the base: 0x13 gives 0x1000.
  Write(0x2107, {0x13});
  Write(0x210A, {0xFC});
  Write(0x210B, {0x21});
  Write(0x210C, {0x43});
  EXPECT_EQ(m.ppu.bgMapBase[0], 0x1000);
  EXPECT_EQ(m.ppu.bgMapBase[3], 0xFC00);
  EXPECT_EQ(m.ppu.bgCharBase[0], 0x1000);
  EXPECT_EQ(m.ppu.bgCharBase[1], 0x2000);
  EXPECT_EQ(m.ppu.bgCharBase[2], 0x3000);
  EXPECT_EQ(m.ppu.bgCharBase[3], 0x4000);
  // Each write shifts the register's own high byte down and puts the new byte above it: 0x3400,
  // then 0x1234.
  Write(0x210D, {0x34, 0x12});
  EXPECT_EQ(m.ppu.bgHScroll[0], 0x1234);
  // The low byte stays 0 because the 0x12 written to the other scroll register is not carried
  // over.
  Write(0x2110, {0x77});
  EXPECT_EQ(m.ppu.bgVScroll[1], 0x7700);
  EXPECT_EQ(m.ppu.bgHScroll[1], 0);
  EXPECT_EQ(m.ppu.bgVScroll[0], 0);
  Write(0x210D, {0x99});
  EXPECT_EQ(m.ppu.bgHScroll[0], 0x9912);  // one write: new high byte, old high byte below
}

TEST_F(SfcPpuTest, VerticalCounterReadsInPairs) {
  m.timing.lineCounter = 300;
  EXPECT_EQ(SfcIoRead(m, 0x213D), 0x2C);
  EXPECT_EQ(SfcIoRead(m, 0x213D), 0x01);
  EXPECT_EQ(SfcIoRead(m, 0x213D), 0x2C);
  // This read restarts the pair: the next read gives 0x2C again, where the high byte 0x01 was due.
  EXPECT_EQ(SfcIoRead(m, 0x2137), 0x00);
  EXPECT_EQ(SfcIoRead(m, 0x213D), 0x2C);
}

TEST_F(SfcPpuTest, OtherRegistersReadBackWhatWasWritten) {
  Write(0x2139, {0x5C});
  Write(0x2118, {0x77});
  EXPECT_EQ(SfcIoRead(m, 0x2139), 0x5C);
  EXPECT_EQ(SfcIoRead(m, 0x2118), 0x77);
  EXPECT_EQ(SfcIoRead(m, 0x2100), 0x00);
}

TEST_F(SfcPpuTest, EveryModeWriteIsLogged) {
  // The capture must exist before the writes, or their lines would be missed.
  LogCapture log;
  Write(0x2105, {0x01, 0x09});
  EXPECT_EQ(log.Text(), "2105 ; 01\n2105 ; 09\n");
}

}  // namespace
