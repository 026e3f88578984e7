// The renderer: background 1 from VRAM, sprite boxes, the colour conversion for each surface
// depth, placement, and the skip counter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/emu.h"
#include "superfamicom/machine_fixture.h"
#include "superfamicom/render.h"
#include "superfamicom/timing.h"
#include "superfamicom/video.h"

namespace {

// Most tests put VRAM, sprite, colour or line buffer contents straight into the machine's state,
// then call one drawing routine. Drawing has two stages: the background and sprite routines leave
// one-byte colour indices in the line buffer, and SfcRender turns those into surface pixels
// through the colour memory. Tests of the first stage read the buffer with Pixel, tests of the
// second read the surface's bytes. The last test runs both stages to follow the skip counter that
// they share.
class SfcRenderTest : public SfcMachineTest {
 protected:
  void SetUp() override {
    Load(SfcTestImage({}));
    ASSERT_EQ(loadResult_, 0);
    // Load carries the frame skip over, so it is set here; at 0 the first SfcRender call already
    // draws.
    m.frameSkip = 0;
  }
  uint8_t Pixel(int32_t line, int32_t column) {
    return m.ppu.lineBuffer[line * kSfcLineBufferPitch + kSfcLineBufferMargin + column];
  }
  void SetMapEntry(int row, int column, uint16_t entry) {
    // Map bases count 16-bit words and VRAM is held in bytes, hence the doubling; the low byte
    // comes first.
    uint32_t at = 2u * (m.ppu.bgMapBase[0] + row * 32u + column);
    m.ppu.vram[at] = static_cast<uint8_t>(entry);
    m.ppu.vram[at + 1] = static_cast<uint8_t>(entry >> 8);
  }
  // Tile `tile`, row `row`: the four plane bytes.
  void SetTileRow(int tile, int row, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
    // A tile is 16 words. Planes 0 and 1 share a word, planes 2 and 3 follow 16 bytes on: tile 5,
    // row 0 at base 0x2000 starts at byte 0x40A0.
    uint32_t at = 2u * (m.ppu.bgCharBase[0] + 16u * tile + row);
    m.ppu.vram[at] = p0;
    m.ppu.vram[at + 1] = p1;
    m.ppu.vram[at + 16] = p2;
    m.ppu.vram[at + 17] = p3;
  }
  SurfaceDesc Surface(std::vector<uint8_t>& pixels, int32_t width, int32_t height, int32_t bits) {
    // The 0xEE fill shows which pixels were left alone. The surface points into this vector, so a
    // second call on the same vector replaces the first surface's contents.
    pixels.assign(static_cast<size_t>(width * height * bits / 8), 0xEE);
    SurfaceDesc surface{};
    surface.pixels = pixels.data();
    surface.width = width;
    surface.height = height;
    surface.pitch = width * bits / 8;
    surface.bitsPerPixel = bits;
    surface.paletteBase = 10;
    return surface;
  }
};

TEST_F(SfcRenderTest, TileEntrySelectsTileAndPaletteAndIgnoresFlips) {
  m.ppu.bgMapBase[0] = 0x0400;
  m.ppu.bgCharBase[0] = 0x2000;
  SetMapEntry(0, 0, 0xDC05);  // flips and priority set, palette 7, tile 5
  // One plane bit per column gives indices 1, 2, 4 and 8. A horizontal flip would move them to
  // columns 7 to 4, a vertical one would fetch the empty row 7.
  SetTileRow(5, 0, 0x80, 0x40, 0x20, 0x10);
  SfcDrawBackground(m, 0, 0);
  EXPECT_EQ(Pixel(0, 0), 112 + 1);
  EXPECT_EQ(Pixel(0, 1), 112 + 2);
  EXPECT_EQ(Pixel(0, 2), 112 + 4);
  EXPECT_EQ(Pixel(0, 3), 112 + 8);
  EXPECT_EQ(Pixel(0, 4), 112);  // index 0 of a palette is drawn too
}

TEST_F(SfcRenderTest, ScrollOffsetsMoveTheMap) {
  SetMapEntry(1, 0, 0x0001);
  SetTileRow(1, 0, 0x10, 0, 0, 0);  // only pixel 3 set
  m.ppu.bgVScroll[0] = 8;
  m.ppu.bgHScroll[0] = 3;
  std::memset(m.ppu.lineBuffer, 0x77, kSfcLineBufferSize);
  SfcDrawBackground(m, 0, 0);
  EXPECT_EQ(Pixel(0, 0), 1);  // pixel 3 of map row 1's first tile
  EXPECT_EQ(Pixel(0, 1), 0);
  EXPECT_EQ(Pixel(0, 252), 0);
  EXPECT_EQ(Pixel(0, 253), 0x77);  // the last h & 7 columns keep their content
  EXPECT_EQ(Pixel(0, 255), 0x77);
}

TEST_F(SfcRenderTest, MapWrapsEvery256Lines) {
  SetMapEntry(0, 0, 0x0400);  // palette 1
  m.ppu.bgVScroll[0] = 250;
  SfcDrawBackground(m, 6, 6);
  EXPECT_EQ(Pixel(6, 0), 16);
}

TEST_F(SfcRenderTest, SpriteBoxesOrNineOneLineBelowTheirY) {
  m.ppu.oam[4 * 3] = 10;
  m.ppu.oam[4 * 3 + 1] = 20;
  for (int i = 0; i < 128; ++i) {
    if (i != 3) m.ppu.oam[4 * i + 1] = 0xF0;
  }
  SfcDrawSpriteBoxes(m, 0, 256);
  EXPECT_EQ(Pixel(20, 10), 0);
  EXPECT_EQ(Pixel(21, 9), 0);
  EXPECT_EQ(Pixel(21, 10), 9);
  EXPECT_EQ(Pixel(28, 17), 9);
  EXPECT_EQ(Pixel(28, 18), 0);
  EXPECT_EQ(Pixel(29, 10), 0);
}

TEST_F(SfcRenderTest, EightBitColoursUseTheCube) {
  m.ppu.cgram[0] = 0x7FFF;
  m.ppu.cgram[1] = 0x001F;
  m.ppu.cgram[2] = (3 << 10) | (19 << 5) | 4;  // blue 3, green 19, red 4
  m.ppu.cgram[3] = (20 << 10);
  m.ppu.lineBuffer[kSfcLineBufferMargin + 1] = 1;
  m.ppu.lineBuffer[kSfcLineBufferMargin + 2] = 2;
  m.ppu.lineBuffer[kSfcLineBufferMargin + 3] = 3;
  m.ppu.lineBuffer[kSfcLineBufferMargin + 4] = 4;
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 8);
  EXPECT_EQ(SfcRender(m, &surface), 0);
  // Six levels per channel, weighted 1 for red, 6 for green and 36 for blue, on top of palette
  // base 10: white is 10 + 5 + 30 + 180.
  EXPECT_EQ(pixels[0], 225);
  EXPECT_EQ(pixels[1], 15);
  EXPECT_EQ(pixels[2], 10 + 1 + 6 * 3);
  EXPECT_EQ(pixels[3], 10 + 36 * 4);
  EXPECT_EQ(pixels[4], 10);
}

TEST_F(SfcRenderTest, BottomUpSurfaceTakesTheTopLineLast) {
  m.ppu.cgram[1] = 0x001F;
  m.ppu.lineBuffer[kSfcLineBufferMargin] = 1;
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 8);
  surface.flags = kSurfaceBottomUp;
  SfcRender(m, &surface);
  EXPECT_EQ(pixels[239 * 256], 15);
  EXPECT_EQ(pixels[0], 10);
}

TEST_F(SfcRenderTest, PlacementCentresOrCrops) {
  for (int line = 0; line < 240; ++line) {
    for (int column = 0; column < 256; ++column) {
      m.ppu.lineBuffer[line * kSfcLineBufferPitch + kSfcLineBufferMargin + column] =
          static_cast<uint8_t>(column == 28 || line == 70 ? 1 : 0);
    }
  }
  m.ppu.cgram[1] = 0x7FFF;
  std::vector<uint8_t> wide;
  SurfaceDesc large = Surface(wide, 320, 240, 8);
  SfcRender(m, &large);
  // The 64 spare columns split into 32 on each side, which keep their fill.
  EXPECT_EQ(wide[31], 0xEE);
  EXPECT_EQ(wide[32 + 28], 225);
  EXPECT_EQ(wide[288], 0xEE);
  std::vector<uint8_t> small;
  SurfaceDesc cropped = Surface(small, 200, 100, 8);
  SfcRender(m, &cropped);
  // The crop starts at (256 - 200) / 2 = 28 and (240 - 100) / 2 = 70.
  EXPECT_EQ(small[0], 225);  // picture column 28 and line 70 at the corner
  EXPECT_EQ(small[1], 225);
  EXPECT_EQ(small[200 + 1], 10);
}

TEST_F(SfcRenderTest, MaskedDepths) {
  m.ppu.cgram[0] = 0x7FFF;
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 16);
  surface.redMask = 0xF800;
  surface.greenMask = 0x07E0;
  surface.blueMask = 0x001F;
  SfcRender(m, &surface);
  // Green's five bits fill the top of its six-bit field, so the lowest green bit stays 0 even for
  // white.
  EXPECT_EQ(pixels[0] | (pixels[1] << 8), 0xFFDF);
  SurfaceDesc wide = Surface(pixels, 256, 240, 24);
  wide.redMask = 0xFF0000;
  wide.greenMask = 0x00FF00;
  wide.blueMask = 0x0000FF;
  m.ppu.cgram[0] = 0x001F;
  SfcRender(m, &wide);
  EXPECT_EQ(pixels[0], 0x00);
  EXPECT_EQ(pixels[1], 0x00);
  EXPECT_EQ(pixels[2], 0xF8);
}

TEST_F(SfcRenderTest, UnsupportedDepthDrawsNothingButCountsAsDrawn) {
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 15);
  EXPECT_EQ(SfcRender(m, &surface), 0);
  EXPECT_EQ(pixels[0], 0xEE);
}

TEST_F(SfcRenderTest, SkipCounterDrawsTheFrameAfterTheSkippedOnes) {
  m.frameSkip = 2;
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 8);
  m.timing.renderFirstLine = 0;
  m.timing.renderLastLine = 256;
  m.ppu.oam[1] = 0;  // sprite 0 at y 0: lines 1..8 once drawn
  SfcRenderLines(m);
  EXPECT_EQ(Pixel(1, 0), 0);  // not a shown frame: nothing drawn
  // -1 reports a skipped frame, and two of them bring the counter to the frame skip, so the next
  // SfcRenderLines draws.
  EXPECT_EQ(SfcRender(m, &surface), -1);
  EXPECT_EQ(SfcRender(m, &surface), -1);
  SfcRenderLines(m);
  EXPECT_EQ(Pixel(1, 0), 9);
  // One past the last line, so the range just drawn is used up.
  EXPECT_EQ(m.timing.renderFirstLine, 257);
  EXPECT_EQ(SfcRender(m, &surface), 0);
  EXPECT_EQ(m.renderer.frameCount, 0);
}

}  // namespace
