// The run description: everything a picture depends on besides the file's bytes. The exports
// and the tool each build one and hand it to the driver, which keeps no setting of its own, so
// that two runs with equal descriptions of an unchanged file draw the same picture whatever ran
// before them or beside them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "driver/frame.h"

// The numbered options (EmuSetOption) as the host last set them: a value for each id that was
// ever set. A console applies those of its range, in id order, when its machine is built;
// different ids never touch the same setting, so the order of the host's calls does not matter.
constexpr int32_t kEmuOptionIds = 48;

struct EmuOptions {
  std::array<uint32_t, kEmuOptionIds> value{};
  std::array<bool, kEmuOptionIds> set{};

  bool operator==(const EmuOptions&) const = default;
};

// Which screen a run draws: the plug-in's 8-bit picture alone, or also the console's whole
// screen in 24-bit colour, from the consoles that can draw it.
enum class EmuPictureModel : int32_t { kPlugin, kFull };

struct EmuRunPlan {
  std::string path;
  int32_t frameLimit = kFrameDefaultLimit;  // the run stops once the frame counter passes it
  int32_t pressFrom = kFrameDefaultPressFrom;  // the frame from which the first button is held
  int32_t forcedConsole = 0;                   // 0 detects the console; 1..4 loads the file as it
  int32_t frameSkipOverride = -1;  // -1 lets option 1 set the frame skip; otherwise this value
  EmuPictureModel picture = EmuPictureModel::kPlugin;
  bool waitLoopSkipping = true;  // false runs every instruction of a wait loop (tests compare)
  EmuOptions options;

  bool operator==(const EmuRunPlan&) const = default;
};
