#include "video_fixture.h"

#include "gameboy/cartridge.h"

void GbLcdTest::LoadCart(uint8_t type, uint8_t colour) {
  ASSERT_EQ(GbTestLoad("lcd.gb", GbCart(type, 1, 0, colour)), 0);
  savedSkip_ = FrameSkip;
  FrameSkip = 0;
  // As if the frame had just opened at line 0.
  GbLcd.GbFirstPendingLine = 0;
  GbLcd.GbLatchedLine = -1;
  GbLcd.GbWindowOffset = 0;
}

void GbLcdTest::TearDown() {
  GbConsoleOps.unload();
  FrameSkip = savedSkip_;
}

void GbLcdTest::TickTo(int line, int tick) {
  for (int guard = 0; guard < 154 * 12 * 2; ++guard) {
    if (GbLcd.GbLcdRegs[kGbLy] == line && GbLcd.GbLineTick == tick) return;
    GbLcdTick();
  }
  FAIL() << "never reached line " << line << " tick " << tick;
}

uint8_t GbLcdTest::Pixel(int x, int y) {
  return GbLcd
      .GbLineBuffer[(kGbLineBufferMargin + y) * kGbLineBufferWidth + kGbLineBufferMargin + x];
}

uint8_t GbLcdTest::Attr(int x, int y) {
  return GbLcd.GbLineAttr[(kGbLineBufferMargin + y) * kGbLineBufferWidth + kGbLineBufferMargin + x];
}

void GbSolidTile(int n, int colour, int bank) {
  for (int row = 0; row < 8; ++row) {
    GbCartridge.GbVram[bank * kGbVramBankSize + 16 * n + 2 * row] = (colour & 1) ? 0xFF : 0x00;
    GbCartridge.GbVram[bank * kGbVramBankSize + 16 * n + 2 * row + 1] = (colour & 2) ? 0xFF : 0x00;
  }
}
