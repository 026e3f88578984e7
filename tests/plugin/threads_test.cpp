// Hosts make thumbnails on several threads at once. Every call builds its own machine, so each
// thread gets exactly its own file's picture, the one a fresh process draws. This test also runs
// under ThreadSanitizer (the tsan preset), which reports any access two runs share unguarded.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "bench/fixtures.h"
#include "driver/log.h"
#include "fixtures/plugin_pictures.h"

namespace {

constexpr int kThreads = 4;

TEST(Threads, ConcurrentCallsEachGetTheirOwnFilesPicture) {
  std::FILE* sink = LogSink();
  LogSetSink(nullptr);
  // The demo cartridges, and the processor-heavy fixtures of every console.
  std::vector<std::string> paths = DemoCartridgePaths();
  ASSERT_GE(paths.size(), 4u);
  for (const BenchFixture& fixture : BenchFixtures()) paths.push_back(BenchWriteFixture(fixture));
  std::map<std::string, std::vector<uint8_t>> fresh;
  for (const std::string& path : paths) {
    fresh[path] = PluginFreshPicture(path);
    ASSERT_FALSE(fresh[path].empty()) << path;
  }

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int call = 0; call < static_cast<int>(paths.size()); ++call) {
        // Each thread walks the cartridges from its own start, half the time asking for the
        // size first, so different consoles and both call sequences overlap.
        const std::string& path =
            paths[(static_cast<std::size_t>(t) * 3 + static_cast<std::size_t>(call)) %
                  paths.size()];
        std::vector<uint8_t> picture =
            (call + t) % 2 == 0 ? PluginPicture(path) : PluginPictureAfterInfo(path);
        if (picture != fresh.at(path)) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  LogSetSink(sink);
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
