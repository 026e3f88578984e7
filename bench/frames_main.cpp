// kivo_bench_frames CONSOLE FRAMES: runs a CPU-heavy fixture for a number of frames without
// drawing, for instruction counting under callgrind (bench/run.sh runs it twice and divides the
// difference by the emulated instructions of the extra frames).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/log.h"
#include "fixtures.h"
#include "run_cartridge.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CONSOLE FRAMES\n", argv[0]);
    return 2;
  }
  LogSetSink(nullptr);
  for (const BenchFixture& fixture : BenchFixtures()) {
    if (argv[1] != std::string(fixture.console)) continue;
    int frames = std::atoi(argv[2]);
    if (!BenchFrames(BenchWriteFixture(fixture), frames)) {
      std::fprintf(stderr, "%s: the fixture did not run\n", fixture.console);
      return 1;
    }
    std::printf("%.1f\n", fixture.instructionsPerFrame);
    return 0;
  }
  std::fprintf(stderr, "unknown console %s\n", argv[1]);
  return 2;
}
