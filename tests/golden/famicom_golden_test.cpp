// The FAMICOM demo cartridge's frame-81 picture, byte for byte against the committed PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/exports.h"

namespace {

// The test asks the plug-in for the demo picture through GetPicture and checks it against a PNG
// decoded with libpng. The reader accepts 8-bit palette images, so both sides hold one byte a
// pixel and lines can be compared with memcmp. The picture comes back as two local memory handles,
// a header and the pixels, which the test reads through locked pointers and frees at the end.
// Sizes are asserted before pixels, because the line loop walks both buffers by the PNG's size.
struct IndexedImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // top line first, one palette index a pixel
};

bool ReadIndexedPng(const std::string& path, IndexedImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  // setjmp returns 0 on the first pass; a libpng error jumps back here with another value, skips
  // the block and goes on to the cleanup below.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    ok = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
         png_get_bit_depth(png, info) == 8;
    if (ok) {
      image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
      for (uint32_t y = 0; y < image.height; ++y)
        png_read_row(png, image.pixels.data() + y * image.width, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

TEST(FamicomGolden, DemoCartridgeFrame81) {
  IndexedImage expected;
  ASSERT_TRUE(
      ReadIndexedPng(std::string(KIVO_SOURCE_DIR) + "/tests/golden/famicom-demo.png", expected));
  std::string cartridge = std::string(KIVO_SOURCE_DIR) + "/demo/famicom/demo.nes";
  HLOCAL info = nullptr, bits = nullptr;
  ASSERT_EQ(GetPicture(cartridge.c_str(), 0, 0, &info, &bits, nullptr, 0), 0);
  // Width and height are the 32-bit fields at offsets 4 and 8, behind the header's 4-byte size
  // field.
  const auto* header = static_cast<const uint8_t*>(LocalLock(info));
  int32_t size[2];
  std::memcpy(size, header + 4, sizeof size);
  ASSERT_EQ(size[0], static_cast<int32_t>(expected.width));
  ASSERT_EQ(size[1], static_cast<int32_t>(expected.height));
  const auto* rows = static_cast<const uint8_t*>(LocalLock(bits));
  int mismatches = 0;
  for (uint32_t y = 0; y < expected.height; ++y) {
    const uint8_t* row =
        rows + static_cast<std::size_t>(expected.height - 1 - y) * expected.width;  // bottom-up
    // Adds one per differing line, however many of its pixels differ.
    mismatches +=
        std::memcmp(row, expected.pixels.data() + y * expected.width, expected.width) != 0;
  }
  EXPECT_EQ(mismatches, 0) << "lines differ; render with: kivo demo/famicom/demo.nes -o out.png";
  LocalFree(bits);
  LocalFree(info);
}

}  // namespace
