// Worker processes for batches, and the report lines.
#include "batch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "archives.h"
#include "image_file.h"
#include "progress.h"

namespace fs = std::filesystem;

namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A report crosses the pipe from a worker as one line of tab-separated fields.
std::string EncodeReport(const ToolJobReport& report) {
  std::ostringstream line;
  // The error is the last field and DecodeReport reads it up to the newline, so a newline inside
  // it would cut the text short.
  std::string error = report.error;
  for (char& c : error) {
    if (c == '\t' || c == '\n') c = ' ';
  }
  line << (report.ok ? 1 : 0) << '\t' << (report.kept ? 1 : 0) << '\t' << report.console << '\t'
       << report.width << '\t' << report.height << '\t' << report.milliseconds << '\t' << error
       << '\n';
  return line.str();
}

// Reads the fields in the order EncodeReport writes them, so the two must change together. A
// worker that ended before writing leaves an empty line: the first getline fails and the report
// keeps ok false.
ToolJobReport DecodeReport(const std::string& line) {
  ToolJobReport report;
  std::istringstream fields(line);
  std::string ok, kept, width, height, ms;
  if (!std::getline(fields, ok, '\t') || !std::getline(fields, kept, '\t') ||
      !std::getline(fields, report.console, '\t') || !std::getline(fields, width, '\t') ||
      !std::getline(fields, height, '\t') || !std::getline(fields, ms, '\t')) {
    report.error = "the worker process died";
    return report;
  }
  // Not checked like the other fields, because a successful job leaves this one empty.
  std::getline(fields, report.error);
  report.ok = ok == "1";
  report.kept = kept == "1";
  report.width = std::atoi(width.c_str());
  report.height = std::atoi(height.c_str());
  report.milliseconds = std::atof(ms.c_str());
  return report;
}

// What the parent remembers of a running child: the index of its job, which is also the index of
// its report, and the read end of its pipe, which the parent closes after reaping the child.
struct Worker {
  std::size_t job;
  int pipe;
};

// What a kept picture's tile and line show: the console detection would choose and the size
// of the picture on disk, without running the cartridge again.
ToolRunResult DescribeKept(const std::string& path, const ToolJob& job,
                           const ToolBatchOptions& options, ToolJobReport& report) {
  ToolRunResult result;
  report.kept = true;
  result.console = ToolDetectConsole(path, options.settings);
  // A kept picture whose header cannot be read fails the job; it is not drawn again.
  result.ok = ToolReadPictureSize(job.output, report.width, report.height);
  if (!result.ok) result.error = "cannot read the kept picture " + job.output;
  return result;
}

// A picture file is written under a hidden name and renamed, so a run that is stopped leaves
// no half picture that --skip-existing would keep later. Whatever is not a plain file (a
// device, a pipe) is written as it is: renaming over it would replace it.
std::string WriteWhole(const ToolPicture& picture, const std::string& output) {
  std::error_code error;
  fs::path target(output);
  if (fs::exists(target, error) && !fs::is_regular_file(target, error))
    return ToolWritePicture(picture, output);
  // shots/game.png is first written as shots/.game.png.partial.png. The extension is repeated at
  // the end because ToolWritePicture chooses the format by it, and the folder is the same so that
  // the rename stays within one file system.
  std::string hidden = ".";
  hidden += target.filename().string();
  hidden += ".partial";
  hidden += target.extension().string();
  fs::path partial = target.parent_path() / hidden;
  std::string written = ToolWritePicture(picture, partial.string());
  if (written.empty()) {
    fs::rename(partial, target, error);
    if (error) written = "cannot write " + output + " (" + error.message() + ")";
  }
  // After a successful rename there is nothing left under this name; after a failed write or
  // rename this clears the remains. The rename's error is already in the message, since this call
  // overwrites it.
  fs::remove(partial, error);
  return written;
}

// A kept picture is settled first, even with info set, and neither it nor info reaches the
// rendering and writing below.
ToolRunResult RunCartridge(const std::string& path, const ToolJob& job,
                           const ToolBatchOptions& options, ToolJobReport& report) {
  if (job.keep) return DescribeKept(path, job, options, report);
  if (options.info) return ToolPictureSize(path, options.settings, report.width, report.height);
  ToolPicture picture;
  ToolRunResult result = ToolRenderCartridge(path, options.settings, picture);
  report.width = picture.width;
  report.height = picture.height;
  if (!result.ok) return result;
  std::error_code error;
  fs::path folder = fs::path(job.output).parent_path();
  // A failure here is not reported by itself: the write that follows fails too and gives the
  // reason.
  if (!folder.empty()) fs::create_directories(folder, error);
  std::string written = WriteWhole(picture, job.output);
  if (!written.empty()) {
    // The cartridge ran, but without its picture the job counts as failed; console and time stay
    // in the result.
    result.ok = false;
    result.error = written;
  }
  return result;
}

}  // namespace

// Work that can crash belongs in a forked child. The parent calls this only for jobs refused while
// planning, which return at the first check.
ToolJobReport ToolRunJob(const ToolJob& job, const ToolBatchOptions& options) {
  ToolJobReport report;
  report.error = job.error;
  if (!job.error.empty()) return report;
  std::string path = job.file, folder;
  if (!job.entry.empty()) {
    report.error = ToolExtractEntry(job.file, job.entry, options.scratch, folder, path);
  }
  if (report.error.empty()) {
    ToolRunResult result = RunCartridge(path, job, options, report);
    report.ok = result.ok;
    report.console = result.console;
    report.milliseconds = result.milliseconds;
    report.error = result.error;
  }
  std::error_code ignored;
  // Reached after a failed extraction or run as well, so a copied cartridge does not outlive its
  // job. For a plain file the folder is empty and nothing is removed.
  if (!folder.empty()) fs::remove_all(folder, ignored);
  return report;
}

// With info, a line reads "game.gb: GAMEBOY, 160 x 144, 12.3 ms". File names and errors are joined
// as strings outside the fixed buffer, so its length does not limit them.
std::string ToolFormatReport(const ToolJob& job, const ToolJobReport& report, bool json,
                             bool info) {
  char line[512];
  if (json) {
    std::string text =
        "{\"file\":" + JsonString(job.input) + ",\"ok\":" + (report.ok ? "true" : "false");
    if (report.ok) {
      std::snprintf(line, sizeof line, ",\"console\":%s,\"width\":%d,\"height\":%d,\"ms\":%.2f",
                    JsonString(report.console).c_str(), report.width, report.height,
                    report.milliseconds);
      text += line;
      if (!info) text += ",\"output\":" + JsonString(job.output);
      if (report.kept) text += ",\"kept\":true";
    } else {
      text += ",\"error\":" + JsonString(report.error);
    }
    return text + "}";
  }
  if (!report.ok) return "kivo: " + job.input + ": " + report.error;
  if (info) {
    std::snprintf(line, sizeof line, ": %s, %d x %d, %.1f ms", report.console.c_str(), report.width,
                  report.height, report.milliseconds);
    return job.input + line;
  }
  if (report.kept) return job.input + " -> " + job.output + " (kept from an earlier run)";
  std::snprintf(line, sizeof line, " (%s, %d x %d, %.1f ms)", report.console.c_str(), report.width,
                report.height, report.milliseconds);
  return job.input + " -> " + job.output + line;
}

// Each round fills the free worker slots, then reaps one worker. With two slots and five jobs, two
// start, and each one that ends makes room for the next. Workers end in any order, but reports are
// stored by job index, so the output keeps the order of the jobs.
std::vector<ToolJobReport> ToolRunBatch(const std::vector<ToolJob>& jobs,
                                        const ToolBatchOptions& options) {
  std::vector<ToolJobReport> reports(jobs.size());
  std::map<pid_t, Worker> running;
  std::size_t next = 0, done = 0;
  ToolProgress progress = ToolProgressStart(jobs.size(), !options.json);
  // Call this once per job, after its report is stored: the count it raises ends the outer loop,
  // and the progress line reads the report.
  auto finish = [&](std::size_t job) {
    ++done;
    ToolProgressAdvance(progress, reports[job].ok, reports[job].kept);
  };

  while (done < jobs.size()) {
    while (next < jobs.size() && static_cast<int>(running.size()) < options.jobs) {
      if (!jobs[next].error.empty()) {  // refused while planning: nothing to run
        reports[next] = ToolRunJob(jobs[next], options);
        finish(next++);
        continue;
      }
      int ends[2];
      if (pipe(ends) != 0) {
        // Out of descriptors: a running worker gives its pipe back when it ends; with none
        // running, waiting would never end, so the job fails instead.
        if (!running.empty()) break;
        reports[next].error = std::string("cannot start a worker process (") +
                              std::strerror(errno) + "); allow more open files or use -j 1";
        finish(next++);
        continue;
      }
      // Text still buffered at the fork would exist in both processes and could be printed twice.
      std::fflush(nullptr);
      pid_t pid = fork();
      if (pid == 0) {
        close(ends[0]);
        std::string line = EncodeReport(ToolRunJob(jobs[next], options));
        ssize_t ignored = write(ends[1], line.data(), line.size());
        (void)ignored;
        // Ends the child without running the parent's exit handlers or flushing its inherited
        // streams.
        _exit(0);
      }
      // The parent must give up its write end, or the read loop below would wait for an end of
      // file that never comes. Doing it before the next fork also keeps later workers from
      // inheriting it.
      close(ends[1]);
      if (pid < 0) {
        close(ends[0]);
        reports[next].error = "cannot start a worker process";
        finish(next++);
        continue;
      }
      running[pid] = Worker{next++, ends[0]};
    }
    // All remaining jobs were settled without a worker, so there is nothing to wait for and the
    // outer condition ends the loop.
    if (running.empty()) continue;
    // A report is one short line, far below a pipe's capacity, so a worker never blocks on
    // writing it: reap whichever worker ends first, then read what it left in its pipe.
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    auto finished = running.find(pid);
    // The wait takes any child, so a result that belongs to no recorded worker is passed over.
    if (finished == running.end()) continue;
    Worker worker = finished->second;
    running.erase(finished);
    std::string line;
    char buffer[512];
    ssize_t got;
    while ((got = read(worker.pipe, buffer, sizeof buffer)) > 0) line.append(buffer, got);
    close(worker.pipe);
    reports[worker.job] = DecodeReport(line);
    // A signal overrides whatever the pipe held, and replaces the general message for a dead
    // worker with the signal's number, such as 11 for a segmentation fault.
    if (WIFSIGNALED(status)) {
      reports[worker.job].ok = false;
      reports[worker.job].error =
          "the emulation crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    }
    finish(worker.job);
  }
  ToolProgressEnd(progress);

  std::size_t failed = 0, kept = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    failed += reports[i].ok ? 0 : 1;
    kept += reports[i].kept ? 1 : 0;
    std::string line = ToolFormatReport(jobs[i], reports[i], options.json, options.info);
    // JSON failures stay on standard output so that a reader gets one object per job; text
    // failures go to standard error, apart from the results.
    std::FILE* stream = (reports[i].ok || options.json) ? stdout : stderr;
    std::fprintf(stream, "%s\n", line.c_str());
  }
  // The summary goes to standard error to keep standard output to result lines. Ten jobs with one
  // failure and none kept give "9 of 10 pictures written, 1 failed".
  if (!options.json && jobs.size() > 1) {
    std::string keptText = kept > 0 ? ", " + std::to_string(kept) + " kept" : "";
    std::fprintf(stderr, "%zu of %zu %s%s, %zu failed\n", jobs.size() - failed - kept, jobs.size(),
                 options.info ? "read" : "pictures written", keptText.c_str(), failed);
  }
  return reports;
}
