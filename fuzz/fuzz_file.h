// Helpers of the fuzz targets: a per-process scratch file for inputs that must arrive as a
// named file, and one picture through the exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "driver/emu.h"

inline std::string FuzzWriteFile(const char* name, const uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kivo-fuzz-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    if (size != 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return path;
}

// One run of the file, as the plug-in runs it but shorter: `frameLimit` frames, drawing the
// frame after `frameSkip` (-1: the host's frame skip), in the picture model given.
inline void FuzzPicture(const std::string& path, int32_t frameSkip, int32_t frameLimit,
                        EmuPictureModel picture = EmuPictureModel::kPlugin) {
  EmuRunPlan plan;
  plan.path = path;
  plan.frameSkipOverride = frameSkip;
  plan.frameLimit = frameLimit;
  plan.picture = picture;
  EmuResult result;
  EmuRun(plan, result);
}
