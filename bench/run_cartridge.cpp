#include "run_cartridge.h"

#include "driver/emu.h"
#include "driver/frame.h"
#include "plugin/exports.h"

bool BenchPicture(const std::string& path, bool full) {
  HLOCAL info = nullptr, bits = nullptr;
  EmuFullPicture = full;
  int32_t result = GetPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0);
  EmuFullPicture = false;
  if (result != 0) return false;
  LocalFree(bits);
  LocalFree(info);
  return true;
}

bool BenchFrames(const std::string& path, int32_t frames) {
  // A skip longer than any series of runs: renderers keep their skip counters from one run to
  // the next, so they count every frame of every run but never draw.
  EmuFrameSkipOverride = 0x7FFF0000;
  FrameLimit = frames - 1;  // the stop comes when the counter passes the limit
  EmuSetOption(kOptionFrameSkip, 0);
  FrameBufferResize(320, 240);
  FrameCounter = 0;
  bool ran = EmuRun(path.c_str()) == 0 && FrameCounter == frames;
  FrameBufferFree();
  EmuFrameSkipOverride = -1;
  FrameLimit = kFrameDefaultLimit;
  return ran;
}
