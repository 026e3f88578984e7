// The FAMICOM row of the driver's console table, and the console-level operations that call
// the devices in a fixed order: load, reset, unload, options and the state file.
#include "famicom/console.h"

#include <cstdio>

#include "driver/consoles.h"
#include "driver/state.h"
#include "famicom/bus.h"
#include "famicom/cartridge.h"
#include "famicom/cpu.h"
#include "famicom/full_bus.h"
#include "famicom/full_ppu.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"
#include "famicom/pad.h"
#include "famicom/render.h"
#include "famicom/sound.h"
#include "famicom/video.h"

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
  if (FcLoadCartridge(m, path) != 0 || FcPpuInit(m) != 0 || FcSoundInit(m.sound) != 0 ||
      (m.fullPicture && FcFullLoad(m) != 0)) {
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
  FcFullUnload(m);
  FcPpuFree(m);
  FcFreeCartridge(m.memory);
}

void FcSetOption(FcMachine& m, int32_t id, uint32_t value) {
  if (id == kOptionFrameIrq)
    m.options.FrameIrq = value;
  else if (id >= kOptionSoundFirst && id <= kOptionSoundLast)
    FcSoundSetOption(m, id, value);
}

int32_t FcLoadState(FcMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kLoad, m, Serialize);
}

int32_t FcSaveState(FcMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kSave, m, Serialize);
}

namespace {

// The sound unit on its own: a sound log's start and its player.
int32_t StartSoundLog(FcMachine& m, std::FILE* stream) { return FcSoundSaveState(m.sound, stream); }
int32_t SoundInit(FcMachine& m) { return FcSoundInit(m.sound); }
int32_t SoundLoadState(FcMachine& m, std::FILE* stream) {
  return FcSoundLoadState(m.sound, stream);
}
// The sound-log player resets the sound unit again after the last record.
void SoundRestart(FcMachine& m) { FcSoundInit(m.sound); }
void SoundFrame(FcMachine& m) { FcSoundFrame(m.sound); }
void UpdatePad(FcMachine& m, PadState* pads) { FcUpdatePad(m.pad, pads); }

}  // namespace

const ConsoleOps FcConsoleOps = {
    .create = ConsoleCreate<FcMachine>,
    .destroy = ConsoleDestroy<FcMachine>,
    .load = ConsoleCall<FcLoad>,
    .run = ConsoleCall<FcCpuRun>,
    .reset = ConsoleCall<FcReset>,
    .unload = ConsoleCall<FcUnload>,
    .loadState = ConsoleCall<FcLoadState>,
    .saveState = ConsoleCall<FcSaveState>,
    .startSoundLog = ConsoleCall<StartSoundLog>,
    .soundCode = "FC",
    .render = ConsoleCall<FcRender>,
    .updatePad = ConsoleCall<UpdatePad>,
    .setOption = ConsoleCall<FcSetOption>,
    .firstOption = kOptionFrameIrq,
    .lastOption = kOptionSoundLast,
    .sound = {.init = ConsoleCall<SoundInit>,
              .loadState = ConsoleCall<SoundLoadState>,
              .write = ConsoleCall<FcSoundWrite>,
              .endOfRecords = ConsoleCall<SoundRestart>,
              .afterFrame = ConsoleCall<SoundFrame>},
    .fullPicture = ConsoleCall<FcFullPicture>,
};
