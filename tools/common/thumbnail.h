// The picture a file manager shows for a file: the kivo tool's --thumbnail and the KDE
// plug-in take it the same way and differ only in how they draw a cartridge and where the
// thumbnail goes.
#pragma once

#include <functional>
#include <string>

#include "pixels.h"

// Draws the cartridge at `path` into `picture`; "" on success, else why not.
using ToolDraw = std::function<std::string(const std::string& path, ToolPicture& picture)>;

// The picture of `input`: the cartridge itself, or for an archive its first cartridge in name
// order (a file manager shows one picture), copied with its battery files into a private folder
// under `scratch` that is gone again when this returns. "" on success, else why there is none.
std::string ToolThumbnailPicture(const std::string& input, const std::string& scratch,
                                 const ToolDraw& draw, ToolPicture& picture);
