// CPU-heavy fixture cartridges, one per console, built in code: after a short set-up each runs
// a tight loop of ten mixed instructions forever, with interrupts off and the picture never
// touched, so a run measures the processor core and the per-slice device work alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BenchFixture {
  const char* console;   // as shown in the results table
  const char* fileName;  // its name decides the console
  std::vector<uint8_t> image;
  // Emulated instructions per frame: the console's cycles per frame divided by the loop's
  // cycles (from each core's own cycle table), times the loop's ten instructions.
  double instructionsPerFrame;
};

std::vector<BenchFixture> BenchFixtures();

// Writes the image into a temporary folder and returns its path.
std::string BenchWriteFixture(const BenchFixture& fixture);
