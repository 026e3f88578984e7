// kivo: the title screen of a cartridge image as a picture.
//
//   kivo game.nes                     writes game.png in the working folder
//   kivo roms/ -o shots -j 2          one picture per cartridge of a folder, mirrored
//   kivo set.zip -o shots --gallery   cartridges of an archive, and shots/index.html
//   kivo --info game.gb               console and picture size
//   kivo --thumbnail -s 128 in out    freedesktop thumbnailer form
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archives.h"
#include "batch.h"
#include "driver/log.h"
#include "gallery.h"
#include "image_file.h"
#include "plan.h"
#include "thumbnail.h"

namespace fs = std::filesystem;

namespace {

struct Arguments {
  std::vector<std::string> inputs;
  std::string output;
  std::string format = "png";
  std::string console;
  std::string picture = "plugin";
  bool info = false;
  bool json = false;
  bool verbose = false;
  bool thumbnail = false;
  bool skipExisting = false;
  bool gallery = false;
  int size = 128;
  int jobs = 1;
  int frame = 81;
  int pressFrom = 30;
};

// The thumbnailer reads the first cartridge of an archive; a file manager shows one picture.
int RunThumbnail(const Arguments& args, const ToolRunSettings& settings) {
  if (args.inputs.size() != 2) {
    std::fprintf(
        stderr,
        "kivo: --thumbnail takes an input and an output: kivo --thumbnail -s SIZE IN OUT\n");
    return 2;
  }
  const std::string& input = args.inputs[0];
  // A file manager's sandbox may offer no temporary folder; the output's folder is writable
  // there, so an archive's cartridge is copied beside the thumbnail when it must.
  std::error_code noTemp;
  std::string scratch = fs::temp_directory_path(noTemp).string();
  if (noTemp || access(scratch.c_str(), W_OK) != 0) {
    scratch = fs::absolute(args.inputs[1]).parent_path().string();
  }
  ToolPicture picture;
  std::string error = ToolThumbnailPicture(
      input, scratch, [&](const std::string& path, ToolPicture& drawn) {
        return ToolRenderCartridge(path, settings, drawn).error;
      }, picture);
  if (!error.empty()) {
    std::fprintf(stderr, "kivo: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  error = ToolWritePng(ToolScaleToFit(picture, args.size), args.inputs[1]);
  if (!error.empty()) {
    std::fprintf(stderr, "kivo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Checks what the options ask of the output; "" when they fit together.
std::string CheckOutputOptions(const Arguments& args, const ToolPlan& plan) {
  if (args.gallery && args.info) return "--gallery shows pictures; it does not go with --info";
  if (args.gallery && !plan.toFolder) {
    return "--gallery needs an output folder: give a folder, several cartridges or -o FOLDER";
  }
  if (plan.jobs.empty()) return "no cartridge found in " + args.inputs[0];
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  CLI::App app{
      "kivo: the title screen of a video-game cartridge image as a picture.\n"
      "Runs PC-Engine, FAMICOM, GAMEBOY and SUPER FAMICOM cartridges (and sound logs)\n"
      "and writes the screen of frame 81, with the first button held from frame 30."};
  app.add_option("inputs", args.inputs,
                 "Cartridge images, archives of them (.zip .7z .gz .tar .tar.gz) or folders")
      ->required();
  app.add_option("-o,--output", args.output,
                 "Output file (.png or .bmp) for one cartridge, or folder for several "
                 "(default: NAME.png in the working folder)");
  app.add_option("--format", args.format, "Picture format for folders of output")
      ->check(CLI::IsMember({"png", "bmp"}));
  app.add_flag("--info", args.info, "Print console, picture size and time instead of writing");
  app.add_flag("--json", args.json, "One JSON object per file on standard output");
  app.add_flag("--skip-existing", args.skipExisting,
               "Keep pictures an earlier run wrote instead of replacing them (to resume a run)");
  app.add_flag("--gallery", args.gallery,
               "Also write index.html into the output folder: every picture, grouped by console");
  app.add_flag("-v,--verbose", args.verbose, "Emulator diagnostics on standard error");
  app.add_option("-j,--jobs", args.jobs, "Worker processes for several cartridges")
      ->check(CLI::Range(1, 64));
  app.add_option("--console", args.console, "Force the console instead of detecting it")
      ->check(CLI::IsMember({"pce", "famicom", "gameboy", "superfamicom"}));
  app.add_option("--picture", args.picture,
                 "plugin: what the plug-in shows (default); full: the whole screen of the "
                 "FAMICOM, the GAMEBOY or the SUPER FAMICOM in 24-bit colour (the PC-Engine gives "
                 "the plug-in's picture)")
      ->check(CLI::IsMember({"plugin", "full"}));
  app.add_option("--frame", args.frame, "Draw this frame instead of 81")
      ->check(CLI::Range(1, 100000));
  app.add_option("--press-from", args.pressFrom, "Hold the first button from this frame on (30)")
      ->check(CLI::Range(0, 100000));
  app.add_flag("--thumbnail", args.thumbnail,
               "Thumbnailer form: kivo --thumbnail -s SIZE INPUT OUTPUT (PNG, nearest neighbour)");
  app.add_option("-s,--size", args.size, "Thumbnail size in pixels (128)")
      ->check(CLI::Range(1, 4096));
  CLI11_PARSE(app, argc, argv);

  LogSetSink(args.verbose ? stderr : nullptr);
  ToolBatchOptions options;
  options.settings.console = ToolConsoleOfName(args.console);
  options.settings.frame = args.frame;
  options.settings.pressFrom = args.pressFrom;
  options.jobs = args.jobs;
  options.info = args.info;
  options.json = args.json;

  options.settings.picture =
      args.picture == "full" ? ToolPictureKind::kFull : ToolPictureKind::kPlugin;

  if (args.thumbnail) {
    // A file manager shows the console's own screen: the full picture wherever there is one.
    options.settings.picture = ToolPictureKind::kFull;
    return RunThumbnail(args, options.settings);
  }

  ToolPlanOptions planOptions;
  planOptions.output = args.output;
  planOptions.format = args.format;
  planOptions.info = args.info;
  planOptions.skipExisting = args.skipExisting;
  ToolPlan plan = ToolPlanJobs(args.inputs, planOptions);
  std::string problem = CheckOutputOptions(args, plan);
  if (!problem.empty()) {
    std::fprintf(stderr, "kivo: %s\n", problem.c_str());
    return plan.jobs.empty() ? 1 : 2;
  }
  std::error_code error;
  if (plan.toFolder) {
    fs::create_directories(plan.folder, error);
    if (!fs::is_directory(plan.folder, error)) {
      std::fprintf(stderr, "kivo: cannot create the output folder %s\n", plan.folder.c_str());
      return 1;
    }
  }
  if (plan.hasEntries) {
    fs::path temporary = fs::temp_directory_path(error);
    if (!error) options.scratch = ToolMakePrivateFolder(temporary.string());
    if (options.scratch.empty()) {
      std::fprintf(stderr,
                   "kivo: cannot make a temporary folder for archive entries; set TMPDIR to a "
                   "writable folder\n");
      return 1;
    }
  }
  std::vector<ToolJobReport> reports = ToolRunBatch(plan.jobs, options);
  // Whatever a crashed worker left behind goes with the run's own folder.
  if (!options.scratch.empty()) fs::remove_all(options.scratch, error);
  bool ok =
      std::all_of(reports.begin(), reports.end(), [](const ToolJobReport& r) { return r.ok; });
  if (args.gallery) {
    std::string written = ToolWriteGallery(plan.folder, plan.jobs, reports);
    if (!written.empty()) {
      std::fprintf(stderr, "kivo: %s\n", written.c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
