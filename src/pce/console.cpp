// The PC-Engine as the driver sees it: its row of the console table, load and unload, options,
// and the state file:
//   "PC-Engine state file", the line counter (32 bits), then the chunks "PC-Engine CPU",
//   "PC-Engine Memory", "PC-Engine Video", "PC-Engine Sound" and the empty "PC-Engine Pad".
#include "pce/console.h"

#include "driver/consoles.h"
#include "driver/state.h"
#include "pce/bus.h"
#include "pce/cpu.h"
#include "pce/pad.h"
#include "pce/render.h"
#include "pce/sound.h"
#include "pce/timer.h"
#include "pce/vce.h"
#include "pce/video.h"

PceOptionsState PceOptions;

namespace {

constexpr int32_t kOptionClock = 4;
constexpr int32_t kOptionFirstChannel = 6;
constexpr int32_t kOptionLastChannel = 11;

// The whole state file, in file order.
void SerializeMachine(StateIo& io) {
  io.Tag("PC-Engine state file");
  io.U32(PceVdc.LineCounter);
  PceCpuSerialize(io);
  PceMemorySerialize(io);
  PceVdcSerialize(io);
  PcePsgSerialize(io);
  PcePadSerialize(io);
}

}  // namespace

void PceClearMachine() {
  PceUnload();
  PceCpu = {};
  PceMemory = {};
  PceVdc = {};
  PceVce = {};
  PceRenderer = {};
  PcePsg = {};
  PceTimer = {};
  PcePad = {};
}

int32_t PceLoad(const char* path) {
  PceClearMachine();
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
    PceOptions.channelOption[id - kOptionFirstChannel] = value;
  }
}

int32_t PceSaveState() { return StatePass(StateIo::Direction::kSave, SerializeMachine); }

int32_t PceLoadState() { return StatePass(StateIo::Direction::kLoad, SerializeMachine); }

int32_t PceStartSoundLog() { return StatePass(StateIo::Direction::kSave, PcePsgSerialize); }

const ConsoleOps PceConsoleOps = {
    .load = PceLoad,
    .run = PceRun,
    .reset = PceReset,
    .unload = PceUnload,
    .loadState = PceLoadState,
    .saveState = PceSaveState,
    .startSoundLog = PceStartSoundLog,
    .soundCode = "PC",
    .render = PceRender,
    .updatePad = PceUpdatePad,
    .setOption = PceSetOption,
    .firstOption = kOptionClock,
    .lastOption = kOptionLastChannel,
    .sound = {.init = PsgInit,
              .loadState = PcePsgLoadState,
              .write = PsgWrite,
              .endOfRecords = nullptr,
              .afterFrame = nullptr},
};
