// The PC-Engine as the driver sees it: its row of the console table, load and unload, options,
// and the state file:
//   "PC-Engine state file", the line counter (32 bits), then the chunks "PC-Engine CPU",
//   "PC-Engine Memory", "PC-Engine Video", "PC-Engine Sound" and the empty "PC-Engine Pad".
#include "pce/console.h"

#include <cstdio>

#include "driver/consoles.h"
#include "driver/state.h"
#include "pce/bus.h"
#include "pce/cpu.h"
#include "pce/machine.h"
#include "pce/pad.h"
#include "pce/render.h"
#include "pce/sound.h"
#include "pce/timer.h"
#include "pce/vce.h"
#include "pce/video.h"

namespace {

constexpr int32_t kOptionClock = 4;
constexpr int32_t kOptionFirstChannel = 6;
constexpr int32_t kOptionLastChannel = 11;

// The whole state file, in file order.
void Serialize(PceMachine& m, StateIo& io) {
  io.Tag("PC-Engine state file");
  io.U32(m.vdc.LineCounter);
  PceCpuSerialize(m, io);
  PceMemorySerialize(m, io);
  PceVdcSerialize(m, io);
  PcePsgSerialize(m, io);
  PcePadSerialize(io);
}

}  // namespace

int32_t PceLoad(PceMachine& m, const char* path) {
  if (PceMemoryLoad(m, path) != 0 || PceVideoInit(m) != 0 || PsgInit(m) != 0) {
    PceUnload(m);
    return -1;
  }
  PceReset(m);
  return 0;
}

void PceUnload(PceMachine& m) {
  PceVideoRelease(m);
  PceMemoryRelease(m);
}

void PceSetOption(PceMachine& m, int32_t id, uint32_t value) {
  if (id == kOptionClock) PceCpuSetSliceClock(m, value);
  if (id >= kOptionFirstChannel && id <= kOptionLastChannel) {
    m.options.channelOption[id - kOptionFirstChannel] = value;
  }
}

int32_t PceSaveState(PceMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kSave, m, Serialize);
}

int32_t PceLoadState(PceMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kLoad, m, Serialize);
}

int32_t PceStartSoundLog(PceMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kSave, m, PcePsgSerialize);
}

const ConsoleOps PceConsoleOps = {
    .create = ConsoleCreate<PceMachine>,
    .destroy = ConsoleDestroy<PceMachine>,
    .load = ConsoleCall<PceLoad>,
    .run = ConsoleCall<PceRun>,
    .reset = ConsoleCall<PceReset>,
    .unload = ConsoleCall<PceUnload>,
    .loadState = ConsoleCall<PceLoadState>,
    .saveState = ConsoleCall<PceSaveState>,
    .startSoundLog = ConsoleCall<PceStartSoundLog>,
    .soundCode = "PC",
    .render = ConsoleCall<PceRender>,
    .updatePad = ConsoleCall<PceUpdatePad>,
    .setOption = ConsoleCall<PceSetOption>,
    .firstOption = kOptionClock,
    .lastOption = kOptionLastChannel,
    .sound = {.init = ConsoleCall<PsgInit>,
              .loadState = ConsoleCall<PcePsgLoadState>,
              .write = ConsoleCall<PsgWrite>,
              .endOfRecords = nullptr,
              .afterFrame = nullptr},
};
