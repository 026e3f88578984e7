// The shared blit: colours at every depth, placement, and the three surface flags.
#include <gtest/gtest.h>

#include <vector>

#include "driver/surface.h"

namespace {

SurfaceDesc Surface(std::vector<uint8_t>& memory, int32_t width, int32_t height, int32_t bpp,
                    uint32_t flags) {
  int32_t pitch = width * bpp / 8;
  memory.assign(static_cast<std::size_t>(pitch) * height, 0xEE);
  return SurfaceDesc{memory.data(), width, height, pitch, bpp, 10, 0, 0, 0, flags};
}

// A picture whose pixel value encodes its position: 1 + line * 16 + column.
void Positions(void*, int32_t y, int32_t x, int32_t count, uint32_t* out) {
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<uint32_t>(1 + y * 16 + x + i);
}

TEST(SurfaceColour, CubeIndexAndMasks) {
  SurfaceDesc eight{nullptr, 0, 0, 0, 8, 10, 0, 0, 0, 0};
  EXPECT_EQ(FrameCubeIndex(eight, 5, 5, 5), 225u);
  EXPECT_EQ(FrameCubeIndex(eight, 5, 0, 0), 15u);

  SurfaceDesc rgb565{nullptr, 0, 0, 0, 16, 0, 0xF800, 0x07E0, 0x001F, 0};
  EXPECT_EQ(FrameMaskPixel(rgb565, 30, 30, 30, 5), 0xF79Eu);  // levels 5 5 5 as 5-bit values
  SurfaceDesc rgb888{nullptr, 0, 0, 0, 32, 0, 0xFF0000, 0x00FF00, 0x0000FF, 0};
  EXPECT_EQ(FrameMaskPixel(rgb888, 7, 0, 7, 3), 0xE000E0u);  // a 3-bit level at the top
  // A component wider than its mask keeps the bits that fall below it (no masking).
  SurfaceDesc narrow{nullptr, 0, 0, 0, 16, 0, 0x3, 0, 0, 0};
  EXPECT_EQ(FrameMaskPixel(narrow, 0x1F, 0, 0, 5), 0x3u);
}

TEST(SurfacePlacement, CentresOrShowsTheMiddle) {
  struct Case {
    int32_t pw, ph, sw, sh;
    FramePlacement expected;
  } cases[] = {
      {256, 240, 320, 240, {0, 0, 32, 0, 256, 240}},
      {256, 240, 200, 100, {28, 70, 0, 0, 200, 100}},
      {160, 144, 256, 224, {0, 0, 48, 40, 160, 144}},
      {256, 240, 255, 241, {0, 0, 0, 0, 255, 240}},
  };
  for (const Case& c : cases) {
    FramePlacement p = FramePlace(c.pw, c.ph, c.sw, c.sh);
    EXPECT_EQ(p.srcX, c.expected.srcX);
    EXPECT_EQ(p.srcY, c.expected.srcY);
    EXPECT_EQ(p.dstX, c.expected.dstX);
    EXPECT_EQ(p.dstY, c.expected.dstY);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
  }
}

TEST(SurfaceBlit, TopDownAndBottomUpRows) {
  std::vector<uint8_t> memory;
  SurfaceDesc topDown = Surface(memory, 4, 3, 8, 0);
  FrameBlit(topDown, 2, 2, Positions, nullptr);
  // 2 x 2 centred on 4 x 3: columns 1..2, rows 0..1; the rest untouched.
  EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.end()),
            (std::vector<uint8_t>{0xEE, 1, 2, 0xEE, 0xEE, 17, 18, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

  SurfaceDesc bottomUp = Surface(memory, 4, 2, 8, kSurfaceBottomUp);
  FrameBlit(bottomUp, 4, 2, Positions, nullptr);
  EXPECT_EQ(memory[0], 17);  // the picture's second line comes first in memory
  EXPECT_EQ(memory[4], 1);
}

TEST(SurfaceBlit, DoubleSizeWithAndWithoutSkippedRows) {
  std::vector<uint8_t> memory;
  SurfaceDesc doubled = Surface(memory, 4, 4, 8, kSurfaceDoubleSize);
  FrameBlit(doubled, 2, 2, Positions, nullptr);
  EXPECT_EQ(memory, (std::vector<uint8_t>{1, 1, 2, 2, 1, 1, 2, 2, 17, 17, 18, 18, 17, 17, 18, 18}));

  SurfaceDesc skipped = Surface(memory, 4, 4, 8, kSurfaceDoubleSize | kSurfaceSkipOddRows);
  FrameBlit(skipped, 2, 2, Positions, nullptr);
  EXPECT_EQ(memory[4], 0xEE);  // second row of each pair keeps its content
  EXPECT_EQ(memory[8], 17);
}

TEST(SurfaceBlit, WideDepthsStoreLittleEndian) {
  auto pixel = [](void*, int32_t, int32_t, int32_t count, uint32_t* out) {
    for (int32_t i = 0; i < count; ++i) out[i] = 0x00A1B2C3;
  };
  std::vector<uint8_t> memory;
  SurfaceDesc rgb24 = Surface(memory, 1, 1, 24, 0);
  FrameBlit(rgb24, 1, 1, pixel, nullptr);
  EXPECT_EQ(memory, (std::vector<uint8_t>{0xC3, 0xB2, 0xA1}));
  SurfaceDesc rgb16 = Surface(memory, 1, 1, 16, 0);
  FrameBlit(rgb16, 1, 1, pixel, nullptr);
  EXPECT_EQ(memory, (std::vector<uint8_t>{0xC3, 0xB2}));
}

TEST(SurfaceBlit, UnsupportedDepthWritesNothingButCountsAsDrawn) {
  std::vector<uint8_t> memory(16, 0xEE);
  for (int32_t bpp : {4, 15}) {
    SurfaceDesc odd{memory.data(), 4, 4, 4, bpp, 10, 0, 0, 0, 0};
    EXPECT_FALSE(FrameDepthSupported(odd));
    EXPECT_EQ(FrameBlit(odd, 4, 4, Positions, nullptr), 0);
  }
  EXPECT_EQ(memory, std::vector<uint8_t>(16, 0xEE));
}

}  // namespace
