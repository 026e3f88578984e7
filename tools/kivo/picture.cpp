// Running a cartridge through the exports with the tool's driver settings.
#include "picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "driver/emu.h"
#include "plugin/exports.h"
#include "plugin/picture_call.h"

namespace {

// One row per console, read by both lookups below: ToolConsoleOfName goes from option to kind,
// ToolConsoleName from kind to shown text.
struct ConsoleName {
  int32_t kind;
  const char* option;  // as given to --console
  const char* shown;   // as printed
};

// The sound log row exists for printing only. ToolConsoleOfName passes over it, so it cannot be
// forced from the command line.
constexpr ConsoleName kConsoleNames[] = {
    {kConsolePce, "pce", "PC-Engine"},
    {kConsoleFamicom, "famicom", "FAMICOM"},
    {kConsoleGameboy, "gameboy", "GAMEBOY"},
    {kConsoleSuperFamicom, "superfamicom", "SUPER FAMICOM"},
    {kConsoleSoundLog, "soundlog", "sound log"},
};

// The run the tool's settings describe: the plug-in's recipe, with the frame drawn, the press
// and the console of the tool's choosing. The run goes on for 19 frames past the drawn one, as
// the recipe's does (frame 81 of a run that stops after frame 100).
EmuRunPlan PlanOf(const std::string& path, const ToolRunSettings& settings) {
  EmuRunPlan plan = PluginRecipe(path);
  plan.forcedConsole = settings.console;
  // A console forced by the user wins over the file name. ToolDetectConsole tests in the same
  // order, so a change here belongs there too, or the tool would announce one console and run
  // another.
  if (plan.forcedConsole == 0 && PluginIsSuperFamicomName(path)) {
    plan.forcedConsole = kConsoleSuperFamicom;
  }
  // One less than the drawn frame: the default frame 81 gives 80.
  plan.frameSkipOverride = settings.frame - 1;
  constexpr int32_t kFramesAfterPicture = kFrameDefaultLimit - kPluginPictureFrame;
  // The default limit is also the lower bound. Frame 200 gives 219, while frame 10 would give 29
  // and is raised to 100.
  plan.frameLimit = std::max(settings.frame + kFramesAfterPicture, kFrameDefaultLimit);
  plan.pressFrom = settings.pressFrom;
  if (settings.picture == ToolPictureKind::kFull) plan.picture = EmuPictureModel::kFull;
  return plan;
}

// Names the reason a file cannot even be tried; empty when it can.
std::string UnreadableReason(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return "cannot open (" + std::string(std::strerror(errno)) + ")";
  // Tested before fopen, which on Linux can open a folder for reading and would let it through.
  if (S_ISDIR(info.st_mode)) return "is a folder, not a cartridge";
  // Opening the file finds missing read permission, which stat does not need.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "cannot open (" + std::string(std::strerror(errno)) + ")";
  std::fclose(file);
  return "";
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The frame shared by ToolRenderCartridge and ToolPictureSize. It turns away unusable files first,
// then times `run`, which gets the plan and fills the report, and translates its status: 0 is
// success, and any other value becomes an error text with ok left false.
template <class Run>
ToolRunResult RunWithSettings(const std::string& path, const ToolRunSettings& settings, Run run) {
  ToolRunResult result;
  result.error = UnreadableReason(path);
  if (!result.error.empty()) return result;
  // Forcing a console skips this test, which is how a file with an unfamiliar name and head still
  // gets a run.
  if (settings.console == 0 && !ToolLooksLikeCartridge(path)) {
    result.error = "not a cartridge this tool reads (use --console to force one)";
    return result;
  }
  PluginRunReport report;
  auto start = std::chrono::steady_clock::now();
  int32_t status = run(PlanOf(path, settings), report);
  result.milliseconds = MillisecondsSince(start);
  if (status == kPluginOutOfMemory) {
    result.error = "out of memory";
  } else if (status != 0) {
    result.error = "the console failed to start (run with --verbose for its log)";
  } else {
    result.ok = true;
    // The name comes from the report rather than the settings, where the console may be 0 for
    // detection.
    result.console = ToolConsoleName(report.console);
    result.screen = std::move(report.screen);
  }
  return result;
}

}  // namespace

// Matches exactly, including case. 0 doubles as the "detect" value of ToolRunSettings::console, so
// a caller has to test for it before using the answer as a forced console.
int32_t ToolConsoleOfName(const std::string& name) {
  for (const ConsoleName& console : kConsoleNames) {
    if (name == console.option && console.kind != kConsoleSoundLog) return console.kind;
  }
  return 0;
}

const char* ToolConsoleName(int32_t kind) {
  for (const ConsoleName& console : kConsoleNames) {
    if (console.kind == kind) return console.shown;
  }
  return "unknown";
}

bool ToolLooksLikeCartridge(const std::string& path) {
  // A matching name settles it without opening the file. Only other names cost a read of up to 16
  // bytes.
  if (ToolIsCartridgeName(path)) return true;
  unsigned char head[16] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // A file shorter than 16 bytes is no error here; `got` tells the head test how many bytes are
  // real.
  std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return ToolIsCartridgeHead(head, got);
}

std::string ToolDetectConsole(const std::string& path, const ToolRunSettings& settings) {
  if (settings.console != 0) return ToolConsoleName(settings.console);
  if (PluginIsSuperFamicomName(path)) return ToolConsoleName(kConsoleSuperFamicom);
  return ToolConsoleName(CheckRom(path.c_str()));
}

ToolRunResult ToolRenderCartridge(const std::string& path, const ToolRunSettings& settings,
                                  ToolPicture& picture) {
  HLOCAL info = nullptr;
  HLOCAL bits = nullptr;
  ToolRunResult result =
      RunWithSettings(path, settings, [&](const EmuRunPlan& plan, PluginRunReport& report) {
        return PluginPictureOf(plan, false, &info, &bits, nullptr, 0, &report);
      });
  if (!result.ok) return result;

  // The run itself succeeded by now, so ok is taken back. The console name and the time stay in
  // the result.
  if (!ToolTakeDib(info, bits, picture)) {
    result.ok = false;
    result.error = "the library handed over no picture";
    return result;
  }
  // A whole screen replaces the size and pixels taken from the DIB. Its pixels are moved, so the
  // caller finds them in `picture` and no longer in result.screen.
  if (!result.screen.rgb.empty()) {
    picture.width = result.screen.width;
    picture.height = result.screen.height;
    picture.rgb = std::move(result.screen.rgb);
  }
  return result;
}

ToolRunResult ToolPictureSize(const std::string& path, const ToolRunSettings& settings,
                              int32_t& width, int32_t& height) {
  // Zeroed so that a file refused before the run reports 0x0. The size is copied out on failure
  // too, so callers go by result.ok.
  PictureInfo info{};
  ToolRunResult result =
      RunWithSettings(path, settings, [&](const EmuRunPlan& plan, PluginRunReport& report) {
        return PluginPictureInfoOf(plan, false, &info, &report);
      });
  width = info.width;
  height = info.height;
  return result;
}
