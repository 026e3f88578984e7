// Thumbnail geometry: fit within the size keeping the aspect ratio, nearest neighbour, never
// enlarged. The command-line tests see it only once a console can draw; this sees it always.
#include <gtest/gtest.h>

#include "image_file.h"

namespace {

// Every pixel distinct along each axis, so a wrong source pixel shows.
ToolPicture Pattern(int32_t width, int32_t height) {
  ToolPicture picture;
  picture.width = width;
  picture.height = height;
  picture.palette[7][0] = 250;
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      picture.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<uint8_t>(x + 100 * (y % 2));
    }
  }
  return picture;
}

TEST(ThumbnailScale, FitsTheLongerSideAndKeepsTheRatio) {
  struct Case {
    int32_t width, height, size, scaledWidth, scaledHeight;
  } cases[] = {
      {256, 240, 128, 128, 120},   // landscape
      {160, 144, 128, 128, 115},   // 115.2 rounds down
      {240, 256, 100, 93, 100},    // portrait
      {256, 224, 256, 256, 224},   // already fits exactly
      {160, 144, 1024, 160, 144},  // never enlarged
      {256, 1, 16, 16, 1},         // a sliver keeps at least one row
  };
  for (const Case& c : cases) {
    ToolPicture scaled = ToolScaleToFit(Pattern(c.width, c.height), c.size);
    EXPECT_EQ(scaled.width, c.scaledWidth) << c.width << "x" << c.height << " at " << c.size;
    EXPECT_EQ(scaled.height, c.scaledHeight) << c.width << "x" << c.height << " at " << c.size;
    EXPECT_EQ(scaled.pixels.size(), static_cast<std::size_t>(c.scaledWidth) * c.scaledHeight);
    EXPECT_EQ(scaled.palette[7][0], 250);
  }
}

TEST(ThumbnailScale, HalvingPicksEverySecondPixelWithoutBlending) {
  ToolPicture source = Pattern(256, 240);
  ToolPicture scaled = ToolScaleToFit(source, 128);
  ASSERT_EQ(scaled.width, 128);
  for (int32_t y = 0; y < scaled.height; ++y) {
    for (int32_t x = 0; x < scaled.width; ++x) {
      ASSERT_EQ(scaled.pixels[static_cast<std::size_t>(y) * 128 + x], static_cast<uint8_t>(2 * x))
          << x << "," << y;  // even source rows and columns
    }
  }
}

TEST(ThumbnailScale, AFittingPictureIsKeptPixelForPixel) {
  ToolPicture source = Pattern(160, 144);
  EXPECT_EQ(ToolScaleToFit(source, 160).pixels, source.pixels);
  EXPECT_EQ(ToolScaleToFit(source, 512).pixels, source.pixels);
}

}  // namespace
