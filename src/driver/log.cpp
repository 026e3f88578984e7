// Diagnostic sink: standard output unless redirected.
#include "driver/log.h"

#include <cstdarg>

namespace {
std::FILE* logSink = stdout;
bool logSinkChosen = false;
}  // namespace

void LogSetSink(std::FILE* sink) {
  logSink = sink;
  logSinkChosen = true;
}

std::FILE* LogSink() { return logSinkChosen ? logSink : stdout; }

void LogLine(const char* text) {
  std::FILE* sink = LogSink();
  if (sink == nullptr) return;
  std::fputs(text, sink);
  std::fputc('\n', sink);
}

void LogPrintf(const char* format, ...) {
  std::FILE* sink = LogSink();
  if (sink == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(sink, format, args);
  va_end(args);
}
