// One cartridge through the plug-in exports: the DIB GetPicture returns, kept as a top-down
// indexed picture with its palette, plus what the tool reports about the run. With the full
// picture asked for, a SUPER FAMICOM cartridge gives the console's own 24-bit screen instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cartridges.h"
#include "driver/emu.h"
#include "pixels.h"

// plugin: what the plug-in shows; full: the whole screen of the FAMICOM, the GAMEBOY or the
// SUPER FAMICOM (the PC-Engine keeps the plug-in's picture).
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
// The console a run would load, found without running it; "unknown" when the file is no
// cartridge.
std::string ToolDetectConsole(const std::string& path, const ToolRunSettings& settings);

ToolRunResult ToolRenderCartridge(const std::string& path, const ToolRunSettings& settings,
                                  ToolPicture& picture);
// The size alone, by GetPictureInfo.
ToolRunResult ToolPictureSize(const std::string& path, const ToolRunSettings& settings,
                              int32_t& width, int32_t& height);
