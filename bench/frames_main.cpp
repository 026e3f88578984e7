// kivo_bench_frames CONSOLE FRAMES: runs a CPU-heavy fixture for a number of frames without
// drawing, for instruction counting under callgrind (bench/run.sh runs it twice and divides the
// difference by the emulated instructions of the extra frames), and prints the fixture's
// emulated instructions per frame.
// kivo_bench_frames CARTRIDGE FRAMES: the same for a cartridge file, such as the busy programs of
// bench/busy, whose instructions callgrind counts as calls of the opcode handlers.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/log.h"
#include "fixtures.h"
#include "run_cartridge.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CONSOLE|CARTRIDGE FRAMES\n", argv[0]);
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
  std::string path = argv[1];
  if (path.find('/') == std::string::npos) {
    std::fprintf(stderr, "unknown console %s (a cartridge file is named with its folder)\n",
                 argv[1]);
    return 2;
  }
  if (!BenchFrames(path, std::atoi(argv[2]))) {
    std::fprintf(stderr, "%s: the cartridge did not run\n", argv[1]);
    return 1;
  }
  return 0;
}
