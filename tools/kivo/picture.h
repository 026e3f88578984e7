// One cartridge through the plug-in exports: the DIB GetPicture returns, kept as a top-down
// indexed picture with its palette, plus what the tool reports about the run. With the full
// picture asked for, a SUPER FAMICOM cartridge gives the console's own 24-bit screen instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/emu.h"

struct ToolPicture {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t palette[256][3] = {};           // red, green, blue
  std::vector<uint8_t> pixels;            // width x height indices, top line first
  std::vector<uint8_t> dibInfo, dibBits;  // the two blocks exactly as the host gets them
  std::vector<uint8_t> rgb;  // a 24-bit picture instead: red, green, blue, top line first

  bool IsRgb() const { return !rgb.empty(); }
};

// plugin: what the plug-in shows; full: the SUPER FAMICOM's or the FAMICOM's whole screen (other
// consoles keep the plug-in's picture).
enum class ToolPictureKind { kPlugin, kFull };

struct ToolRunSettings {
  int32_t console = 0;  // 0 detect, 1..4 force
  int32_t frame = 81;   // the frame that is drawn
  int32_t pressFrom = 30;
  ToolPictureKind picture = ToolPictureKind::kPlugin;
};

struct ToolRunResult {
  bool ok = false;
  std::string error;    // why it failed, for the user
  std::string console;  // the console that ran
  double milliseconds = 0;
  EmuFullFrame screen;  // the console's whole screen, for the full picture
};

// The console names the tool accepts for --console and prints; 0 when unknown.
int32_t ToolConsoleOfName(const std::string& name);
const char* ToolConsoleName(int32_t kind);

// True when the tool takes the file for a cartridge (by name or by its first bytes).
bool ToolLooksLikeCartridge(const std::string& path);
// The two halves of that rule, for files not on disk yet (archive entries).
bool ToolIsCartridgeName(const std::string& name);
bool ToolIsCartridgeHead(const unsigned char* head, std::size_t size);
// The console a run would load, found without running it; "unknown" when the file is no
// cartridge.
std::string ToolDetectConsole(const std::string& path, const ToolRunSettings& settings);

ToolRunResult ToolRenderCartridge(const std::string& path, const ToolRunSettings& settings,
                                  ToolPicture& picture);
// The size alone, by GetPictureInfo.
ToolRunResult ToolPictureSize(const std::string& path, const ToolRunSettings& settings,
                              int32_t& width, int32_t& height);
