// A picture depends only on the cartridge and on the console state a previous call leaves
// behind by design (skip counters, sprite memory, some registers survive from one call to the
// next). So after one call on a cartridge, every further call on it gives the same bytes; the
// golden tests pin the first call of a fresh process across processes and builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixtures/temp_file.h"
#include "plugin/exports.h"

namespace {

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

TEST(Determinism, EachDemoCartridgeGivesTheSameBytesEveryTime) {
  std::vector<std::string> cartridges;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(KIVO_SOURCE_DIR "/demo", error)) {
    std::string extension = entry.path().extension().string();
    if (extension == ".pce" || extension == ".nes" || extension == ".gb" || extension == ".gbc" ||
        extension == ".sgb" || extension == ".smc") {
      cartridges.push_back(entry.path().string());
    }
  }
  if (cartridges.empty()) GTEST_SKIP() << "no demo cartridges yet";
  std::sort(cartridges.begin(), cartridges.end());
  LogCapture log;
  for (const std::string& path : cartridges) {
    Picture(path);  // whatever earlier tests left behind is replaced by this cartridge's state
    std::vector<uint8_t> first = Picture(path);
    ASSERT_FALSE(first.empty()) << path;
    EXPECT_EQ(Picture(path), first) << path;
  }
}

}  // namespace
