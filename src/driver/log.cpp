// Diagnostic sink: standard output on Windows, KIVO_LOG's choice elsewhere, unless redirected.
#include "driver/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Chosen by the program, read by every run, whichever thread it is on; the streams lock
// themselves while a line is written.
std::atomic<std::FILE*> logSink{nullptr};
std::atomic<bool> logSinkChosen{false};

#ifdef _WIN32
std::FILE* DefaultSink() { return stdout; }
#else
// Opened once, on the first line. secure_getenv ignores the variable in set-user-ID programs,
// so a caller cannot make such a host append to a file of its choosing. The file is created
// readable by its owner only, since the lines name the files the host opened.
std::FILE* OpenSinkFromEnvironment() {
  const char* choice = secure_getenv("KIVO_LOG");
  if (choice == nullptr || *choice == '\0') return nullptr;
  if (std::strcmp(choice, "stderr") == 0) return stderr;
  if (std::strcmp(choice, "stdout") == 0) return stdout;
  int fd = open(choice, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "a");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  // Line by line, so that nothing is lost when the host ends without closing the library.
  std::setvbuf(file, nullptr, _IOLBF, 0);
  return file;
}

std::FILE* DefaultSink() {
  static std::FILE* const sink = OpenSinkFromEnvironment();
  return sink;
}
#endif

}  // namespace

void LogSetSink(std::FILE* sink) {
  logSink.store(sink);
  logSinkChosen.store(true);
}

std::FILE* LogSink() { return logSinkChosen.load() ? logSink.load() : DefaultSink(); }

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
