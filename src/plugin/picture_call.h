// The two picture calls over a run description: the exports describe the fixed recipe (frame
// 81, the first button held from frame 30, a frame skip of 80), the kivo tool describes its own
// settings, and both get the same body, the kept picture included.
#pragma once

#include <cstdint>
#include <string>

#include "driver/emu.h"
#include "plugin/exports.h"

// What a call learns besides the picture: the console that ran and, for a full-picture run, the
// console's whole screen (empty when it draws none).
struct PluginRunReport {
  int32_t console = kConsoleNone;
  EmuFullFrame screen;
};

// The recipe the exports run `source` with, the host's options as set now included.
EmuRunPlan PluginRecipe(const std::string& source);

// SUPER FAMICOM images under the names in common use that the exports' own name rule does not
// know (.sfc, .fig): the kivo tool and the thumbnail call load them as SUPER FAMICOM images,
// where detection alone would take them for PC-Engine cards.
bool PluginIsSuperFamicomName(const std::string& path);

// The frame the exports' recipe pictures.
constexpr int32_t kPluginPictureFrame = 81;
// What the picture calls return when a memory block could not be had.
constexpr int32_t kPluginOutOfMemory = 4;

// GetPictureInfo and GetPicture for a description. With `screenAsDib`, a whole screen is handed
// over as a 24-bit bitmap in place of the 8-bit picture (the settings file's "picture=full").
// `report` may be null.
int32_t PluginPictureInfoOf(const EmuRunPlan& plan, bool screenAsDib, PictureInfo* info,
                          PluginRunReport* report);
int32_t PluginPictureOf(const EmuRunPlan& plan, bool screenAsDib, HLOCAL* infoHandle,
                      HLOCAL* bitsHandle, ProgressCallback progress, ExportLong userData,
                      PluginRunReport* report);
