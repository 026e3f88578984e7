// Files a thumbnailer meets in the wild, through the exports, for every console: each gets a
// picture or -1, never a crash, and the blocks that come back are whole. Under the sanitizer
// build a leak or a stray access fails the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "fixtures/temp_file.h"
#include "plugin/dib.h"
#include "plugin/exports.h"

namespace {

// Returns GetPicture's result, checking the blocks of a success and freeing them.
int32_t PictureOf(const std::string& path) {
  HLOCAL info = reinterpret_cast<HLOCAL>(0x1), bits = reinterpret_cast<HLOCAL>(0x2);
  int32_t result = GetPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0);
  if (result != 0) {
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(bits, nullptr);
    return result;
  }
  EXPECT_EQ(LocalSize(info), kDibInfoSize);
  int32_t size[2];
  std::memcpy(size, static_cast<uint8_t*>(LocalLock(info)) + 4, sizeof size);
  EXPECT_GT(size[0], 0);
  EXPECT_GT(size[1], 0);
  EXPECT_EQ(LocalSize(bits), DibStride(size[0]) * static_cast<std::size_t>(size[1]));
  LocalFree(bits);
  LocalFree(info);
  return result;
}

std::vector<uint8_t> Filled(std::size_t size, uint8_t value) {
  return std::vector<uint8_t>(size, value);
}

// An iNES header announcing `prg` program and `chr` pattern banks, with `body` bytes after it.
std::vector<uint8_t> Ines(uint8_t prg, uint8_t chr, std::size_t body, uint8_t flags = 0) {
  std::vector<uint8_t> bytes(16 + body, 0xEA);
  const uint8_t header[] = {'N', 'E', 'S', 0x1A, prg, chr, flags, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(bytes.data(), header, sizeof header);
  return bytes;
}

class HostileFile : public testing::TestWithParam<const char*> {
 protected:
  std::string Name(const std::string& stem) const { return stem + "." + GetParam(); }
  LogCapture log_;
};

TEST_P(HostileFile, TooShortToDetectIsNotRead) {
  EXPECT_EQ(PictureOf(TestWriteFile(Name("empty"), {})), -1);
  EXPECT_EQ(PictureOf(TestWriteFile(Name("sixteen"), Filled(16, 0xFF))), -1);
}

TEST_P(HostileFile, OddSizesNeverCrash) {
  const std::size_t sizes[] = {17, 511, 512, 513, 8191, 8192 + 512, 16383, 32768 + 1, 0x8000 * 3};
  for (std::size_t size : sizes) {
    for (uint8_t fill : std::initializer_list<uint8_t>{0x00, 0xFF, 0x4C}) {
      std::string path = TestWriteFile(Name("size" + std::to_string(size)), Filled(size, fill));
      int32_t result = PictureOf(path);
      EXPECT_TRUE(result == 0 || result == -1) << size << " bytes of " << int{fill};
    }
  }
}

TEST_P(HostileFile, HeadersThatPromiseTooMuch) {
  // An iNES header beats every name but the GAMEBOY and SUPER FAMICOM endings, so each console
  // also sees these bytes as an image of its own.
  for (auto bytes : {Ines(255, 255, 16384), Ines(0, 0, 0), Ines(0, 0, 8192), Ines(2, 0, 100),
                     Ines(1, 1, 16384 + 8192, 0x04 /* trainer, but too short for it */)}) {
    int32_t result = PictureOf(TestWriteFile(Name("promise"), bytes));
    EXPECT_TRUE(result == 0 || result == -1);
  }
}

TEST_P(HostileFile, BatteryFilesOfOddLength) {
  std::string cartridge = TestWriteFile(Name("battery"), Filled(32768, 0x00));
  for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{8191}, std::size_t{70000}}) {
    TestWriteFile("battery.sav", Filled(size, 0x5A));
    TestWriteFile("battery.tim", Filled(size % 7, 0x01));
    int32_t result = PictureOf(cartridge);
    EXPECT_TRUE(result == 0 || result == -1) << size;
  }
  std::filesystem::remove(TestPath("battery.sav"));
  std::filesystem::remove(TestPath("battery.tim"));
}

TEST_P(HostileFile, FoldersLongPathsAndStrangeNames) {
  std::string folder = TestPath(Name("folder"));
  std::filesystem::create_directories(folder);
  EXPECT_EQ(PictureOf(folder), -1);

  // 1023 characters fit the driver's path buffer; 1024 do not and are refused unread.
  std::string base = TestPath("");
  std::string extension = std::string(".") + GetParam();
  std::string fits = base + std::string(1023 - base.size() - extension.size(), 'p') + extension;
  std::string tooLong = base + std::string(1024 - base.size() - extension.size(), 'p') + extension;
  EXPECT_EQ(PictureOf(tooLong), -1);
  int32_t result = PictureOf(fits);  // the file does not exist either way: -1, but read
  EXPECT_EQ(result, -1);

  std::string strange = TestWriteFile(Name("caf\xC3\xA9-\xFF\x01"), Filled(32768, 0x00));
  result = PictureOf(strange);
  EXPECT_TRUE(result == 0 || result == -1);

  if (geteuid() != 0) {  // root reads every file, so the check means nothing there
    std::string locked = TestWriteFile(Name("locked"), Filled(32768, 0));
    chmod(locked.c_str(), 0);
    EXPECT_EQ(PictureOf(locked), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryConsole, HostileFile,
                         testing::Values("pce", "nes", "gb", "gbc", "smc"));

}  // namespace
