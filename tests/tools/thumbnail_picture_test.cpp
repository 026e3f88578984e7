// What file managers' thumbnailers get from the library: its cartridge test, the picture of
// KivoGetFullPicture read back through the tools' DIB reader (the KDE plug-in's whole path to
// the pixels but KIO), and the reader's refusal of blocks that hold no whole picture.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "fixtures/plugin_pictures.h"
#include "fixtures/temp_file.h"
#include "picture.h"
#include "plugin/exports.h"

namespace {

// KivoGetFullPicture's picture as the KDE plug-in reads it; width 0 when the call failed.
ToolPicture FullPictureOf(const std::string& path) {
  HLOCAL info = nullptr;
  HLOCAL bits = nullptr;
  ToolPicture picture;
  if (KivoGetFullPicture(path.c_str(), &info, &bits) != 0) return picture;
  EXPECT_TRUE(ToolTakeDib(info, bits, picture)) << path;
  return picture;
}

// A little-endian DIB header for the reader's own cases.
std::vector<uint8_t> DibHeader(int32_t width, int32_t height, uint16_t depth) {
  std::vector<uint8_t> header(40, 0);
  header[0] = 40;
  std::memcpy(&header[4], &width, 4);
  std::memcpy(&header[8], &height, 4);
  header[12] = 1;
  std::memcpy(&header[14], &depth, 2);
  return header;
}

TEST(ThumbnailCartridges, TheLibrarysRuleByNameThenByHead) {
  const unsigned char ines[] = {'N', 'E', 'S', 0x1A, 2, 1};
  const unsigned char text[] = "just text";
  struct Case {
    const char* name;
    const unsigned char* head;
    std::size_t size;
    int32_t cartridge;
  } cases[] = {
      {"a.NES", nullptr, 0, 1},          {"game.sfc", nullptr, 0, 1},
      {"GAME.Fig", nullptr, 0, 1},       {"x.gbc", nullptr, 0, 1},
      {"tune.snd", nullptr, 0, 0},       {"notes.txt", text, sizeof text, 0},
      {"oddly named", ines, sizeof ines, 1}, {nullptr, ines, 3, 0},  // too short to tell
      {nullptr, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KivoIsCartridge(c.name, c.head, c.size), c.cartridge)
        << (c.name != nullptr ? c.name : "(no name)");
  }
}

// The same picture as the tool's full-picture run, which reads the whole screen from the run's
// report instead: the 24-bit DIB's rows and colour order come back as they left.
TEST(ThumbnailFullPicture, EveryDemoCartridgeAsTheToolDrawsIt) {
  ToolRunSettings full;
  full.picture = ToolPictureKind::kFull;
  for (const std::string& path : DemoCartridgePaths()) {
    ToolPicture tool;
    ASSERT_TRUE(ToolRenderCartridge(path, full, tool).ok) << path;
    ToolPicture exported = FullPictureOf(path);
    EXPECT_EQ(exported.width, tool.width) << path;
    EXPECT_EQ(exported.height, tool.height) << path;
    EXPECT_EQ(exported.IsRgb(), tool.IsRgb()) << path;
    EXPECT_EQ(exported.rgb, tool.rgb) << path;
    // The tool keeps the 8-bit picture beside a whole screen; the export hands out one of them.
    if (!tool.IsRgb()) {
      EXPECT_EQ(exported.pixels, tool.pixels) << path;
    }
  }
}

TEST(ThumbnailFullPicture, SuperFamicomImagesNamedSfcOrFig) {
  const std::string demo = std::string(KIVO_SOURCE_DIR) + "/demo/superfamicom/demo.smc";
  ToolPicture expected = FullPictureOf(demo);
  ASSERT_TRUE(expected.IsRgb());
  for (const char* name : {"thumbnail.sfc", "thumbnail.FIG"}) {
    std::string copy = TestWriteFile(name, TestReadFile(demo));
    ToolPicture picture = FullPictureOf(copy);
    EXPECT_EQ(picture.rgb, expected.rgb) << name;
  }
}

TEST(ThumbnailFullPicture, RefusesWhatItCannotReadAndHandsOutNothing) {
  std::vector<uint8_t> head = TestReadFile(std::string(KIVO_SOURCE_DIR) + "/demo/famicom/demo.nes");
  head.resize(100);
  std::string truncated = TestWriteFile("truncated.nes", head);
  for (const std::string& path : {truncated, TestPath("missing.gb")}) {
    HLOCAL info = &head;
    HLOCAL bits = &head;
    EXPECT_EQ(KivoGetFullPicture(path.c_str(), &info, &bits), -1) << path;
    EXPECT_EQ(info, nullptr) << path;
    EXPECT_EQ(bits, nullptr) << path;
  }
  HLOCAL block = nullptr;
  EXPECT_EQ(KivoGetFullPicture(nullptr, &block, &block), -1);
  EXPECT_EQ(KivoGetFullPicture(truncated.c_str(), nullptr, &block), -1);
}

TEST(ThumbnailDib, ReadsPaddedRowsBottomUpInBothDepths) {
  // 3 x 2: rows padded to 4 bytes (8-bit) and 12 bytes (24-bit); the bottom line comes first.
  std::vector<uint8_t> indexed = DibHeader(3, 2, 8);
  indexed.resize(40 + 1024, 0);
  indexed[40 + 4 * 7 + 2] = 250;  // entry 7: red 250
  const uint8_t indexedRows[] = {4, 5, 6, 0xEE, 1, 2, 7, 0xEE};
  ToolPicture picture;
  ASSERT_TRUE(ToolPictureOfDib(indexed.data(), indexed.size(), indexedRows, sizeof indexedRows,
                               picture));
  EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{1, 2, 7, 4, 5, 6}));
  EXPECT_EQ(picture.palette[7][0], 250);
  EXPECT_FALSE(picture.IsRgb());

  std::vector<uint8_t> rgb = DibHeader(3, 2, 24);
  uint8_t rgbRows[24] = {};
  rgbRows[12] = 1;  // top line, first pixel: blue 1, green 2, red 3
  rgbRows[13] = 2;
  rgbRows[14] = 3;
  ASSERT_TRUE(ToolPictureOfDib(rgb.data(), rgb.size(), rgbRows, sizeof rgbRows, picture));
  ASSERT_EQ(picture.rgb.size(), 18u);
  EXPECT_EQ(picture.rgb[0], 3);
  EXPECT_EQ(picture.rgb[1], 2);
  EXPECT_EQ(picture.rgb[2], 1);
}

TEST(ThumbnailDib, RefusesBlocksThatHoldNoWholePicture) {
  std::vector<uint8_t> palette(1024, 0);
  auto indexed = [&](int32_t width, int32_t height) {
    std::vector<uint8_t> info = DibHeader(width, height, 8);
    info.insert(info.end(), palette.begin(), palette.end());
    return info;
  };
  std::vector<uint8_t> rows(4 * 4, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> info;
    std::size_t bits;
  } cases[] = {
      {"rows cut short", indexed(4, 4), rows.size() - 1},
      {"no palette", DibHeader(4, 4, 8), rows.size()},
      {"16 bits per pixel", DibHeader(2, 4, 16), rows.size()},
      {"no width", indexed(0, 4), rows.size()},
      {"a negative height", indexed(4, -4), rows.size()},
      {"larger than any screen", indexed(1 << 20, 1 << 20), rows.size()},
      {"a header cut short", std::vector<uint8_t>(39, 0), rows.size()},
  };
  for (const Case& c : cases) {
    ToolPicture picture;
    picture.width = 99;
    EXPECT_FALSE(ToolPictureOfDib(c.info.data(), c.info.size(), rows.data(), c.bits, picture))
        << c.what;
    EXPECT_EQ(picture.width, 99) << c.what << ": the picture was touched";
  }
}

}  // namespace
