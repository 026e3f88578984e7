// The progress line.
#include "progress.h"

#include <unistd.h>

#include <cstdio>

// The clock starts here, through the initializer of `start`. A single job shows no line.
ToolProgress ToolProgressStart(std::size_t total, bool wanted) {
  ToolProgress progress;
  progress.total = total;
  progress.shown = wanted && total > 1 && isatty(STDERR_FILENO) != 0;
  return progress;
}

std::string ToolProgressLine(const ToolProgress& progress, double seconds) {
  // Kept jobs would inflate the speed. With 40 of 100 done, 20 of them kept, after 10 seconds, the
  // rate is 2.0 and the remaining 60 need 30 seconds: "0:30 left". While every finished job was
  // kept, the rate is 0 and the dashes stay.
  std::size_t ran = progress.done - progress.kept;
  double rate = seconds > 0 ? static_cast<double>(ran) / seconds : 0;
  char left[32] = "--:-- left";
  if (rate > 0) {
    long remaining =
        static_cast<long>(static_cast<double>(progress.total - progress.done) / rate + 0.5);
    std::snprintf(left, sizeof left, "%ld:%02ld left", remaining / 60, remaining % 60);
  }
  char line[160];
  std::snprintf(line, sizeof line, "[%zu/%zu] %.1f pictures/s, %s, %zu failed", progress.done,
                progress.total, rate, left, progress.failed);
  return line;
}

void ToolProgressAdvance(ToolProgress& progress, bool ok, bool kept) {
  // The counts advance even when the line is hidden.
  ++progress.done;
  progress.failed += ok ? 0 : 1;
  progress.kept += kept ? 1 : 0;
  if (!progress.shown) return;
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - progress.start;
  // Returns to column one and erases, without a newline, so each redraw replaces the last.
  std::fprintf(stderr, "\r\033[K%s", ToolProgressLine(progress, elapsed.count()).c_str());
  std::fflush(stderr);
}

void ToolProgressEnd(const ToolProgress& progress) {
  if (!progress.shown) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
}
