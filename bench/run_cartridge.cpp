#include "run_cartridge.h"

#include "driver/emu.h"
#include "plugin/picture_call.h"

bool BenchPicture(const std::string& path, bool full) {
  EmuRunPlan plan = PluginRecipe(path);
  if (full) plan.picture = EmuPictureModel::kFull;
  HLOCAL info = nullptr, bits = nullptr;
  if (PluginPictureOf(plan, false, &info, &bits, nullptr, 0, nullptr) != 0) return false;
  LocalFree(bits);
  LocalFree(info);
  return true;
}

bool BenchFrames(const std::string& path, int32_t frames) {
  EmuRunPlan plan;
  plan.path = path;
  plan.frameSkipOverride = 0x7FFF0000;  // longer than any run: every frame counted, none drawn
  plan.frameLimit = frames - 1;         // the stop comes when the counter passes the limit
  EmuResult result;
  return EmuRun(plan, result) == 0 && result.frames == frames;
}
