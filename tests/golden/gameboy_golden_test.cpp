// The GAMEBOY demo cartridges' frame-81 pictures, compared byte for byte with the committed
// pictures beside this file (8-bit indexed PNGs in the plug-in's palette).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/temp_file.h"
#include "plugin/exports.h"

namespace {

// Each demo cartridge is drawn by the plug-in and its picture compared with a stored PNG, both
// brought into the same top-down form first. ReadPng loads the whole file into memory and lets
// libpng pull bytes from there through a callback; TakePicture calls GetPicture and turns the
// bottom-up DIB over. Both report failure as a picture of width 0, so the test has to check the
// expected width before it compares anything.
struct Indexed {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // top line first
};

struct PngSource {
  std::vector<uint8_t> bytes;
  std::size_t offset = 0;
};

// libpng calls this for every read and expects exactly length bytes. The offset in the source
// carries the position from one call to the next.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in ReadPng, so the copy below is not
  // reached. With 100 bytes loaded, offset 96 and length 8, 104 exceeds 100 and the read is
  // refused.
  if (source->offset + length > source->bytes.size()) png_error(png, "short file");
  std::memcpy(out, source->bytes.data() + source->offset, length);
  source->offset += length;
}

Indexed ReadPng(const std::string& path) {
  Indexed picture;
  PngSource source{TestReadFile(path)};
  if (source.bytes.empty()) return picture;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    // A fresh object is returned because an error in the middle of the lines would leave the
    // picture with its size set and only some pixels filled.
    return Indexed{};
  }
  // Must come before png_read_info, which already reads through the callback. libpng keeps only
  // the pointer, so source has to live until the last row is read.
  png_set_read_fn(png, &source, ReadFromMemory);
  png_read_info(png, info);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
    picture.width = static_cast<int32_t>(png_get_image_width(png, info));
    picture.height = static_cast<int32_t>(png_get_image_height(png, info));
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int32_t y = 0; y < picture.height; ++y) {
      png_read_row(png, picture.pixels.data() + static_cast<std::size_t>(y) * picture.width, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return picture;
}

Indexed TakePicture(const std::string& path) {
  Indexed picture;
  HLOCAL info = nullptr, bits = nullptr;
  LogCapture log;
  if (GetPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0) != 0) return picture;
  const auto* header = static_cast<const uint8_t*>(LocalLock(info));
  std::memcpy(&picture.width, header + 4, 4);
  std::memcpy(&picture.height, header + 8, 4);
  const auto* rows = static_cast<const uint8_t*>(LocalLock(bits));
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {  // the DIB is bottom-up
    std::memcpy(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                rows + static_cast<std::size_t>(picture.height - 1 - y) * picture.width,
                static_cast<std::size_t>(picture.width));
  }
  LocalUnlock(bits);
  LocalUnlock(info);
  LocalFree(bits);
  LocalFree(info);
  return picture;
}

TEST(GbGolden, DemoCartridgesDrawTheirPictures) {
  const std::string source = KIVO_SOURCE_DIR;
  struct Case {
    const char* cartridge;
    const char* golden;
  };
  for (const Case& c : {Case{"demo/gameboy/demo.gb", "tests/golden/gameboy-demo.png"},
                        Case{"demo/gameboy/color.gbc", "tests/golden/gameboy-color.png"},
                        Case{"demo/gameboy/super.sgb", "tests/golden/gameboy-super.png"}}) {
    Indexed expected = ReadPng(source + "/" + c.golden);
    // Stops on a PNG that could not be read. Without this, an unread PNG and a failed GetPicture
    // would both give empty pictures and compare as equal.
    ASSERT_EQ(expected.width, 160) << c.golden;
    Indexed actual = TakePicture(source + "/" + c.cartridge);
    EXPECT_EQ(actual.width, expected.width) << c.cartridge;
    EXPECT_EQ(actual.height, expected.height) << c.cartridge;
    EXPECT_TRUE(actual.pixels == expected.pixels) << c.cartridge << " differs from " << c.golden;
  }
}

}  // namespace
