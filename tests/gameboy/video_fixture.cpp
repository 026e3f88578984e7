/*
 * Drives the LCD tick by tick for tests that load a cartridge, step to a chosen line and tick,
 * then read pixels and attributes from the line buffers.
 */
#include "video_fixture.h"

void GbLcdTest::LoadCart(uint8_t type, uint8_t colour) {
  ASSERT_EQ(GbTestLoad(m, "lcd.gb", GbCart(type, 1, 0, colour)), 0);
  m.frameSkip = 0;
  // As if the frame had just opened at line 0.
  m.lcd.firstPendingLine = 0;
  m.lcd.latchedLine = -1;
  m.lcd.windowOffset = 0;
}

void GbLcdTest::TearDown() { GbUnload(m); }

void GbLcdTest::TickTo(int line, int tick) {
  // Two frames of 154 lines by 12 ticks bound the search, so a position never reached fails
  // instead of hanging.
  for (int guard = 0; guard < 154 * 12 * 2; ++guard) {
    if (m.lcd.lcdRegs[kGbLy] == line && m.lcd.lineTick == tick) return;
    GbLcdTick(m);
  }
  FAIL() << "never reached line " << line << " tick " << tick;
}

uint8_t GbLcdTest::Pixel(int x, int y) const {
  return m.lcd.lineBuffer[(kGbLineBufferMargin + y) * kGbLineBufferWidth + kGbLineBufferMargin + x];
}

uint8_t GbLcdTest::Attr(int x, int y) const {
  return m.lcd.lineAttr[(kGbLineBufferMargin + y) * kGbLineBufferWidth + kGbLineBufferMargin + x];
}

void GbSolidTile(GbMachine& m, int n, int colour, int bank) {
  for (int row = 0; row < 8; ++row) {
    // A row is two bit planes, low bit first: colour 2 writes 0x00, then 0xFF.
    m.cartridge.vram[bank * kGbVramBankSize + 16 * n + 2 * row] = (colour & 1) ? 0xFF : 0x00;
    m.cartridge.vram[bank * kGbVramBankSize + 16 * n + 2 * row + 1] = (colour & 2) ? 0xFF : 0x00;
  }
}
