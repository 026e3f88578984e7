// Sprite lists, sprite lines with priority, and the blit's colours and placement.
#include <gtest/gtest.h>

#include <vector>

#include "video_fixture.h"

namespace {

using PceRenderTest = PceVideoTest;

// Sprite table at word 0x7F00; writes sprite s's four words.
constexpr uint16_t kTable = 0x7F00;
void PutSprite(PceMachine& m, int s, uint16_t y, uint16_t x, uint16_t pattern,
               uint16_t attributes) {
  uint16_t* entry = m.vdc.Vram + kTable + 4 * s;
  entry[0] = y, entry[1] = x, entry[2] = pattern, entry[3] = attributes;
}

TEST_F(PceRenderTest, TallWideSpriteAlignsItsBaseAndSpansItsCells) {
  WriteReg(kVdcSpriteTable, kTable);
  PutSprite(*m, 0, 64 + 1, 100, 0x0106, 0x2100);  // 32 x 64
  PceBuildSpriteLists(*m);
  // Top line 64: two cells, left then right, base 0x2000, right cell 64 words on.
  ASSERT_EQ(m->renderer.SpriteLineCount[64], 2);
  EXPECT_EQ(m->renderer.SpriteLineList[64][0].patternRow, 0x2000);
  EXPECT_EQ(m->renderer.SpriteLineList[64][1].patternRow, 0x2040);
  EXPECT_EQ(m->renderer.SpriteLineList[64][1].x, 116);
  // The fourth cell row starts 63 - 15 = 48 lines down, at cell 6 (0x2000 + 6 x 64).
  EXPECT_EQ(m->renderer.SpriteLineList[64 + 48][0].patternRow, 0x2000 + 6 * 64);
  EXPECT_EQ(m->renderer.SpriteLineCount[64 + 64], 0);
}

TEST_F(PceRenderTest, MirroredSpriteSwapsCellsAndRows) {
  WriteReg(kVdcSpriteTable, kTable);
  PutSprite(*m, 0, 11, 40, 0x0010, 0x8800 | 0x1100);  // 32 x 32, mirrored both ways
  PceBuildSpriteLists(*m);
  const PceSpriteEntry& first = m->renderer.SpriteLineList[10][0];
  // Base 0x200; bottom-right cell (1 + 2 x 1) comes first, its last row.
  EXPECT_EQ(first.patternRow, 0x200 + 64 * 3 + 15);
  EXPECT_EQ(first.flip, 1);
}

TEST_F(PceRenderTest, SpriteListLimitsAndOrder) {
  WriteReg(kVdcSpriteTable, kTable);
  PutSprite(*m, 0, 20, 256 + 64, 0, 0);   // X = width + 64: not drawn
  PutSprite(*m, 1, 0, 40, 0, 0);          // Y = 0: lands on no line
  PutSprite(*m, 2, 20, 0, 0x40, 0x0003);  // X = 0: listed (columns 0..15)
  PutSprite(*m, 3, 20, 10, 0x80, 0x0005);
  PceBuildSpriteLists(*m);
  ASSERT_EQ(m->renderer.SpriteLineCount[19], 2);
  // Higher numbers go in first, so the lower-numbered sprite is drawn last and wins.
  EXPECT_EQ(m->renderer.SpriteLineList[19][0].palette, 0x50);
  EXPECT_EQ(m->renderer.SpriteLineList[19][1].palette, 0x30);
  for (int line = 0; line < kPceLineCount; ++line) {
    for (int e = 0; e < m->renderer.SpriteLineCount[line]; ++e) {
      EXPECT_NE(m->renderer.SpriteLineList[line][e].x, 320) << line;
    }
  }
}

// A line list with one 16-pixel sprite whose pixels are all colour 2 (plane 1 set).
void OneSpriteOnLine(PceMachine& m, int line, uint16_t x, uint8_t priority) {
  m.vdc.Vram[0x1001] = 0xFFFF;  // plane 1 of row 0x0FF1: the planes are 16 words apart
  m.renderer.SpriteLineCount[line] = 1;
  m.renderer.SpriteLineList[line][0] = {0x0FF1, x, 0, 0x30, priority};
}

TEST_F(PceRenderTest, SpriteBehindTheBackgroundShowsOnlyOverColourZero) {
  WriteReg(kVdcControl, kVdcControlSprites);
  uint8_t* bg = m->renderer.BgLineBuffer + 70 * kPceLineStride;
  bg[40] = 0x51;  // colour 1 of palette 5: covers the sprite
  bg[41] = 0x50;  // colour 0 of palette 5: shows it
  OneSpriteOnLine(*m, 70, 40, 0);
  PceRenderSprites(*m, 70, 70);
  const uint8_t* sprite = m->renderer.SpriteLineBuffer + 70 * kPceLineStride;
  EXPECT_EQ(sprite[40], 0);
  EXPECT_EQ(sprite[41], 0x32);
  OneSpriteOnLine(*m, 70, 40, 0x80);
  PceRenderSprites(*m, 70, 70);
  EXPECT_EQ(sprite[40], 0x32);
}

TEST_F(PceRenderTest, SpritesOffClearsTheLines) {
  uint8_t* sprite = m->renderer.SpriteLineBuffer + 70 * kPceLineStride;
  sprite[40] = 0x77;
  OneSpriteOnLine(*m, 70, 40, 0x80);
  PceRenderSprites(*m, 70, 70);
  EXPECT_EQ(sprite[40], 0);
}

// Draws a 4 x 2 picture onto a surface and returns its bytes.
std::vector<uint8_t> Blit(PceMachine& m, int width, int height, int bitsPerPixel,
                          uint32_t flags = kSurfaceBottomUp) {
  int bytes = bitsPerPixel / 8;
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width * height * bytes), 0xEE);
  SurfaceDesc surface{pixels.data(), width,  height, width * bytes, bitsPerPixel, 10,
                      0xF800,        0x07E0, 0x001F, flags};
  EXPECT_EQ(PceRender(m, &surface), 0);
  return pixels;
}

TEST_F(PceRenderTest, BlitColoursFromBothTables) {
  m->vdc.DisplayWidth = 8;
  m->vdc.DisplayHeight = 2;
  SetColour(0, 0x1FF);           // backdrop: white
  SetColour(0x51, 0x038);        // background palette 5 colour 1: red 7 only
  SetColour(0x50, 0x007);        // never shown: colour 0 of palette 5 is the backdrop
  SetColour(256 + 0x32, 0x1C0);  // sprite palette 3 colour 2: green 7 only
  uint8_t* bg = m->renderer.BgLineBuffer + 63 * kPceLineStride + 32;
  uint8_t* sprite = m->renderer.SpriteLineBuffer + 63 * kPceLineStride + 32;
  bg[0] = 0x00, bg[1] = 0x51, bg[2] = 0x50, bg[3] = 0x51;
  sprite[3] = 0x32;
  std::vector<uint8_t> pixels = Blit(*m, 8, 2, 8);
  // Bottom-up: the picture's first line is the surface's last row.
  const uint8_t* top = pixels.data() + 8;
  EXPECT_EQ(top[0], 225);
  EXPECT_EQ(top[1], 15);
  EXPECT_EQ(top[2], 225);
  EXPECT_EQ(top[3], 10 + 30);
}

TEST_F(PceRenderTest, SixteenBitsPlaceEachLevelAtTheTopOfItsMask) {
  m->vdc.DisplayWidth = 8;
  m->vdc.DisplayHeight = 1;
  SetColour(0, 0x1FF);
  std::vector<uint8_t> pixels = Blit(*m, 8, 1, 16, 0);
  // 3-bit levels 7 at the top of 5-6-5 masks: 11100 111000 11100.
  EXPECT_EQ(pixels[0] | pixels[1] << 8, 0xE71C);
}

TEST_F(PceRenderTest, PictureIsCentredOnALargerSurfaceAndCutOnASmallerOne) {
  m->vdc.DisplayWidth = 8;
  m->vdc.DisplayHeight = 2;
  SetColour(0, 0x1FF);
  std::vector<uint8_t> larger = Blit(*m, 16, 4, 8, 0);
  EXPECT_EQ(larger[1 * 16 + 3], 0xEE);
  EXPECT_EQ(larger[1 * 16 + 4], 225);
  EXPECT_EQ(larger[2 * 16 + 11], 225);
  EXPECT_EQ(larger[2 * 16 + 12], 0xEE);
  m->vdc.DisplayWidth = 16;
  std::vector<uint8_t> smaller = Blit(*m, 8, 2, 8, 0);
  EXPECT_EQ(smaller, std::vector<uint8_t>(16, 225));
}

TEST_F(PceRenderTest, SkipCounterDrawsOnTheCallAfterFrameSkipSkips) {
  m->frameSkip = 2;
  std::vector<uint8_t> pixels(64, 0);
  SurfaceDesc surface{pixels.data(), 8, 8, 8, 8, 10, 0, 0, 0, 1};
  EXPECT_EQ(PceRender(*m, &surface), -1);
  EXPECT_EQ(PceRender(*m, &surface), -1);
  EXPECT_EQ(PceRender(*m, &surface), 0);
  EXPECT_EQ(m->renderer.RenderSkipCounter, 0);
  surface.bitsPerPixel = 12;
  EXPECT_EQ(PceRender(*m, &surface), 0);
}

}  // namespace
