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

class SfcRenderTest : public SfcMachineTest {
 protected:
  void SetUp() override {
    Load(SfcTestImage({}));
    ASSERT_EQ(loadResult_, 0);
    FrameSkip = 0;
  }
  static uint8_t Pixel(int32_t line, int32_t column) {
    return SfcPpu.SfcLineBuffer[line * kSfcLineBufferPitch + kSfcLineBufferMargin + column];
  }
  static void SetMapEntry(int row, int column, uint16_t entry) {
    uint32_t at = 2u * (SfcPpu.SfcBgMapBase[0] + row * 32u + column);
    SfcPpu.SfcVram[at] = static_cast<uint8_t>(entry);
    SfcPpu.SfcVram[at + 1] = static_cast<uint8_t>(entry >> 8);
  }
  // Tile `tile`, row `row`: the four plane bytes.
  static void SetTileRow(int tile, int row, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
    uint32_t at = 2u * (SfcPpu.SfcBgCharBase[0] + 16u * tile + row);
    SfcPpu.SfcVram[at] = p0;
    SfcPpu.SfcVram[at + 1] = p1;
    SfcPpu.SfcVram[at + 16] = p2;
    SfcPpu.SfcVram[at + 17] = p3;
  }
  SurfaceDesc Surface(std::vector<uint8_t>& pixels, int32_t width, int32_t height, int32_t bits) {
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
  SfcPpu.SfcBgMapBase[0] = 0x0400;
  SfcPpu.SfcBgCharBase[0] = 0x2000;
  SetMapEntry(0, 0, 0xDC05);  // flips and priority set, palette 7, tile 5
  SetTileRow(5, 0, 0x80, 0x40, 0x20, 0x10);
  SfcDrawBackground(0, 0);
  EXPECT_EQ(Pixel(0, 0), 112 + 1);
  EXPECT_EQ(Pixel(0, 1), 112 + 2);
  EXPECT_EQ(Pixel(0, 2), 112 + 4);
  EXPECT_EQ(Pixel(0, 3), 112 + 8);
  EXPECT_EQ(Pixel(0, 4), 112);  // index 0 of a palette is drawn too
}

TEST_F(SfcRenderTest, ScrollOffsetsMoveTheMap) {
  SetMapEntry(1, 0, 0x0001);
  SetTileRow(1, 0, 0x10, 0, 0, 0);  // only pixel 3 set
  SfcPpu.SfcBgVScroll[0] = 8;
  SfcPpu.SfcBgHScroll[0] = 3;
  std::memset(SfcPpu.SfcLineBuffer, 0x77, kSfcLineBufferSize);
  SfcDrawBackground(0, 0);
  EXPECT_EQ(Pixel(0, 0), 1);  // pixel 3 of map row 1's first tile
  EXPECT_EQ(Pixel(0, 1), 0);
  EXPECT_EQ(Pixel(0, 252), 0);
  EXPECT_EQ(Pixel(0, 253), 0x77);  // the last h & 7 columns keep their content
  EXPECT_EQ(Pixel(0, 255), 0x77);
}

TEST_F(SfcRenderTest, MapWrapsEvery256Lines) {
  SetMapEntry(0, 0, 0x0400);  // palette 1
  SfcPpu.SfcBgVScroll[0] = 250;
  SfcDrawBackground(6, 6);
  EXPECT_EQ(Pixel(6, 0), 16);
}

TEST_F(SfcRenderTest, SpriteBoxesOrNineOneLineBelowTheirY) {
  SfcPpu.SfcOam[4 * 3] = 10;
  SfcPpu.SfcOam[4 * 3 + 1] = 20;
  for (int i = 0; i < 128; ++i) {
    if (i != 3) SfcPpu.SfcOam[4 * i + 1] = 0xF0;
  }
  SfcDrawSpriteBoxes(0, 256);
  EXPECT_EQ(Pixel(20, 10), 0);
  EXPECT_EQ(Pixel(21, 9), 0);
  EXPECT_EQ(Pixel(21, 10), 9);
  EXPECT_EQ(Pixel(28, 17), 9);
  EXPECT_EQ(Pixel(28, 18), 0);
  EXPECT_EQ(Pixel(29, 10), 0);
}

TEST_F(SfcRenderTest, EightBitColoursUseTheCube) {
  SfcPpu.SfcCgram[0] = 0x7FFF;
  SfcPpu.SfcCgram[1] = 0x001F;
  SfcPpu.SfcCgram[2] = (3 << 10) | (19 << 5) | 4;  // blue 3, green 19, red 4
  SfcPpu.SfcCgram[3] = (20 << 10);
  SfcPpu.SfcLineBuffer[kSfcLineBufferMargin + 1] = 1;
  SfcPpu.SfcLineBuffer[kSfcLineBufferMargin + 2] = 2;
  SfcPpu.SfcLineBuffer[kSfcLineBufferMargin + 3] = 3;
  SfcPpu.SfcLineBuffer[kSfcLineBufferMargin + 4] = 4;
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 8);
  EXPECT_EQ(SfcRender(&surface), 0);
  EXPECT_EQ(pixels[0], 225);
  EXPECT_EQ(pixels[1], 15);
  EXPECT_EQ(pixels[2], 10 + 1 + 6 * 3);
  EXPECT_EQ(pixels[3], 10 + 36 * 4);
  EXPECT_EQ(pixels[4], 10);
}

TEST_F(SfcRenderTest, BottomUpSurfaceTakesTheTopLineLast) {
  SfcPpu.SfcCgram[1] = 0x001F;
  SfcPpu.SfcLineBuffer[kSfcLineBufferMargin] = 1;
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 8);
  surface.flags = kSurfaceBottomUp;
  SfcRender(&surface);
  EXPECT_EQ(pixels[239 * 256], 15);
  EXPECT_EQ(pixels[0], 10);
}

TEST_F(SfcRenderTest, PlacementCentresOrCrops) {
  for (int line = 0; line < 240; ++line) {
    for (int column = 0; column < 256; ++column) {
      SfcPpu.SfcLineBuffer[line * kSfcLineBufferPitch + kSfcLineBufferMargin + column] =
          static_cast<uint8_t>(column == 28 || line == 70 ? 1 : 0);
    }
  }
  SfcPpu.SfcCgram[1] = 0x7FFF;
  std::vector<uint8_t> wide;
  SurfaceDesc large = Surface(wide, 320, 240, 8);
  SfcRender(&large);
  EXPECT_EQ(wide[31], 0xEE);
  EXPECT_EQ(wide[32 + 28], 225);
  EXPECT_EQ(wide[288], 0xEE);
  std::vector<uint8_t> small;
  SurfaceDesc cropped = Surface(small, 200, 100, 8);
  SfcRender(&cropped);
  EXPECT_EQ(small[0], 225);  // picture column 28 and line 70 at the corner
  EXPECT_EQ(small[1], 225);
  EXPECT_EQ(small[200 + 1], 10);
}

TEST_F(SfcRenderTest, MaskedDepths) {
  SfcPpu.SfcCgram[0] = 0x7FFF;
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 16);
  surface.redMask = 0xF800;
  surface.greenMask = 0x07E0;
  surface.blueMask = 0x001F;
  SfcRender(&surface);
  EXPECT_EQ(pixels[0] | (pixels[1] << 8), 0xFFDF);
  SurfaceDesc wide = Surface(pixels, 256, 240, 24);
  wide.redMask = 0xFF0000;
  wide.greenMask = 0x00FF00;
  wide.blueMask = 0x0000FF;
  SfcPpu.SfcCgram[0] = 0x001F;
  SfcRender(&wide);
  EXPECT_EQ(pixels[0], 0x00);
  EXPECT_EQ(pixels[1], 0x00);
  EXPECT_EQ(pixels[2], 0xF8);
}

TEST_F(SfcRenderTest, UnsupportedDepthDrawsNothingButCountsAsDrawn) {
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 15);
  EXPECT_EQ(SfcRender(&surface), 0);
  EXPECT_EQ(pixels[0], 0xEE);
}

TEST_F(SfcRenderTest, SkipCounterDrawsTheFrameAfterTheSkippedOnes) {
  FrameSkip = 2;
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface(pixels, 256, 240, 8);
  SfcTiming.SfcRenderFirstLine = 0;
  SfcTiming.SfcRenderLastLine = 256;
  SfcPpu.SfcOam[1] = 0;  // sprite 0 at y 0: lines 1..8 once drawn
  SfcRenderLines();
  EXPECT_EQ(Pixel(1, 0), 0);  // not a shown frame: nothing drawn
  EXPECT_EQ(SfcRender(&surface), -1);
  EXPECT_EQ(SfcRender(&surface), -1);
  SfcRenderLines();
  EXPECT_EQ(Pixel(1, 0), 9);
  EXPECT_EQ(SfcTiming.SfcRenderFirstLine, 257);
  EXPECT_EQ(SfcRender(&surface), 0);
  EXPECT_EQ(SfcRenderer.SfcFrameCount, 0);
}

}  // namespace
