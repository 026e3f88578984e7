// LCD timing, the catch-up drawing rule, status interrupts, DMA and the colour palettes.
#include <vector>

#include "fixtures/test_run.h"
#include "video_fixture.h"

namespace {

// Map column 1 shows a tile of colour 3; column 0 the blank tile 0. SCX 8 brings it to x 0.
void ColumnPattern(GbMachine& m) {
  GbSolidTile(m, 1, 3);
  for (int row = 0; row < 32; ++row) m.cartridge.vram[0x1800 + row * 32 + 1] = 1;
  GbIoWrite(m, 0xFF47, 0xE4);
}

TEST_F(GbLcdTest, ScrollWriteDrawsLinesWhoseDrawingBeganWithTheOldValue) {
  struct Case {
    int line, tick;
    int lastOld;
  };
  for (const Case& c : {Case{10, 8, 10}, Case{11, 5, 11}}) {
    LoadCart();
    ColumnPattern(m);
    TickTo(c.line, c.tick);
    GbIoWrite(m, 0xFF43, 8);
    TickTo(144, 1);
    EXPECT_EQ(Pixel(0, c.lastOld), 0x00) << c.line;
    EXPECT_EQ(Pixel(0, c.lastOld + 1), 0xF0) << c.line;
    EXPECT_EQ(Pixel(0, 0), 0x00);
    EXPECT_EQ(Pixel(0, 143), 0xF0);
    GbUnload(m);
  }
}

TEST_F(GbLcdTest, LycMatchRequestsAtTickTwoOfTheLineOnly) {
  LoadCart();
  GbIoWrite(m, 0xFF41, 0x40);
  GbIoWrite(m, 0xFF45, 0);
  for (int frame = 0; frame < 2; ++frame) {
    TickTo(153, 11);
    std::vector<int> requests;
    for (int tick = 0; tick < 12; ++tick) {
      if (GbLcdTick(m) != 0) requests.push_back(m.lcd.lineTick);
    }
    EXPECT_EQ(requests, std::vector<int>{2}) << "frame " << frame;
    EXPECT_NE(m.lcd.lcdRegs[kGbStat] & 0x04, 0);
  }
}

TEST_F(GbLcdTest, LcdOffStillCountsLinesAndEndsFramesWithoutInterrupts) {
  LoadCart(0x0F);  // the clock cartridge counts frame ends
  TestRun run(kConsoleGameboy, m);  // frame ends draw through the console's row
  GbIoWrite(m, 0xFF40, 0x00);
  GbIoWrite(m, 0xFF41, 0x78);
  m.cartridge.clockFrames = 0;
  int requests = 0;
  for (int tick = 0; tick < 1848 * 2; ++tick) {
    requests += GbLcdTick(m) != 0;
    requests += GbVBlankCheck(m) != 0;
  }
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(m.cartridge.clockFrames, 2);
  EXPECT_EQ(m.lcd.lcdRegs[kGbLy], 0);
}

// The processor's tick takes both LCD steps in one call that leaves out the vertical-blank
// check on quiet ticks; it must raise what the two steps raise, at the same ticks.
TEST_F(GbLcdTest, ProcessorTickRaisesWhatTheTwoLcdStepsRaise) {
  auto record = [this](bool combined) {
    LoadCart();
    TestRun run(kConsoleGameboy, m);  // frame ends draw through the console's row
    GbIoWrite(m, 0xFF41, 0x78);  // every status source
    GbIoWrite(m, 0xFF45, 5);
    std::vector<int> raised;
    for (int tick = 0; tick < 1848 * 2; ++tick) {
      int bits = combined ? GbLcdTickRequests(m)
                          : (GbLcdTick(m) != 0 ? kGbIrqLcdStat : 0) |
                                (GbVBlankCheck(m) != 0 ? kGbIrqVBlank : 0);
      if (bits != 0) raised.push_back(tick * 4 + bits);
    }
    GbUnload(m);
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
  TestRun run(kConsoleGameboy, m);  // frame ends draw through the console's row
  TickTo(100, 3);
  m.cartridge.clockFrames = 0;
  GbIoWrite(m, 0xFF44, 0x12);
  EXPECT_EQ(GbIoRead(m, 0xFF44), 153);
  GbLcdTick(m);
  EXPECT_EQ(GbIoRead(m, 0xFF44), 0);
  EXPECT_EQ(m.lcd.lineTick, 0);
  EXPECT_EQ(m.cartridge.clockFrames, 0);
}

TEST_F(GbLcdTest, OamDmaCopiesAPageAtOnce) {
  LoadCart();
  for (int i = 0; i < 160; ++i)
    GbBusWrite(m, static_cast<uint16_t>(0xC200 + i), static_cast<uint8_t>(i ^ 0x5A));
  GbIoWrite(m, 0xFF46, 0xC2);
  for (int i = 0; i < 160; ++i)
    ASSERT_EQ(GbIoRead(m, static_cast<uint16_t>(0xFE00 + i)), i ^ 0x5A) << i;
}

TEST_F(GbLcdTest, PaletteHighByteWritesTakeFreshSlotsAndWrapAfterTheLast) {
  LoadCart(0x00, 0x80);
  GbIoWrite(m, 0xFF68, 0x83);  // entry 1, high byte, auto-increment
  GbIoWrite(m, 0xFF69, 0x12);
  EXPECT_EQ(m.lcd.paletteSlot[1], 64);
  EXPECT_EQ(GbIoRead(m, 0xFF68), 0x84);
  GbIoWrite(m, 0xFF68, 0x03);
  GbIoWrite(m, 0xFF69, 0x34);
  EXPECT_EQ(m.lcd.paletteSlot[1], 65);
  EXPECT_EQ(m.lcd.framePalette[64], 0x1218);
  EXPECT_EQ(m.lcd.framePalette[65], 0x3418);
  GbIoWrite(m, 0xFF69, 0x34);  // same colour again: no new slot
  EXPECT_EQ(m.lcd.nextSlot, 66);
  for (int value = 0; m.lcd.nextSlot != 64; ++value)
    GbIoWrite(m, 0xFF69, static_cast<uint8_t>(value & 0x7F));
  GbIoWrite(m, 0xFF69, 0x7F);
  EXPECT_EQ(m.lcd.paletteSlot[1], 64);
  GbIoWrite(m, 0xFF68, 0x02);  // low byte: stored, frame palette untouched
  GbIoWrite(m, 0xFF69, 0xAB);
  EXPECT_EQ(m.lcd.paletteRam[1], 0x7FAB);
  EXPECT_EQ(GbIoRead(m, 0xFF69), 0xAB);
  EXPECT_EQ(m.lcd.framePalette[64], 0x7F18);
}

TEST_F(GbLcdTest, VramDmaCopiesAtOnceOrAtTheNextVisibleLine) {
  for (uint8_t mode : std::initializer_list<uint8_t>{0x03, 0x83}) {
    LoadCart(0x00, 0x80);
    for (int i = 0; i < 64; ++i)
      GbBusWrite(m, static_cast<uint16_t>(0xC000 + i), static_cast<uint8_t>(i + 1));
    GbIoWrite(m, 0xFF51, 0xC0);
    GbIoWrite(m, 0xFF52, 0x00);
    GbIoWrite(m, 0xFF53, 0x01);
    GbIoWrite(m, 0xFF54, 0x00);
    GbIoWrite(m, 0xFF55, mode);
    bool armed = (mode & 0x80) != 0;
    EXPECT_EQ(m.cartridge.vram[0x100], armed ? 0 : 1) << int{mode};
    TickTo(1, 1);
    EXPECT_EQ(m.cartridge.vram[0x100 + 63], 64) << int{mode};
    EXPECT_EQ(m.cartridge.vram[0x100 + 64], 0) << int{mode};
    EXPECT_EQ(GbIoRead(m, 0xFF55), 0x03);
    EXPECT_EQ(GbIoRead(m, 0xFF51), 0xC0);
    EXPECT_EQ(GbIoRead(m, 0xFF52), 0x40);
    GbUnload(m);
  }
}

TEST_F(GbLcdTest, VramDmaDoesNothingInMonochromeMode) {
  LoadCart();
  GbBusWrite(m, 0xC000, 0x5A);
  for (uint16_t reg = 0xFF51; reg <= 0xFF54; ++reg) GbIoWrite(m, reg, 0);
  GbIoWrite(m, 0xFF51, 0xC0);
  GbIoWrite(m, 0xFF53, 0x01);
  GbIoWrite(m, 0xFF55, 0x00);
  EXPECT_EQ(m.cartridge.vram[0x100], 0);
  EXPECT_EQ(GbIoRead(m, 0xFF51), 0xC0) << "no transfer, so the source did not advance";
}

}  // namespace
