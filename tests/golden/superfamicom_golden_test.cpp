// The SUPER FAMICOM demo cartridges' frame-81 pictures against the committed PNG. The HiROM
// build holds the same program with its tiles in the lower half of the image, so it must give
// the very same picture as the LoROM build.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/exports.h"

namespace {

// One parameterized test draws each listed cartridge through GetPicture and compares the result
// with its PNG, line by line. The table at the end supplies the test name, cartridge and picture,
// so another cartridge needs only another row. The PNG is loaded first and a failure there ends
// the test; a wrong size is recorded and the line comparison left out. Paths in the table are
// relative to the source directory.
struct PaletteImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> indices;  // top line first
};

bool LoadPaletteImage(const std::string& path, PaletteImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool loaded = false;
  // Errors inside libpng return here with a nonzero value and skip the block, so both outcomes
  // share the cleanup at the end.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    // The format is tested before the buffer is sized, because one byte a pixel holds only for
    // 8-bit palette images.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
      image.indices.resize(static_cast<size_t>(image.width) * image.height);
      for (uint32_t y = 0; y < image.height; ++y) {
        png_read_row(png, image.indices.data() + static_cast<size_t>(y) * image.width, nullptr);
      }
      // Set only after the last row, so an error part way through the picture still returns false.
      loaded = true;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return loaded;
}

// The name becomes the test's suffix, so it must be unique in the table and made of letters,
// digits or underscores.
struct GoldenCase {
  const char* name;
  const char* cartridge;
  const char* picture;
};

class SuperFamicomGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SuperFamicomGolden, Frame81MatchesThePicture) {
  const GoldenCase& c = GetParam();
  PaletteImage expected;
  ASSERT_TRUE(LoadPaletteImage(std::string(KIVO_SOURCE_DIR) + "/" + c.picture, expected));
  std::string cartridge = std::string(KIVO_SOURCE_DIR) + "/" + c.cartridge;
  HLOCAL info = nullptr, bits = nullptr;
  ASSERT_EQ(GetPicture(cartridge.c_str(), 0, 0, &info, &bits, nullptr, 0), 0);
  const auto* header = static_cast<const uint8_t*>(LocalLock(info));
  int32_t size[2];
  std::memcpy(size, header + 4, sizeof size);
  EXPECT_EQ(size[0], static_cast<int32_t>(expected.width));
  EXPECT_EQ(size[1], static_cast<int32_t>(expected.height));
  // The checks above do not end the test, and the loop indexes the DIB by the PNG's size, so a
  // smaller DIB would be read past its end.
  if (size[0] == static_cast<int32_t>(expected.width) && size[1] == static_cast<int32_t>(expected.height)) {
    const auto* rows = static_cast<const uint8_t*>(LocalLock(bits));
    int differing = 0;
    for (uint32_t y = 0; y < expected.height; ++y) {
      // The DIB's last row is the picture's top line, so y = 0 starts height - 1 rows in.
      const uint8_t* row = rows + static_cast<size_t>(expected.height - 1 - y) * expected.width;
      differing += std::memcmp(row, expected.indices.data() + static_cast<size_t>(y) * expected.width,
                               expected.width) != 0;
    }
    EXPECT_EQ(differing, 0) << "lines differ; render with: kivo " << c.cartridge << " -o out.png";
  }
  LocalFree(bits);
  LocalFree(info);
}

// Both rows name the same PNG on purpose: that is what holds the two builds to one picture.
const GoldenCase kGoldenCases[] = {
    {"LoRom", "demo/superfamicom/demo.smc", "tests/golden/superfamicom-demo.png"},
    {"HiRom", "demo/superfamicom/hirom.smc", "tests/golden/superfamicom-demo.png"},
};
INSTANTIATE_TEST_SUITE_P(Demos, SuperFamicomGolden, ::testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
