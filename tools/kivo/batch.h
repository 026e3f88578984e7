// Running the jobs: one worker process per cartridge (so that a file that brings a console
// down cannot end the batch), at most N at a time, a progress line on a terminal, one result per
// file as text or JSON, and a summary.
#pragma once

#include <string>
#include <vector>

#include "picture.h"
#include "plan.h"

struct ToolBatchOptions {
  ToolRunSettings settings;
  int jobs = 1;
  bool info = false;  // report size and console instead of writing pictures
  bool json = false;
  std::string scratch;  // private folder for cartridges copied out of archives
};

// The outcome of one job, as reported to the user.
struct ToolJobReport {
  bool ok = false;
  bool kept = false;  // the picture of an earlier run was kept
  std::string console;
  int width = 0, height = 0;
  double milliseconds = 0;
  std::string error;
};

// Runs every job, prints its result line and the summary; returns the reports in job order.
std::vector<ToolJobReport> ToolRunBatch(const std::vector<ToolJob>& jobs,
                                        const ToolBatchOptions& options);

ToolJobReport ToolRunJob(const ToolJob& job, const ToolBatchOptions& options);
std::string ToolFormatReport(const ToolJob& job, const ToolJobReport& report, bool json, bool info);
