// The PC-Engine as the driver sees it: its row of the console table, load and unload, options,
// and the state file:
//   "PC-Engine state file", the line counter (32 bits), then the chunks "PC-Engine CPU",
//   "PC-Engine Memory", "PC-Engine Video", "PC-Engine Sound" and the empty "PC-Engine Pad".
#include "pce/console.h"

#include <new>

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

PceOptionsState PceOptions;

namespace {

constexpr int32_t kOptionClock = 4;
constexpr int32_t kOptionFirstChannel = 6;
constexpr int32_t kOptionLastChannel = 11;

// Transitional, until the driver hands the machine in: the machine the row's operations work
// on. A load replaces it; an unload releases its memories but keeps it, so that tests, the tool
// and the full picture can still read it after a run.
PceMachine* loaded = nullptr;

// Releases the previous machine and makes a fresh one; null when memory runs out.
PceMachine* FreshMachine() {
  if (loaded != nullptr) PceUnload(*loaded);
  delete loaded;
  loaded = new (std::nothrow) PceMachine();
  return loaded;
}

int32_t Load(const char* path) {
  PceMachine* m = FreshMachine();
  return m != nullptr ? PceLoad(*m, path) : -1;
}
void Run() { PceRun(*loaded); }
void Reset() { PceReset(*loaded); }
void Unload() {
  if (loaded != nullptr) PceUnload(*loaded);
}
int32_t LoadState() { return PceLoadState(*loaded); }
int32_t SaveState() { return PceSaveState(*loaded); }
int32_t StartSoundLog() { return PceStartSoundLog(*loaded); }
int32_t Render(SurfaceDesc* surface) { return loaded != nullptr ? PceRender(*loaded, surface) : 0; }
void UpdatePad(PadState* pads) {
  if (loaded != nullptr) PceUpdatePad(*loaded, pads);
}
// Sound-log playback makes no load: its machine starts here.
int32_t SoundInit() {
  PceMachine* m = FreshMachine();
  return m != nullptr ? PsgInit(*m) : -1;
}
int32_t SoundLoadState() { return PcePsgLoadState(*loaded); }
void SoundWrite(uint16_t address, uint8_t value) { PsgWrite(*loaded, address, value); }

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

PceMachine* PceLoadedMachine() { return loaded; }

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

void PceSetOption(int32_t id, uint32_t value) {
  if (id == kOptionClock) PceCpuSetSliceClock(value);
  if (id >= kOptionFirstChannel && id <= kOptionLastChannel) {
    PceOptions.channelOption[id - kOptionFirstChannel] = value;
  }
}

int32_t PceSaveState(PceMachine& m) { return StatePass(StateIo::Direction::kSave, m, Serialize); }

int32_t PceLoadState(PceMachine& m) { return StatePass(StateIo::Direction::kLoad, m, Serialize); }

int32_t PceStartSoundLog(PceMachine& m) {
  return StatePass(StateIo::Direction::kSave, m, PcePsgSerialize);
}

const ConsoleOps PceConsoleOps = {
    .load = Load,
    .run = Run,
    .reset = Reset,
    .unload = Unload,
    .loadState = LoadState,
    .saveState = SaveState,
    .startSoundLog = StartSoundLog,
    .soundCode = "PC",
    .render = Render,
    .updatePad = UpdatePad,
    .setOption = PceSetOption,
    .firstOption = kOptionClock,
    .lastOption = kOptionLastChannel,
    .sound = {.init = SoundInit,
              .loadState = SoundLoadState,
              .write = SoundWrite,
              .endOfRecords = nullptr,
              .afterFrame = nullptr},
};
