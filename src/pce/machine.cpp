// Machine load and unload, options, and the state file:
//   "PC-Engine state file", the line counter (32 bits), then the chunks "PC-Engine CPU",
//   "PC-Engine Memory", "PC-Engine Video", "PC-Engine Sound" and the empty "PC-Engine Pad".
#include "pce/machine.h"

#include "driver/state.h"
#include "pce/cpu.h"
#include "pce/memory.h"
#include "pce/psg.h"
#include "pce/vdc.h"

namespace {
constexpr int32_t kOptionClock = 4;
constexpr int32_t kOptionFirstChannel = 6;
constexpr int32_t kOptionLastChannel = 11;
}  // namespace

int32_t PceLoad(const char* path) {
  PceVdc.LineCounter = 0;
  if (PceMemoryLoad(path) != 0 || PceVideoInit() != 0 || PsgInit() != 0) {
    PceUnload();
    return -1;
  }
  PceReset();
  return 0;
}

void PceUnload() {
  PceVideoRelease();
  PceMemoryRelease();
}

void PceSetOption(int32_t id, uint32_t value) {
  if (id == kOptionClock) PceCpuSetSliceClock(value);
  if (id >= kOptionFirstChannel && id <= kOptionLastChannel) {
    PsgSetChannelOption(id - kOptionFirstChannel, value);
  }
}

int32_t PceSaveState() {
  int32_t failed = StateWriteTag("PC-Engine state file");
  failed |= StateWrite32(PceVdc.LineCounter);
  if (failed != 0) return -1;
  if (PceCpuSaveState() != 0 || PceMemorySaveState() != 0 || PceVideoSaveState() != 0 ||
      PsgSaveState() != 0 || StateWriteTag("PC-Engine Pad") != 0) {
    return -1;
  }
  return 0;
}

int32_t PceLoadState() {
  if (StateReadTag("PC-Engine state file") != 0) return -1;
  PceVdc.LineCounter = static_cast<uint16_t>(StateRead32());
  if (PceCpuLoadState() != 0 || PceMemoryLoadState() != 0) return -1;
  // The video chunk sets the real size; until it has, the frame is the load-time size.
  PceVdc.frameWidth = 256;
  PceVdc.frameHeight = 240;
  if (PceVideoLoadState() != 0 || PsgLoadState() != 0) return -1;
  return StateReadTag("PC-Engine Pad");
}

int32_t PceStartSoundLog() { return PsgSaveState(); }
