// The one updating line of a batch on a terminal: done/total, pictures per second, time left
// and failures so far. Nothing of it reaches a file or a pipe, or a --json run.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

struct ToolProgress {
  bool shown = false;  // stderr is a terminal and the run wants the line
  std::size_t total = 0, done = 0, failed = 0;
  std::size_t kept = 0;  // done without a run (--skip-existing): not counted in the speed
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

ToolProgress ToolProgressStart(std::size_t total, bool wanted);
// Counts one finished job and redraws the line.
void ToolProgressAdvance(ToolProgress& progress, bool ok, bool kept);
// Clears the line, so the report lines that follow start on a clean one.
void ToolProgressEnd(const ToolProgress& progress);

// The line's text after `seconds` of running.
std::string ToolProgressLine(const ToolProgress& progress, double seconds);
