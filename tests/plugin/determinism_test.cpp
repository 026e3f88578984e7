// Every picture is a pure function of the cartridge: two runs in one process give the same
// bytes (the golden tests pin them across processes and builds).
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

TEST(Determinism, EachDemoCartridgeGivesTheSameBytesTwice) {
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
    std::vector<uint8_t> first = Picture(path);
    ASSERT_FALSE(first.empty()) << path;
    EXPECT_EQ(Picture(path), first) << path;
  }
}

}  // namespace
