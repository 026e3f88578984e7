// Per console: the time of one picture on each demo cartridge (load included), the same with
// the kivo tool's full picture where a console draws one, and emulated frames per second on the
// CPU-heavy fixture with drawing skipped; and pictures per second of the demo cartridges made on
// one and on two threads of one process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "driver/log.h"
#include "fixtures.h"
#include "run_cartridge.h"

namespace {

constexpr int32_t kFramesPerRun = 200;

std::vector<std::string> DemoCartridges() {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& folder : std::filesystem::directory_iterator(KIVO_SOURCE_DIR "/demo", error)) {
    for (const auto& file : std::filesystem::directory_iterator(folder.path(), error)) {
      std::string extension = file.path().extension().string();
      if (extension == ".pce" || extension == ".nes" || extension == ".gb" || extension == ".gbc" ||
          extension == ".sgb" || extension == ".smc") {
        found.push_back(file.path().string());
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

void Picture(benchmark::State& state, const std::string& path, bool full) {
  for (auto _ : state) {
    if (!BenchPicture(path, full)) {
      state.SkipWithError("no picture");
      break;
    }
  }
}

// Every demo cartridge once per iteration, on each of the benchmark's threads at once: pictures
// per second of one process, which a host making thumbnails on worker threads gets.
void Pictures(benchmark::State& state, const std::vector<std::string>& paths) {
  for (auto _ : state) {
    for (const std::string& path : paths) {
      if (!BenchPicture(path, false)) {
        state.SkipWithError("no picture");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

void Frames(benchmark::State& state, const std::string& path, double instructionsPerFrame) {
  for (auto _ : state) {
    if (!BenchFrames(path, kFramesPerRun)) {
      state.SkipWithError("the fixture did not run");
      break;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFramesPerRun, benchmark::Counter::kIsRate);
  state.counters["emulated MIPS"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFramesPerRun * instructionsPerFrame / 1e6,
      benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  LogSetSink(nullptr);
  // Pictures first: a frames run leaves each renderer's skip counter far along.
  for (const std::string& path : DemoCartridges()) {
    std::string name = "picture/" + std::filesystem::path(path).parent_path().filename().string() +
                       "/" + std::filesystem::path(path).filename().string();
    benchmark::RegisterBenchmark(name.c_str(), Picture, path, false)->Unit(benchmark::kMillisecond);
    // The kivo tool's full picture, which the FAMICOM, the GAMEBOY and the SUPER FAMICOM draw.
    if (path.ends_with(".smc") || path.ends_with(".nes") || path.ends_with(".gb") ||
        path.ends_with(".gbc")) {
      std::string full = "full-" + name;
      benchmark::RegisterBenchmark(full.c_str(), Picture, path, true)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("threads/demo", Pictures, DemoCartridges())
      ->Threads(1)
      ->Threads(2)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  for (const BenchFixture& fixture : BenchFixtures()) {
    std::string name = std::string("frames/") + fixture.console;
    benchmark::RegisterBenchmark(name.c_str(), Frames, BenchWriteFixture(fixture),
                                 fixture.instructionsPerFrame)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
