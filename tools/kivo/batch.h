// Many cartridges at once: one worker process per cartridge (the emulator is one global
// machine, so workers are processes), at most N at a time, a progress line on a terminal,
// one result per file as text or JSON, and a summary.
#pragma once

#include <string>
#include <vector>

#include "picture.h"

struct ToolJob {
  std::string input;
  std::string output;  // empty with --info
};

struct ToolBatchOptions {
  ToolRunSettings settings;
  int jobs = 1;
  bool info = false;   // report size and console instead of writing pictures
  bool json = false;
  bool verbose = false;
};

// Runs every job; returns the number that failed.
int ToolRunBatch(const std::vector<ToolJob>& jobs, const ToolBatchOptions& options);

// The outcome of one job, as reported to the user.
struct ToolJobReport {
  bool ok = false;
  std::string console;
  int width = 0, height = 0;
  double milliseconds = 0;
  std::string error;
};

ToolJobReport ToolRunJob(const ToolJob& job, const ToolBatchOptions& options);
std::string ToolFormatReport(const ToolJob& job, const ToolJobReport& report, bool json, bool info);
