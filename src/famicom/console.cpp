// The FAMICOM row of the driver's console table, and the console-level operations that call
// the devices in a fixed order: load, reset, unload, options and the state file.
#include "famicom/console.h"

#include <new>

#include "driver/consoles.h"
#include "driver/state.h"
#include "famicom/bus.h"
#include "famicom/cartridge.h"
#include "famicom/cpu.h"
#include "famicom/machine.h"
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

// The top-level chunk: the line counter, then each device's chunk in file order.
void Serialize(FcMachine& m, StateIo& io) {
  io.Tag(kStateTag);
  io.U32(m.ppu.line);
  // The line counter runs -1..260 (-2 just before it wraps); anything else is not a state
  // this console wrote.
  if (io.Loading() && (m.ppu.line < -2 || m.ppu.line > 260)) io.Refuse();
  FcCpuSerialize(m.cpu, io);
  FcMemorySerialize(m, io);
  FcPpuSerialize(m.ppu, io);
  FcSoundSerialize(m.sound, io);
  FcPadSerialize(m.pad, io);
}

}  // namespace

int32_t FcLoad(FcMachine& m, const char* path) {
  if (FcLoadCartridge(m, path) != 0 || FcPpuInit(m) != 0 || FcSoundInit(m.sound) != 0) {
    FcUnload(m);
    return -1;
  }
  FcPadInit(m.pad);
  FcCpuReset(m);
  return 0;
}

void FcReset(FcMachine& m) {
  FcBusBuildMap(m.memory);
  FcMapperInit(m);
  FcPpuReset(m.ppu);
  FcSoundInit(m.sound);
  FcPadReset(m.pad);
  FcCpuReset(m);
  m.ppu.line = -1;
}

void FcUnload(FcMachine& m) {
  FcPpuFree(m);
  FcFreeCartridge(m.memory);
}

void FcSetOption(int32_t id, uint32_t value) {
  if (id == kOptionFrameIrq)
    FcOptions.FrameIrq = value;
  else if (id >= kOptionSoundFirst && id <= kOptionSoundLast)
    FcSoundSetOption(id, value);
}

int32_t FcLoadState(FcMachine& m) { return StatePass(StateIo::Direction::kLoad, m, Serialize); }

int32_t FcSaveState(FcMachine& m) { return StatePass(StateIo::Direction::kSave, m, Serialize); }

namespace {

// Transitional, until the driver hands the machine in: the machine the row's operations work
// on. A load (or a sound-log start) replaces it with a fresh one, so that a picture depends on
// its cartridge alone; an unload releases its blocks but keeps it readable until then.
FcMachine* RowMachine = nullptr;

// The previous machine's blocks are released first; false when no machine could be made.
bool MakeFreshMachine() {
  if (RowMachine != nullptr) FcUnload(*RowMachine);
  delete RowMachine;
  RowMachine = new (std::nothrow) FcMachine();
  return RowMachine != nullptr;
}

int32_t Load(const char* path) { return MakeFreshMachine() ? FcLoad(*RowMachine, path) : -1; }
void Run() { FcCpuRun(*RowMachine); }
void Reset() { FcReset(*RowMachine); }
void Unload() {
  if (RowMachine != nullptr) FcUnload(*RowMachine);
}
int32_t LoadState() { return FcLoadState(*RowMachine); }
int32_t SaveState() { return FcSaveState(*RowMachine); }
int32_t StartSoundLog() { return FcSoundSaveState(RowMachine->sound); }
int32_t Render(SurfaceDesc* surface) { return FcRender(*RowMachine, surface); }
void UpdatePad(PadState* pads) { FcUpdatePad(RowMachine->pad, pads); }
// The sound-log player starts without a load.
int32_t SoundInit() { return MakeFreshMachine() ? FcSoundInit(RowMachine->sound) : -1; }
int32_t SoundLoadState() { return FcSoundLoadState(RowMachine->sound); }
void SoundWrite(uint16_t address, uint8_t value) {
  FcSoundWrite(RowMachine->sound, address, value);
}
// The sound-log player resets the sound unit again after the last record.
void SoundRestart() { FcSoundInit(RowMachine->sound); }
void SoundFrame() { FcSoundFrame(RowMachine->sound); }

}  // namespace

FcMachine* FcRowMachine() { return RowMachine; }

const ConsoleOps FcConsoleOps = {
    .load = Load,
    .run = Run,
    .reset = Reset,
    .unload = Unload,
    .loadState = LoadState,
    .saveState = SaveState,
    .startSoundLog = StartSoundLog,
    .soundCode = "FC",
    .render = Render,
    .updatePad = UpdatePad,
    .setOption = FcSetOption,
    .firstOption = kOptionFrameIrq,
    .lastOption = kOptionSoundLast,
    .sound = {.init = SoundInit,
              .loadState = SoundLoadState,
              .write = SoundWrite,
              .endOfRecords = SoundRestart,
              .afterFrame = SoundFrame},
};
