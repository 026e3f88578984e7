// The GAMEBOY row of the driver's console table, and the console-level operations that call
// the devices in a fixed order: load, reset, unload, options and the state file.
#include "gameboy/console.h"

#include "driver/consoles.h"
#include "driver/state.h"
#include "gameboy/bus.h"
#include "gameboy/cartridge.h"
#include "gameboy/cpu.h"
#include "gameboy/pad.h"
#include "gameboy/render.h"
#include "gameboy/sound.h"
#include "gameboy/timer.h"
#include "gameboy/video.h"

namespace {

// Unload: the line buffers, then the battery files and every memory of the cartridge. Safe
// after a partial load, and on a machine that holds nothing.
void GbUnload() {
  GbLcdFree();
  GbFreeMemory();
}

constexpr int32_t kOptionModeBits = 24, kOptionSuperFrame = 25;
constexpr int32_t kOptionClockFirst = 26, kOptionClockLast = 29;
constexpr int32_t kOptionSoundLast = 35;

int32_t GbLoad(const char* path) {
  GbClearMachine();
  if (GbLoadCartridge(path) != 0 || GbLcdInit() != 0 || GbSoundInit() != 0 || GbPadInit() != 0) {
    GbUnload();
    return -1;
  }
  GbCpuReset();
  return 0;
}

void GbReset() {
  GbMapReset();
  GbLcdReset();
  GbSoundInit();
  GbPadReset();
  GbCpuReset();
}

void GbSetOption(int32_t id, uint32_t value) {
  if (id == kOptionModeBits) {
    GbOptions.GbModeOptions = (GbOptions.GbModeOptions & ~3) | static_cast<int32_t>(value & 3);
  } else if (id == kOptionSuperFrame) {
    GbOptions.GbModeOptions =
        (GbOptions.GbModeOptions & ~kGbCartSuperFrame) | (value != 0 ? kGbCartSuperFrame : 0);
  } else if (id >= kOptionClockFirst && id <= kOptionClockLast) {
    GbClockSetOption(id, value);
  }
  // Ids 30 to 35 (sound) are accepted and change nothing.
}

// The chunks of a state file, in file order.
void SerializeMachine(StateIo& io) {
  GbBusSerialize(io);
  GbCpuSerialize(io);
  GbMemorySerialize(io);
  GbLcdSerialize(io);
  GbSoundSerialize(io);
  GbPadSerialize(io);
}

int32_t GbSaveState() { return StatePass(StateIo::Direction::kSave, SerializeMachine); }

int32_t GbLoadState() { return StatePass(StateIo::Direction::kLoad, SerializeMachine); }

// A sound log's playback starts from the sound state of a fresh machine, registers included.
int32_t GbSoundLogStart() {
  GbSound = {};
  return GbSoundInit();
}

void GbSoundEndOfRecords() { GbSoundInit(); }

}  // namespace

void GbClearMachine() {
  GbUnload();
  GbCpu = {};
  GbBus = {};
  GbCartridge = {};
  GbLcd = {};
  GbRenderer = {};
  GbSound = {};
  GbTimer = {};
  GbPad = {};
}

const ConsoleOps GbConsoleOps = {
    .load = GbLoad,
    .run = GbRun,
    .reset = GbReset,
    .unload = GbUnload,
    .loadState = GbLoadState,
    .saveState = GbSaveState,
    .startSoundLog = GbSoundSaveChunk,
    .soundCode = "GB",
    .render = GbRender,
    .updatePad = GbUpdatePad,
    .setOption = GbSetOption,
    .firstOption = kOptionModeBits,
    .lastOption = kOptionSoundLast,
    .sound = {.init = GbSoundLogStart,
              .loadState = GbSoundLoadChunk,
              .write = GbSoundWrite,
              .endOfRecords = GbSoundEndOfRecords,
              .afterFrame = GbSoundFrame},
};
