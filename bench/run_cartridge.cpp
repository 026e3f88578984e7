#include "run_cartridge.h"

#include "driver/emu.h"
#include "plugin/picture_call.h"

bool BenchPicture(const std::string& path, bool full) {
  EmuRunSpec spec = PluginRecipe(path);
  if (full) spec.picture = EmuPictureModel::kFull;
  HLOCAL info = nullptr, bits = nullptr;
  if (PluginPictureOf(spec, false, &info, &bits, nullptr, 0, nullptr) != 0) return false;
  LocalFree(bits);
  LocalFree(info);
  return true;
}

bool BenchFrames(const std::string& path, int32_t frames) {
  EmuRunSpec spec;
  spec.path = path;
  spec.frameSkipOverride = 0x7FFF0000;  // longer than any run: every frame counted, none drawn
  spec.frameLimit = frames - 1;         // the stop comes when the counter passes the limit
  EmuResult result;
  return EmuRun(spec, result) == 0 && result.frames == frames;
}
