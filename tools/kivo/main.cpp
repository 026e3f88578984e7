// kivo: the title screen of a cartridge image as a picture.
//
//   kivo game.nes                     writes game.png in the working folder
//   kivo roms/ -o shots -j 2          one picture per cartridge of a folder
//   kivo --info game.gb               console and picture size
//   kivo --thumbnail -s 128 in out    freedesktop thumbnailer form
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch.h"
#include "driver/log.h"
#include "image_file.h"

namespace fs = std::filesystem;

namespace {

struct Arguments {
  std::vector<std::string> inputs;
  std::string output;
  std::string format = "png";
  std::string console;
  bool info = false;
  bool json = false;
  bool verbose = false;
  bool thumbnail = false;
  int size = 128;
  int jobs = 1;
  int frame = 81;
  int pressFrom = 30;
};

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// A folder stands for the cartridges inside it and its subfolders, in name order.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& inputs) {
  std::vector<std::string> files;
  for (const std::string& input : inputs) {
    if (!IsDirectory(input)) {
      files.push_back(input);
      continue;
    }
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(input, error)) {
      std::string path = entry.path().string();
      if (entry.is_regular_file(error) && ToolLooksLikeCartridge(path)) found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

// NAME.png; when two inputs share a name without their endings (game.nes and game.gb), each
// keeps its ending (game.nes.png) so that no picture overwrites another.
std::string PictureName(const std::string& input, const std::vector<std::string>& inputs,
                        const std::string& format) {
  std::string stem = fs::path(input).stem().string();
  int sharing = 0;
  for (const std::string& other : inputs) sharing += fs::path(other).stem().string() == stem;
  std::string name = sharing > 1 ? fs::path(input).filename().string() : stem;
  return name + "." + format;
}

int RunThumbnail(const Arguments& args, const ToolRunSettings& settings) {
  if (args.inputs.size() != 2) {
    std::fprintf(stderr, "kivo: --thumbnail takes an input and an output: kivo --thumbnail -s SIZE IN OUT\n");
    return 2;
  }
  ToolPicture picture;
  ToolRunResult result = ToolRenderCartridge(args.inputs[0], settings, picture);
  if (!result.ok) {
    std::fprintf(stderr, "kivo: %s: %s\n", args.inputs[0].c_str(), result.error.c_str());
    return 1;
  }
  std::string error = ToolWritePng(ToolScaleToFit(picture, args.size), args.inputs[1]);
  if (!error.empty()) {
    std::fprintf(stderr, "kivo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  CLI::App app{"kivo: the title screen of a video-game cartridge image as a picture.\n"
               "Runs PC-Engine, FAMICOM, GAMEBOY and SUPER FAMICOM cartridges (and sound logs)\n"
               "and writes the screen of frame 81, with the first button held from frame 30."};
  app.add_option("inputs", args.inputs, "Cartridge images or folders of them")->required();
  app.add_option("-o,--output", args.output,
                 "Output file (.png or .bmp) for one cartridge, or folder for several "
                 "(default: NAME.png in the working folder)");
  app.add_option("--format", args.format, "Picture format for folders of output")
      ->check(CLI::IsMember({"png", "bmp"}));
  app.add_flag("--info", args.info, "Print console, picture size and time instead of writing");
  app.add_flag("--json", args.json, "One JSON object per file on standard output");
  app.add_flag("-v,--verbose", args.verbose, "Emulator diagnostics on standard error");
  app.add_option("-j,--jobs", args.jobs, "Worker processes for several cartridges")
      ->check(CLI::Range(1, 64));
  app.add_option("--console", args.console, "Force the console instead of detecting it")
      ->check(CLI::IsMember({"pce", "famicom", "gameboy", "superfamicom"}));
  app.add_option("--frame", args.frame, "Draw this frame instead of 81")->check(CLI::Range(1, 100000));
  app.add_option("--press-from", args.pressFrom, "Hold the first button from this frame on (30)")
      ->check(CLI::Range(0, 100000));
  app.add_flag("--thumbnail", args.thumbnail,
               "Thumbnailer form: kivo --thumbnail -s SIZE INPUT OUTPUT (PNG, nearest neighbour)");
  app.add_option("-s,--size", args.size, "Thumbnail size in pixels (128)")->check(CLI::Range(1, 4096));
  CLI11_PARSE(app, argc, argv);

  LogSetSink(args.verbose ? stderr : nullptr);
  ToolBatchOptions options;
  options.settings.console = ToolConsoleOfName(args.console);
  options.settings.frame = args.frame;
  options.settings.pressFrom = args.pressFrom;
  options.jobs = args.jobs;
  options.info = args.info;
  options.json = args.json;
  options.verbose = args.verbose;

  if (args.thumbnail) return RunThumbnail(args, options.settings);

  std::vector<std::string> inputs = ExpandInputs(args.inputs);
  if (inputs.empty()) {
    std::fprintf(stderr, "kivo: no cartridge found in %s\n", args.inputs[0].c_str());
    return 1;
  }
  bool several = inputs.size() > 1 || IsDirectory(args.inputs[0]);
  std::string folder = args.output.empty() ? "." : args.output;
  if (!args.info && (several || IsDirectory(folder))) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (!IsDirectory(folder)) {
      std::fprintf(stderr, "kivo: cannot create the output folder %s\n", folder.c_str());
      return 1;
    }
  }

  std::vector<ToolJob> jobs;
  for (const std::string& input : inputs) {
    ToolJob job{input, ""};
    if (!args.info) {
      bool toFile = !several && !args.output.empty() && !IsDirectory(args.output);
      job.output = toFile ? args.output : (fs::path(folder) / PictureName(input, inputs, args.format)).string();
    }
    jobs.push_back(job);
  }

  if (!several) {
    ToolJobReport report = ToolRunJob(jobs[0], options);
    std::string line = ToolFormatReport(jobs[0], report, args.json, args.info);
    std::fprintf(report.ok || args.json ? stdout : stderr, "%s\n", line.c_str());
    return report.ok ? 0 : 1;
  }
  return ToolRunBatch(jobs, options) == 0 ? 0 : 1;
}
