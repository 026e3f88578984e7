// The FAMICOM row of the driver's console table, and the console-level operations that call
// the devices in a fixed order: load, reset, unload, options and the state file.
#include "famicom/console.h"

#include "driver/consoles.h"
#include "driver/state.h"
#include "famicom/bus.h"
#include "famicom/cartridge.h"
#include "famicom/cpu.h"
#include "famicom/mappers.h"
#include "famicom/pad.h"
#include "famicom/render.h"
#include "famicom/sound.h"
#include "famicom/video.h"

FcOptionsState FcOptions;

namespace {

constexpr int32_t kOptionFrameIrq = 14;
constexpr int32_t kOptionSoundFirst = 16;
constexpr int32_t kOptionSoundLast = 21;

constexpr char kStateTag[] = "FAMICOM State File";

// The sound-log player resets the sound unit again after the last record.
void FcSoundRestart() { FcSoundInit(); }

}  // namespace

void FcClearMachine() {
  FcUnload();
  FcCpu = {};
  FcMemory = {};
  FcMapper = {};
  FcPpu = {};
  FcRenderer = {};
  FcSound = {};
  FcPad = {};
}

int32_t FcLoad(const char* path) {
  FcClearMachine();
  if (FcLoadCartridge(path) != 0 || FcPpuInit() != 0 || FcSoundInit() != 0) {
    FcUnload();
    return -1;
  }
  FcPadInit();
  FcCpuReset();
  return 0;
}

void FcReset() {
  FcBusBuildMap();
  FcMapperInit();
  FcPpuReset();
  FcSoundInit();
  FcPadReset();
  FcCpuReset();
  FcPpu.FcLine = -1;
}

void FcUnload() {
  FcPpuFree();
  FcFreeCartridge();
}

void FcSetOption(int32_t id, uint32_t value) {
  if (id == kOptionFrameIrq)
    FcOptions.FrameIrq = value;
  else if (id >= kOptionSoundFirst && id <= kOptionSoundLast)
    FcSoundSetOption(id, value);
}

namespace {

// The top-level chunk: the line counter, then each device's chunk in file order.
void SerializeMachine(StateIo& io) {
  io.Tag(kStateTag);
  io.U32(FcPpu.FcLine);
  // The line counter runs -1..260 (-2 just before it wraps); anything else is not a state
  // this console wrote.
  if (io.Loading() && (FcPpu.FcLine < -2 || FcPpu.FcLine > 260)) io.Refuse();
  FcCpuSerialize(io);
  FcMemorySerialize(io);
  FcPpuSerialize(io);
  FcSoundSerialize(io);
  FcPadSerialize(io);
}

}  // namespace

int32_t FcLoadState() { return StatePass(StateIo::Direction::kLoad, SerializeMachine); }

int32_t FcSaveState() { return StatePass(StateIo::Direction::kSave, SerializeMachine); }

const ConsoleOps FcConsoleOps = {
    .load = FcLoad,
    .run = FcCpuRun,
    .reset = FcReset,
    .unload = FcUnload,
    .loadState = FcLoadState,
    .saveState = FcSaveState,
    .startSoundLog = FcSoundSaveState,
    .soundCode = "FC",
    .render = FcRender,
    .updatePad = FcUpdatePad,
    .setOption = FcSetOption,
    .firstOption = kOptionFrameIrq,
    .lastOption = kOptionSoundLast,
    .sound = {.init = FcSoundInit,
              .loadState = FcSoundLoadState,
              .write = FcSoundWrite,
              .endOfRecords = FcSoundRestart,
              .afterFrame = FcSoundFrame},
};
