// LCD timing, the catch-up drawing rule, status interrupts, DMA and the colour palettes.
#include <vector>

#include "gameboy/bus.h"
#include "gameboy/cartridge.h"
#include "gameboy/cpu.h"
#include "video_fixture.h"

namespace {

// Map column 1 shows a tile of colour 3; column 0 the blank tile 0. SCX 8 brings it to x 0.
void ColumnPattern() {
  GbSolidTile(1, 3);
  for (int row = 0; row < 32; ++row) GbCartridge.GbVram[0x1800 + row * 32 + 1] = 1;
  GbIoWrite(0xFF47, 0xE4);
}

TEST_F(GbLcdTest, ScrollWriteDrawsLinesWhoseDrawingBeganWithTheOldValue) {
  struct Case {
    int line, tick;
    int lastOld;
  };
  for (const Case& c : {Case{10, 8, 10}, Case{11, 5, 11}}) {
    LoadCart();
    ColumnPattern();
    TickTo(c.line, c.tick);
    GbIoWrite(0xFF43, 8);
    TickTo(144, 1);
    EXPECT_EQ(Pixel(0, c.lastOld), 0x00) << c.line;
    EXPECT_EQ(Pixel(0, c.lastOld + 1), 0xF0) << c.line;
    EXPECT_EQ(Pixel(0, 0), 0x00);
    EXPECT_EQ(Pixel(0, 143), 0xF0);
    GbConsoleOps.unload();
  }
}

TEST_F(GbLcdTest, LycMatchRequestsAtTickTwoOfTheLineOnly) {
  LoadCart();
  GbIoWrite(0xFF41, 0x40);
  GbIoWrite(0xFF45, 0);
  for (int frame = 0; frame < 2; ++frame) {
    TickTo(153, 11);
    std::vector<int> requests;
    for (int tick = 0; tick < 12; ++tick) {
      if (GbLcdTick() != 0) requests.push_back(GbLcd.GbLineTick);
    }
    EXPECT_EQ(requests, std::vector<int>{2}) << "frame " << frame;
    EXPECT_NE(GbLcd.GbLcdRegs[kGbStat] & 0x04, 0);
  }
}

TEST_F(GbLcdTest, LcdOffStillCountsLinesAndEndsFramesWithoutInterrupts) {
  LoadCart(0x0F);  // the clock cartridge counts frame ends
  ConsoleType = kConsoleGameboy;
  GbIoWrite(0xFF40, 0x00);
  GbIoWrite(0xFF41, 0x78);
  GbCartridge.GbClockFrames = 0;
  int requests = 0;
  for (int tick = 0; tick < 1848 * 2; ++tick) {
    requests += GbLcdTick() != 0;
    requests += GbVBlankCheck() != 0;
  }
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(GbCartridge.GbClockFrames, 2);
  EXPECT_EQ(GbLcd.GbLcdRegs[kGbLy], 0);
}

// The processor's tick takes both LCD steps in one call that leaves out the vertical-blank
// check on quiet ticks; it must raise what the two steps raise, at the same ticks.
TEST_F(GbLcdTest, ProcessorTickRaisesWhatTheTwoLcdStepsRaise) {
  auto record = [this](bool combined) {
    LoadCart();
    ConsoleType = kConsoleGameboy;
    GbIoWrite(0xFF41, 0x78);  // every status source
    GbIoWrite(0xFF45, 5);
    std::vector<int> raised;
    for (int tick = 0; tick < 1848 * 2; ++tick) {
      int bits = combined ? GbLcdTickRequests()
                          : (GbLcdTick() != 0 ? kGbIrqLcdStat : 0) |
                                (GbVBlankCheck() != 0 ? kGbIrqVBlank : 0);
      if (bits != 0) raised.push_back(tick * 4 + bits);
    }
    GbConsoleOps.unload();
    return raised;
  };
  std::vector<int> separate = record(false);
  EXPECT_EQ(record(true), separate);
  int vblanks = 0;
  for (int entry : separate) vblanks += (entry & kGbIrqVBlank) != 0;
  EXPECT_EQ(vblanks, 2);
  EXPECT_GT(separate.size(), 2u * 154);
}

TEST_F(GbLcdTest, LyWriteRestartsTheFrameWithoutAFrameEnd) {
  LoadCart(0x0F);
  ConsoleType = kConsoleGameboy;
  TickTo(100, 3);
  GbCartridge.GbClockFrames = 0;
  GbIoWrite(0xFF44, 0x12);
  EXPECT_EQ(GbIoRead(0xFF44), 153);
  GbLcdTick();
  EXPECT_EQ(GbIoRead(0xFF44), 0);
  EXPECT_EQ(GbLcd.GbLineTick, 0);
  EXPECT_EQ(GbCartridge.GbClockFrames, 0);
}

TEST_F(GbLcdTest, OamDmaCopiesAPageAtOnce) {
  LoadCart();
  for (int i = 0; i < 160; ++i)
    GbBusWrite(static_cast<uint16_t>(0xC200 + i), static_cast<uint8_t>(i ^ 0x5A));
  GbIoWrite(0xFF46, 0xC2);
  for (int i = 0; i < 160; ++i)
    ASSERT_EQ(GbIoRead(static_cast<uint16_t>(0xFE00 + i)), i ^ 0x5A) << i;
}

TEST_F(GbLcdTest, PaletteHighByteWritesTakeFreshSlotsAndWrapAfterTheLast) {
  LoadCart(0x00, 0x80);
  GbIoWrite(0xFF68, 0x83);  // entry 1, high byte, auto-increment
  GbIoWrite(0xFF69, 0x12);
  EXPECT_EQ(GbLcd.GbPaletteSlot[1], 64);
  EXPECT_EQ(GbIoRead(0xFF68), 0x84);
  GbIoWrite(0xFF68, 0x03);
  GbIoWrite(0xFF69, 0x34);
  EXPECT_EQ(GbLcd.GbPaletteSlot[1], 65);
  EXPECT_EQ(GbLcd.GbFramePalette[64], 0x1218);
  EXPECT_EQ(GbLcd.GbFramePalette[65], 0x3418);
  GbIoWrite(0xFF69, 0x34);  // same colour again: no new slot
  EXPECT_EQ(GbLcd.GbNextSlot, 66);
  for (int value = 0; GbLcd.GbNextSlot != 64; ++value)
    GbIoWrite(0xFF69, static_cast<uint8_t>(value & 0x7F));
  GbIoWrite(0xFF69, 0x7F);
  EXPECT_EQ(GbLcd.GbPaletteSlot[1], 64);
  GbIoWrite(0xFF68, 0x02);  // low byte: stored, frame palette untouched
  GbIoWrite(0xFF69, 0xAB);
  EXPECT_EQ(GbLcd.GbPaletteRam[1], 0x7FAB);
  EXPECT_EQ(GbIoRead(0xFF69), 0xAB);
  EXPECT_EQ(GbLcd.GbFramePalette[64], 0x7F18);
}

TEST_F(GbLcdTest, VramDmaCopiesAtOnceOrAtTheNextVisibleLine) {
  for (uint8_t mode : std::initializer_list<uint8_t>{0x03, 0x83}) {
    LoadCart(0x00, 0x80);
    for (int i = 0; i < 64; ++i)
      GbBusWrite(static_cast<uint16_t>(0xC000 + i), static_cast<uint8_t>(i + 1));
    GbIoWrite(0xFF51, 0xC0);
    GbIoWrite(0xFF52, 0x00);
    GbIoWrite(0xFF53, 0x01);
    GbIoWrite(0xFF54, 0x00);
    GbIoWrite(0xFF55, mode);
    bool armed = (mode & 0x80) != 0;
    EXPECT_EQ(GbCartridge.GbVram[0x100], armed ? 0 : 1) << int{mode};
    TickTo(1, 1);
    EXPECT_EQ(GbCartridge.GbVram[0x100 + 63], 64) << int{mode};
    EXPECT_EQ(GbCartridge.GbVram[0x100 + 64], 0) << int{mode};
    EXPECT_EQ(GbIoRead(0xFF55), 0x03);
    EXPECT_EQ(GbIoRead(0xFF51), 0xC0);
    EXPECT_EQ(GbIoRead(0xFF52), 0x40);
    GbConsoleOps.unload();
  }
}

TEST_F(GbLcdTest, VramDmaDoesNothingInMonochromeMode) {
  LoadCart();
  GbBusWrite(0xC000, 0x5A);
  for (uint16_t reg = 0xFF51; reg <= 0xFF54; ++reg) GbIoWrite(reg, 0);
  GbIoWrite(0xFF51, 0xC0);
  GbIoWrite(0xFF53, 0x01);
  GbIoWrite(0xFF55, 0x00);
  EXPECT_EQ(GbCartridge.GbVram[0x100], 0);
  EXPECT_EQ(GbIoRead(0xFF51), 0xC0) << "no transfer, so the source did not advance";
}

}  // namespace
