// A picture is a function of its file alone: whatever the process showed before, a cartridge
// gives the bytes it gives in a fresh process. Hosts show one file after another through one
// loaded library, so every ordered pair of cartridges is tried, through both host call
// sequences, and a long shuffled run of calls as well.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "fixtures/order_cartridges.h"
#include "fixtures/plugin_pictures.h"
#include "fixtures/temp_file.h"
#include "plugin/exports.h"

namespace {

std::vector<std::string> OrderCartridgePaths() {
  std::vector<std::string> paths = DemoCartridgePaths();
  for (auto console :
       {PceOrderCartridges, FcOrderCartridges, GbOrderCartridges, SfcOrderCartridges}) {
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
    for (const std::string& path : *paths_) (*fresh_)[path] = PluginFreshPicture(path);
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
      PluginPicture(before);
      EXPECT_TRUE(PluginPicture(after) == fresh)
          << after << " after " << before << ", GetPicture alone";
      PluginPictureAfterInfo(before);
      EXPECT_TRUE(PluginPictureAfterInfo(after) == fresh)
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
      EXPECT_TRUE(PluginPicture(path) == (*fresh_)[path]) << "call " << call << ": " << path;
    }
  }
}

}  // namespace
