// The PC-Engine demo card's frame-81 picture, byte for byte against the committed PNG (its
// palette indices; the PNG runs top-down, the DIB bottom-up).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/exports.h"

namespace {

// The demo card's picture from GetPicture is compared pixel by pixel with a PNG read through
// libpng. The DIB's size is checked against the PNG's, then the size of its pixel block, and only
// then are the pixels walked, with the row order turned over on the DIB side. The result is a
// count of differing pixels, so a failure shows how far the pictures are apart.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // top-down
};

bool ReadIndexedPng(const std::string& path, IndexedImage& image) {
  // Binary mode matters on Windows, where text mode would translate line ends and spoil the PNG
  // data.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error lands here with a nonzero value, so this branch has to release both the read
  // structures and the file itself before it returns.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return indexed;
}

TEST(PceGolden, DemoTitleScreen) {
  IndexedImage expected;
  ASSERT_TRUE(ReadIndexedPng(std::string(KIVO_SOURCE_DIR) + "/tests/golden/pce-demo.png", expected));
  std::string card = std::string(KIVO_SOURCE_DIR) + "/demo/pce/demo.pce";
  HLOCAL info = nullptr, bits = nullptr;
  ASSERT_EQ(GetPicture(card.c_str(), 0, 0, &info, &bits, nullptr, 0), 0);
  const auto* header = static_cast<const uint8_t*>(LocalLock(info));
  int32_t size[2];
  std::memcpy(size, header + 4, sizeof size);
  EXPECT_EQ(size[0], expected.width);
  EXPECT_EQ(size[1], expected.height);
  const auto* pixels = static_cast<const uint8_t*>(LocalLock(bits));
  // The loop below trusts the PNG's size for both buffers, so the block must hold exactly one byte
  // for each PNG pixel. This stops the test even where the two size checks above only recorded a
  // failure.
  ASSERT_EQ(LocalSize(bits), expected.pixels.size());
  int differing = 0;
  for (int y = 0; y < expected.height; ++y) {
    // For a 240-line picture, y = 0 reads DIB row 239 and y = 239 reads row 0.
    const uint8_t* row = pixels + static_cast<std::size_t>(expected.height - 1 - y) * expected.width;
    for (int x = 0; x < expected.width; ++x) {
      differing += row[x] != expected.pixels[static_cast<std::size_t>(y) * expected.width + x];
    }
  }
  EXPECT_EQ(differing, 0) << "pixels differ from tests/golden/pce-demo.png";
  LocalUnlock(info);
  LocalUnlock(bits);
  LocalFree(info);
  LocalFree(bits);
}

}  // namespace
