// Whole PC-Engine runs through the plug-in's picture call: absurd display sizes written by a
// program still give a valid bitmap of bounded size.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/temp_file.h"
#include "pce/cpu.h"
#include "plugin/exports.h"

namespace {

// A card that writes register 11 (width) and 13 (height) and then loops.
std::vector<uint8_t> SizeCard(uint8_t width, uint8_t heightLow, uint8_t heightHigh) {
  std::vector<uint8_t> card(8192, 0xEA);
  const uint8_t program[] = {0x03, 11,  0x13, width,     0x23, 0x00,        // ST0/1/2: width
                             0x03, 13,  0x13, heightLow, 0x23, heightHigh,  // height
                             0x80, 0xFE};                                   // BRA *
  std::memcpy(card.data(), program, sizeof program);
  card[0x1FFE] = 0x00;
  card[0x1FFF] = 0xE0;
  return card;
}

struct BoundsCase {
  uint8_t width, heightLow, heightHigh;
  int32_t pictureWidth, pictureHeight;
};

class DisplayBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(DisplayBounds, PictureHasTheBoundedSize) {
  const BoundsCase& c = GetParam();
  std::string path = TestWriteFile("bounds.pce", SizeCard(c.width, c.heightLow, c.heightHigh));
  HLOCAL info = nullptr, bits = nullptr;
  LogCapture log;
  ASSERT_EQ(GetPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0), 0);
  const auto* header = static_cast<const uint8_t*>(LocalLock(info));
  int32_t size[2];
  std::memcpy(size, header + 4, sizeof size);
  EXPECT_EQ(size[0], c.pictureWidth);
  EXPECT_EQ(size[1], c.pictureHeight);
  EXPECT_EQ(LocalSize(bits), static_cast<std::size_t>(c.pictureWidth) * c.pictureHeight);
  LocalUnlock(info);
  LocalFree(info);
  LocalFree(bits);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DisplayBounds,
                         testing::Values(BoundsCase{0x7F, 0xFF, 0xFF, 1024, 337},
                                         BoundsCase{0x1F, 0x00, 0x00, 256, 1},
                                         BoundsCase{0x00, 0xE0, 0x00, 8, 224}));

}  // namespace
