// Drawing into the code buffer (background, sprites, priority) and the frame blit (skip
// counter, placement, depths, colours).
#include "famicom/render.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cartridge_builder.h"
#include "driver/emu.h"
#include "famicom/bus.h"
#include "famicom/console.h"
#include "famicom/video.h"
#include "machine_fixture.h"

namespace {

class FcRendering : public FcMachineFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(FcTestLoad(m, FcTestCart(0, 1, 0).Write("render.nes")), 0);
    m.frameSkip = 0;
    m.renderer.frameCount = 0;
    std::memset(m.ppu.ppuRam, 0, sizeof m.ppu.ppuRam);
    std::memset(m.ppu.oam, 0xF0, sizeof m.ppu.oam);  // every sprite below the screen
    m.ppu.PpuScrollYCounter = 0;
  }
  void TearDown() override {
    m.renderer.frameCount = 0;
    FcUnload(m);
  }
  // Tile n of pattern table 0 (character RAM): every row `low`, `high`.
  void SolidTile(int tile, uint8_t low, uint8_t high) {
    for (int row = 0; row < 8; ++row) {
      m.memory.vram[tile * 16 + row] = low;
      m.memory.vram[tile * 16 + row + 8] = high;
    }
  }
  void Sprite(int index, int y, int tile, uint8_t attributes, int x) {
    uint8_t* sprite = m.ppu.oam + 4 * index;
    sprite[0] = static_cast<uint8_t>(y);
    sprite[1] = static_cast<uint8_t>(tile);
    sprite[2] = attributes;
    sprite[3] = static_cast<uint8_t>(x);
  }
  uint8_t Code(int line, int x) {
    return m.renderer.lineBuffer[line * kFcLinePitch + kFcLineMargin + x];
  }
  void DrawAll() {
    FcDrawBackground(m, 0, 239);
    FcDrawSprites(m, 0, 239);
  }
  static SurfaceDesc Surface8(std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                              uint32_t flags) {
    pixels.assign(static_cast<std::size_t>(width) * height, 0xEE);
    return {pixels.data(), width, height, width, 8, 10, 0, 0, 0, flags};
  }
};

TEST_F(FcRendering, SkipCounterDrawsAfterFrameSkipCalls) {
  std::vector<uint8_t> pixels;
  SurfaceDesc surface = Surface8(pixels, 256, 240, 0);
  EXPECT_EQ(FcRender(m, &surface), 0);  // frame skip 0: every call draws
  EXPECT_EQ(FcRender(m, &surface), 0);
  m.frameSkip = 2;
  std::vector<int32_t> results;
  for (int i = 0; i < 6; ++i) results.push_back(FcRender(m, &surface));
  EXPECT_EQ(results, (std::vector<int32_t>{-1, -1, 0, -1, -1, 0}));
}

TEST_F(FcRendering, BackgroundTilesAttributesAndFineScroll) {
  SolidTile(1, 0xFF, 0x00);  // colour 1
  SolidTile(2, 0x0F, 0xFF);  // colours 2 then 3
  m.ppu.ppuRam[0] = 1;       // table A, column 0
  m.ppu.ppuRam[1] = 2;
  m.ppu.ppuRam[0x3C0] = 0x02;  // top-left 16x16 area: palette 2
  m.ppu.PpuMask = kFcMaskBackground;
  m.ppu.PpuScrollX = 3;
  FcDrawBackground(m, 0, 0);
  EXPECT_EQ(Code(0, 0), 0x90);  // palette 2, colour 1 (column 3 of tile 1)
  EXPECT_EQ(Code(0, 4), 0x90);  // column 7 of tile 1
  EXPECT_EQ(Code(0, 5), 0xA0);  // tile 2's left half: colour 2
  EXPECT_EQ(Code(0, 9), 0xB0);  // tile 2's right half: colour 3
  EXPECT_EQ(m.ppu.PpuScrollYCounter, 1);
  m.ppu.PpuMask = 0;  // background off: codes cleared, counter still
  FcDrawBackground(m, 1, 1);
  EXPECT_EQ(Code(1, 0), 0);
  EXPECT_EQ(m.ppu.PpuScrollYCounter, 1);
}

TEST_F(FcRendering, SpritePriorities) {
  SolidTile(1, 0xFF, 0x00);
  SolidTile(2, 0xFF, 0xFF);
  for (int i = 0; i < 32; ++i) m.ppu.ppuRam[i] = 1;  // top row of tiles: opaque background
  m.ppu.PpuMask = kFcMaskBackground | kFcMaskSprites;
  Sprite(0, 9, 2, 0x00, 100);  // in front, over transparent background (line 10 on)
  Sprite(1, 0, 2, 0x21, 20);   // behind, over opaque background: hidden
  Sprite(5, 0, 1, 0x02, 20);   // higher number, in front, same spot: masked by sprite 1
  Sprite(2, 0, 2, 0x20, 60);   // behind, but the background there is transparent (line 8)
  DrawAll();
  EXPECT_EQ(Code(10, 100), 0x03);       // palette 0, colour 3
  EXPECT_EQ(Code(1, 20), 0x10 | 0x04);  // background colour, sprite 1's palette, no colour
  EXPECT_EQ(Code(1, 60) & 0x33, 0x10);  // background shows
  EXPECT_EQ(Code(8, 60), 0x03);         // below the background row the sprite shows
  EXPECT_EQ(Code(9, 100), 0x00);        // a sprite starts one line below its Y
}

TEST_F(FcRendering, NineSpritesOnOneLineAndTallSprites) {
  SolidTile(1, 0xFF, 0x00);
  m.ppu.PpuMask = kFcMaskSprites;
  for (int i = 0; i < 9; ++i) Sprite(i, 99, 1, 0, i * 20);
  m.ppu.PpuCtrl = 0;
  DrawAll();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Code(100, i * 20), 0x01) << i;
  // 8x16: tile 1 takes table 1 (character RAM 0x1000) tiles 0 and 1, upside down here.
  std::memset(m.renderer.lineBuffer, 0, kFcVisibleLines * kFcLinePitch);
  std::memset(m.ppu.oam, 0xF0, sizeof m.ppu.oam);
  m.memory.vram[0x1000 + 0] = 0x80;       // top tile, row 0: leftmost pixel colour 1
  m.memory.vram[0x1000 + 16 + 7] = 0x01;  // bottom tile, row 7: rightmost pixel colour 1
  m.ppu.PpuCtrl = kFcCtrlSprites8x16;
  Sprite(0, 49, 1, 0x80, 10);
  DrawAll();
  EXPECT_EQ(Code(50, 17), 0x01);  // flipped: the bottom tile's last row comes first
  EXPECT_EQ(Code(65, 10), 0x01);
  EXPECT_EQ(Code(50, 10), 0x00);
}

TEST_F(FcRendering, PlacementOnLargerAndSmallerSurfaces) {
  for (int line = 0; line < 240; ++line) {
    for (int x = 0; x < 256; ++x)
      m.renderer.lineBuffer[line * kFcLinePitch + kFcLineMargin + x] =
          static_cast<uint8_t>((x == 0 || line == 0) ? 0x10 : 0);
  }
  FcPalette(m.ppu)[0] = 0x0F;  // backdrop: levels 000
  FcPalette(m.ppu)[1] = 0x30;  // levels 555
  std::vector<uint8_t> pixels;
  SurfaceDesc wide = Surface8(pixels, 320, 240, kSurfaceBottomUp);
  ASSERT_EQ(FcRender(m, &wide), 0);
  EXPECT_EQ(pixels[239 * 320 + 31], 0xEE);      // left margin untouched
  EXPECT_EQ(pixels[239 * 320 + 32], 10 + 215);  // top line, column 0, in the last row
  EXPECT_EQ(pixels[0 * 320 + 33], 10);          // bottom line: backdrop
  EXPECT_EQ(pixels[0 * 320 + 288], 0xEE);
  SurfaceDesc small = Surface8(pixels, 200, 100, 0);
  ASSERT_EQ(FcRender(m, &small), 0);
  EXPECT_EQ(pixels[0], 10);  // shows picture column 28 of line 70: backdrop
}

TEST_F(FcRendering, ColoursAtEachDepth) {
  std::memset(m.renderer.lineBuffer, 0, kFcVisibleLines * kFcLinePitch);
  FcPalette(m.ppu)[0] = 0x30;  // levels 5 5 5
  FcPalette(m.ppu)[4] = 0x16;  // never used for pixels: background colour 0 is the backdrop
  std::vector<uint8_t> pixels(256 * 240 * 4, 0);
  SurfaceDesc surface{pixels.data(), 256, 240, 512, 16, 0, 0xF800, 0x07E0, 0x001F, 0};
  ASSERT_EQ(FcRender(m, &surface), 0);
  EXPECT_EQ(pixels[0] | pixels[1] << 8, 0xF79E);
  surface = {pixels.data(), 256, 240, 1024, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0};
  ASSERT_EQ(FcRender(m, &surface), 0);
  EXPECT_EQ(pixels[0], 240);
  EXPECT_EQ(pixels[2], 240);
  FcPalette(m.ppu)[0] = 0x0F;
  for (int bits : {4, 15}) {
    std::fill(pixels.begin(), pixels.end(), 0x5A);
    surface = {pixels.data(), 256, 240, 1024, bits, 0, 0xF800, 0x07E0, 0x001F, 0};
    EXPECT_EQ(FcRender(m, &surface), 0);
    EXPECT_EQ(pixels[0], 0x5A);
  }
}

}  // namespace
