// Image viewers ask GetPictureInfo and then GetPicture for the same file, and the second call
// hands back the picture the first one ran. A kept picture and a new run draw the same bytes, so
// these tests tell them apart by rewriting the file between the two calls: with its size and
// write time kept, only a new run sees the new contents.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "driver/emu.h"
#include "fixtures/plugin_pictures.h"
#include "fixtures/temp_file.h"
#include "gameboy/cart_fixture.h"
#include "plugin/exports.h"

namespace {

// A GAMEBOY cartridge whose screen shows the colour the background palette gives tile colour 0.
std::vector<uint8_t> ShadeCartridge(uint8_t palette) {
  GbTestCartPlan plan = GbCart(0x00);
  plan.program = {
      0x3E, palette,  // LD A,palette
      0xE0, 0x47,     // LDH (BGP),A
      0x18, 0xFE,     // JR $
  };
  return GbTestCart(plan);
}

// A GAMEBOY sound option, which changes no picture but is part of the run's description.
constexpr int32_t kUnreadOption = 30;

class KeptPictureTest : public ::testing::Test {
 protected:
  void TearDown() override { EmuSetOption(kUnreadOption, 0); }
  void SetUp() override {
    first_ = ShadeCartridge(0x00);
    second_ = ShadeCartridge(0xFF);
    firstPicture_ = PluginPicture(TestWriteFile("kept/first.gb", first_));
    secondPicture_ = PluginPicture(TestWriteFile("kept/second.gb", second_));
    ASSERT_FALSE(firstPicture_.empty());
    ASSERT_NE(firstPicture_, secondPicture_);
    path_ = TestWriteFile("kept/shown.gb", first_);
  }

  // Puts the second cartridge's bytes into the shown file, in place, leaving its write time as
  // it was unless `newTime`.
  void Rewrite(bool newTime) {
    struct stat before;
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    TestWriteFile("kept/shown.gb", second_);
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (newTime) times[1].tv_sec += 5;
    ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
  }

  // GetPictureInfo, then `between`, then GetPicture: the picture GetPicture gave.
  std::vector<uint8_t> PictureAfterInfo(const std::function<void()>& between) {
    PictureInfo info{};
    EXPECT_EQ(GetPictureInfo(path_.c_str(), 0, 0, &info), 0);
    between();
    return PluginPicture(path_);
  }

  LogCapture log_;
  std::vector<uint8_t> first_, second_, firstPicture_, secondPicture_;
  std::string path_;
};

TEST_F(KeptPictureTest, GetPictureAfterInfoForAnUnchangedFileRunsNothing) {
  EXPECT_EQ(PictureAfterInfo([this] { Rewrite(false); }), firstPicture_);
}

TEST_F(KeptPictureTest, AnythingElseBetweenTheTwoCallsRunsAfresh) {
  struct Case {
    const char* name;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"a new write time", [this] { Rewrite(true); }},
      {"another export called",
       [this] {
         Rewrite(false);
         IsSupported(path_.c_str(), 0);
       }},
      {"an option changed",
       [this] {
         Rewrite(false);
         EmuSetOption(kUnreadOption, 1);
       }},
      {"the kept picture already handed out",
       [this] {
         PluginPicture(path_);
         Rewrite(false);
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(PictureAfterInfo(c.between), secondPicture_) << c.name;
  }
}

TEST_F(KeptPictureTest, AnotherFileDoesNotGetTheKeptPicture) {
  std::string other = TestWriteFile("kept/other.gb", second_);
  PictureInfo info{};
  ASSERT_EQ(GetPictureInfo(path_.c_str(), 0, 0, &info), 0);
  EXPECT_EQ(PluginPicture(other), secondPicture_);
}

}  // namespace
