// The host-facing exports: strings, name test, the DIB blocks and the result codes.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/emu.h"
#include "driver/frame.h"
#include "fixtures/fake_console.h"
#include "fixtures/temp_file.h"
#include "plugin/dib.h"
#include "plugin/exports.h"

namespace {

// Calls the functions a host uses and checks return values, buffers and handles, along with the
// palette and header that DibWriteInfo builds. The text, name and stub tests need no console. The
// PictureTest cases run GetPicture and GetPictureInfo on a small file with a fake console in
// place, whose frame size and load result each test sets in Fake before the call. Handles often
// start as made-up nonzero values, which tells a parameter left alone from one set to null.
TEST(PluginInfo, StringsAndTruncation) {
  struct Case {
    int32_t number;
    int32_t length;
    const char* text;
  } cases[] = {
      {0, 256, "00IN"},
      {1, 256, "KIVO Version 0.21"},
      {2, 256, "*.pce;*.nes;*.gb;*.gbc;*.sgb;*.cgb;*.smc;*smd"},
      {3, 256, "ROM File (*.pce;*.nes;*.gb)"},
      {1, 5, "KIVO"},  // cut to length - 1 plus a terminator
      {0, 1, ""},
  };
  for (const Case& c : cases) {
    char buffer[256];
    // The filler makes a missing terminator show, since the comparison would run on into the z
    // characters.
    std::memset(buffer, 'z', sizeof buffer);
    // The result counts the characters stored, not the full text: the 17-character version text in
    // 5 bytes returns 4. A length of 1 stores just the terminator and returns 0.
    EXPECT_EQ(GetPluginInfo(c.number, buffer, c.length), static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
  }
  char buffer[8] = "keep";
  // An unknown number, a zero length or a null buffer also returns 0 but writes nothing, so 0
  // alone does not tell whether the buffer was filled.
  EXPECT_EQ(GetPluginInfo(4, buffer, 8), 0);
  EXPECT_EQ(GetPluginInfo(-1, buffer, 8), 0);
  EXPECT_EQ(GetPluginInfo(0, buffer, 0), 0);
  EXPECT_EQ(GetPluginInfo(0, nullptr, 8), 0);
  EXPECT_STREQ(buffer, "keep");
}

TEST(PluginIsSupported, NameEndingsInEitherCase) {
  struct Case {
    const char* name;
    int32_t expected;
  } cases[] = {
      {"ROM.Gbc", -1}, {"a.SMD", -1}, {"x.sfc", 0},     {"tune.snd", 0}, {"gb", -1},
      {"ce", 0},       {"g.PcE", -1}, {"xnes", -1},     {"a.sgb", -1},   {"a.cgb", -1},
      {"b.smc", -1},   {"", 0},       {"game.nes ", 0}, {"g.pc", 0},
  };
  // Only the last letters count and no dot is needed, so "gb" and "xnes" pass, while the trailing
  // space in "game.nes " makes it fail. Supported is -1, not 1.
  for (const Case& c : cases) EXPECT_EQ(IsSupported(c.name, 0), c.expected) << c.name;
  EXPECT_EQ(IsSupported(nullptr, 0), 0);
}

TEST(PluginStubs, ReturnFailureAndTouchNothing) {
  // A made-up handle that is only compared, never locked or freed.
  HLOCAL info = reinterpret_cast<HLOCAL>(0x1234);
  EXPECT_EQ(GetPreview("x", 0, 0, &info, &info, nullptr, 0), -1);
  EXPECT_EQ(GetArchiveInfo("x", 0, 0, &info), -1);
  EXPECT_EQ(GetFileInfo("x", 0, "y", 0, nullptr), -1);
  EXPECT_EQ(GetFile("x", 0, nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(info, reinterpret_cast<HLOCAL>(0x1234));
}

TEST(PluginPalette, BlackThenTheColourCubeTwice) {
  uint8_t info[kDibInfoSize];
  DibWriteInfo(info, 256, 239);
  // A palette entry is stored as blue, green, red, reserved; the lambda puts red first for the
  // comparisons.
  auto entry = [&](int i) {
    const uint8_t* e = info + kDibHeaderSize + 4 * i;
    return std::vector<int>{e[2], e[1], e[0], e[3]};  // red, green, blue, reserved
  };
  EXPECT_EQ(entry(0), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(entry(9), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(entry(10), (std::vector<int>{0, 0, 0, 0}));
  // Red runs fastest, then green, then blue, in steps of 50: the index is 10 + red + 6 x green +
  // 36 x blue. The second cube starts at 10 + 216 = 226, so 255 is its entry 29 = 5 + 6 x 4: red
  // 250, green 200. Entry 39 is the same colour in the first cube.
  EXPECT_EQ(entry(11), (std::vector<int>{50, 0, 0, 0}));
  EXPECT_EQ(entry(225), (std::vector<int>{250, 250, 250, 0}));
  EXPECT_EQ(entry(226), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(entry(255), (std::vector<int>{250, 200, 0, 0}));
  EXPECT_EQ(entry(255), entry(39));
  int32_t header[3];
  std::memcpy(header, info, sizeof header);
  EXPECT_EQ(header[0], 40);
  EXPECT_EQ(header[1], 256);
  EXPECT_EQ(header[2], 239);  // positive: bottom-up
  EXPECT_EQ(info[12] | info[13] << 8, 1);
  EXPECT_EQ(info[14] | info[15] << 8, 8);
}

class PictureTest : public testing::Test {
 protected:
  // 64 zero bytes are long enough to be read, unlike the 16-byte file further down. The picture
  // itself comes from Fake.
  void SetUp() override { path_ = TestWriteFile("picture.pce", std::vector<uint8_t>(64, 0)); }

  FakeConsoleInstall fake_{kConsolePce};
  LogCapture log_;
  std::string path_;
};

// Shared by all calls of RecordProgress, so a test must clear it before its run.
std::vector<std::pair<int32_t, int32_t>> progressCalls;

int32_t WINAPI RecordProgress(int32_t position, int32_t total, int32_t userData) {
  // Packs both numbers into one: position 0 of 1 becomes 1, and position 1 of 1 becomes 11.
  progressCalls.emplace_back(position * 10 + total, userData);
  return 1;  // asking to stop changes nothing: the answer is never examined
}

// Arms a failure of the next allocation once the run has started: the pixel block's.
int32_t WINAPI FailPixelBlock(int32_t position, int32_t, int32_t) {
  if (position == 0) PlatformFailNextAllocations(1);
  return 0;
}

TEST_F(PictureTest, HandsBackTheFrameAsTwoLockedBlocks) {
  Fake.width = 256;
  Fake.height = 239;
  HLOCAL info = nullptr, bits = nullptr;
  progressCalls.clear();
  ASSERT_EQ(GetPicture(path_.c_str(), 0, 0, &info, &bits, RecordProgress, 77), 0);
  EXPECT_EQ(progressCalls, (std::vector<std::pair<int32_t, int32_t>>{{1, 77}, {11, 77}}));
  ASSERT_NE(info, nullptr);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(LocalSize(info), kDibInfoSize);
  // 256 is a multiple of 4, so the rows need no padding and the size is plain width times height.
  EXPECT_EQ(LocalSize(bits), 256u * 239u);
  const auto* header = static_cast<const uint8_t*>(LocalLock(info));
  int32_t size[2];
  // Skips the four-byte header size to reach width and height.
  std::memcpy(size, header + 4, sizeof size);
  EXPECT_EQ(size[0], 256);
  EXPECT_EQ(size[1], 239);
  EXPECT_EQ(static_cast<const uint8_t*>(LocalLock(bits))[0], Fake.paint);
  EXPECT_EQ(Fake.renderResults.size(), 81u);  // a frame skip of 80: frame 81 is drawn
  LocalFree(bits);
  LocalFree(info);
}

TEST_F(PictureTest, NonZeroFlagsLeaveTheOutParametersAlone) {
  HLOCAL info = reinterpret_cast<HLOCAL>(0x11), bits = reinterpret_cast<HLOCAL>(0x22);
  EXPECT_EQ(GetPicture(path_.c_str(), 0, 1, &info, &bits, nullptr, 0), -1);
  EXPECT_EQ(info, reinterpret_cast<HLOCAL>(0x11));
  EXPECT_EQ(bits, reinterpret_cast<HLOCAL>(0x22));
  // The flags are refused before the console loads anything, which is why the handles keep their
  // values; a failed load sets them to null instead.
  EXPECT_EQ(Fake.loads, 0);
  EXPECT_EQ(GetPicture(nullptr, 0, 0, &info, &bits, nullptr, 0), -1);
  EXPECT_EQ(GetPicture(path_.c_str(), 0, 0, nullptr, &bits, nullptr, 0), -1);
}

TEST_F(PictureTest, FailedLoadFreesEverything) {
  Fake.loadResult = -1;
  HLOCAL info = reinterpret_cast<HLOCAL>(0x11), bits = reinterpret_cast<HLOCAL>(0x22);
  EXPECT_EQ(GetPicture(path_.c_str(), 0, 0, &info, &bits, nullptr, 0), -1);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(bits, nullptr);
}

TEST_F(PictureTest, OutOfMemoryForEitherBlock) {
  for (bool pixelBlock : {false, true}) {
    HLOCAL info = reinterpret_cast<HLOCAL>(0x11), bits = reinterpret_cast<HLOCAL>(0x22);
    // Armed before the call, the failure hits the first allocation, the info block. For the pixel
    // block it must wait for the progress call at position 0, when the info block already exists
    // and has to be given back.
    if (!pixelBlock) PlatformFailNextAllocations(1);
    EXPECT_EQ(
        GetPicture(path_.c_str(), 0, 0, &info, &bits, pixelBlock ? FailPixelBlock : nullptr, 0), 4);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(bits, nullptr);
    // Disarms a failure that was not used up, so it cannot reach the next pass or a later test.
    PlatformFailNextAllocations(0);
  }
}

TEST_F(PictureTest, InfoReportsTheFrameSizeOrKeepsTheDefault) {
  Fake.width = 160;
  Fake.height = 144;
  PictureInfo info{};
  ASSERT_EQ(GetPictureInfo(path_.c_str(), 0, 0, &info), 0);
  EXPECT_EQ(info.width, 160);
  EXPECT_EQ(info.height, 144);
  EXPECT_EQ(info.colourDepth, 8);

  Fake.loadResult = -1;
  EXPECT_EQ(GetPictureInfo(path_.c_str(), 0, 0, &info), -1);
  // The struct still held 160 x 144 from the first call, so a failed load does write the default
  // size.
  EXPECT_EQ(info.width, 320);
  EXPECT_EQ(info.height, 240);
  EXPECT_EQ(GetPictureInfo(path_.c_str(), 0, 0, nullptr), -1);
}

TEST(PictureFiles, ShortOrMissingFilesAreNotRead) {
  LogCapture log;
  HLOCAL info = nullptr, bits = nullptr;
  std::string tiny = TestWriteFile("tiny16.pce", std::vector<uint8_t>(16, 0));
  EXPECT_EQ(GetPicture(tiny.c_str(), 0, 0, &info, &bits, nullptr, 0), -1);
  EXPECT_EQ(GetPicture(TestPath("absent.pce").c_str(), 0, 0, &info, &bits, nullptr, 0), -1);
  EXPECT_EQ(info, nullptr);
}

}  // namespace
