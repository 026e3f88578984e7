// A picture is a function of its file alone: whatever the process showed before, a cartridge
// gives the bytes it gives in a fresh process. Hosts show one file after another through one
// loaded library, so every ordered pair of cartridges is tried, through both host call
// sequences, and a long shuffled run of calls as well.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "fixtures/order_cartridges.h"
#include "fixtures/temp_file.h"
#include "plugin/exports.h"

namespace {

// The DIB header and pixels of one GetPicture call; empty when it failed.
std::vector<uint8_t> Picture(const std::string& path) {
  HLOCAL info = nullptr, bits = nullptr;
  if (GetPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0) != 0) return {};
  const auto* header = static_cast<const uint8_t*>(LocalLock(info));
  const auto* pixels = static_cast<const uint8_t*>(LocalLock(bits));
  std::vector<uint8_t> bytes(header, header + LocalSize(info));
  bytes.insert(bytes.end(), pixels, pixels + LocalSize(bits));
  LocalFree(bits);
  LocalFree(info);
  return bytes;
}

// What a viewer does: ask for the size first, then for the picture.
std::vector<uint8_t> PictureAfterInfo(const std::string& path) {
  PictureInfo info{};
  if (GetPictureInfo(path.c_str(), 0, 0, &info) != 0) return {};
  return Picture(path);
}

// The picture a process that has shown nothing before gives: computed in a child process.
std::vector<uint8_t> FreshPicture(const std::string& path) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::vector<uint8_t> bytes = Picture(path);
    std::size_t written = 0;
    while (written < bytes.size()) {
      ssize_t n = write(pipeEnds[1], bytes.data() + written, bytes.size() - written);
      if (n <= 0) _exit(1);
      written += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  ssize_t n;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return bytes;
}

std::vector<std::string> OrderCartridgePaths() {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(KIVO_SOURCE_DIR "/demo", error)) {
    std::string extension = entry.path().extension().string();
    if (extension == ".pce" || extension == ".nes" || extension == ".gb" || extension == ".gbc" ||
        extension == ".sgb" || extension == ".smc") {
      paths.push_back(entry.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  for (auto console : {PceOrderCartridges, FcOrderCartridges, GbOrderCartridges, SfcOrderCartridges}) {
    for (const OrderCartridge& cartridge : console()) {
      paths.push_back(TestWriteFile("order/" + cartridge.name, cartridge.bytes));
    }
  }
  return paths;
}

class OrderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LogCapture log;
    paths_ = new std::vector<std::string>(OrderCartridgePaths());
    fresh_ = new std::map<std::string, std::vector<uint8_t>>();
    for (const std::string& path : *paths_) (*fresh_)[path] = FreshPicture(path);
  }
  static void TearDownTestSuite() {
    delete paths_;
    delete fresh_;
  }
  static std::vector<std::string>* paths_;
  static std::map<std::string, std::vector<uint8_t>>* fresh_;
};

std::vector<std::string>* OrderTest::paths_ = nullptr;
std::map<std::string, std::vector<uint8_t>>* OrderTest::fresh_ = nullptr;

TEST_F(OrderTest, EveryCartridgeGivesAPictureInAFreshProcess) {
  for (const std::string& path : *paths_) EXPECT_FALSE((*fresh_)[path].empty()) << path;
}

TEST_F(OrderTest, APictureDoesNotDependOnTheCartridgeShownBefore) {
  LogCapture log;
  for (const std::string& before : *paths_) {
    for (const std::string& after : *paths_) {
      const std::vector<uint8_t>& fresh = (*fresh_)[after];
      Picture(before);
      EXPECT_TRUE(Picture(after) == fresh) << after << " after " << before << ", GetPicture alone";
      PictureAfterInfo(before);
      EXPECT_TRUE(PictureAfterInfo(after) == fresh)
          << after << " after " << before << ", GetPictureInfo then GetPicture";
    }
  }
}

TEST_F(OrderTest, AShuffledRunOfCallsGivesFreshPictures) {
  LogCapture log;
  std::mt19937 random(20261215);
  std::uniform_int_distribution<std::size_t> pick(0, paths_->size() - 1);
  for (int call = 0; call < 50; ++call) {
    const std::string& path = (*paths_)[pick(random)];
    if (random() % 2 == 0) {
      PictureInfo info{};
      EXPECT_EQ(GetPictureInfo(path.c_str(), 0, 0, &info), 0) << path;
    } else {
      EXPECT_TRUE(Picture(path) == (*fresh_)[path]) << "call " << call << ": " << path;
    }
  }
}

}  // namespace
