// The SUPER FAMICOM as the driver sees it: load, reset, unload, the state file, and its row of
// the console table. A state file restores only the processor's registers; the other chunks are
// their tags alone.
#include "superfamicom/console.h"

#include <new>

#include "driver/consoles.h"
#include "driver/state.h"
#include "superfamicom/cpu.h"
#include "superfamicom/machine.h"

namespace {

constexpr const char* kSfcStateTag = "SUPER FAMICOM State File";

// The chunks in file order.
void Serialize(SfcMachine& m, StateIo& io) {
  io.Tag(kSfcStateTag);
  SfcCpuSerialize(m.cpu, io);
  SfcMemorySerialize(io);
  SfcPpuSerialize(io);
  SfcSoundSerialize(io);
  SfcPadSerialize(io);
}

// Transitional, until the driver hands the machine in: the machine of the current run, made
// fresh by each load and kept after the unload (only its memories are released), so that what
// the tool and the tests read after a run stays readable until the next load.
SfcMachine* loaded = nullptr;

// What the previous load left allocated is released with its machine, unloaded or not.
int32_t RowLoad(const char* path) {
  if (loaded != nullptr) SfcUnload(*loaded);
  delete loaded;
  loaded = new (std::nothrow) SfcMachine();
  if (loaded == nullptr) return -1;
  return SfcLoad(*loaded, path);
}
void RowRun() { SfcCpuRun(*loaded); }
void RowReset() { SfcReset(*loaded); }
void RowUnload() {
  if (loaded != nullptr) SfcUnload(*loaded);
}
int32_t RowLoadState() { return SfcLoadState(*loaded); }
int32_t RowSaveState() { return SfcSaveState(*loaded); }
int32_t RowRender(SurfaceDesc* surface) { return SfcRender(*loaded, surface); }
void RowUpdatePad(PadState* pads) { SfcUpdatePad(*loaded, pads); }
bool RowFullPicture(EmuFullFrame* frame) {
  return loaded != nullptr && SfcFullPicture(*loaded, frame);
}

}  // namespace

SfcMachine* SfcLoadedMachine() { return loaded; }

// Releases every memory; nothing is written back, the battery RAM included.
void SfcUnload(SfcMachine& m) {
  SfcPpuFree(m);
  SfcFreeMemories(m);
}

int32_t SfcLoad(SfcMachine& m, const char* path) {
  if (SfcCartLoad(m, path) != 0 || SfcPpuAlloc(m) != 0) {
    SfcUnload(m);
    return -1;
  }
  SfcCpuReset(m);
  return 0;
}

void SfcReset(SfcMachine& m) {
  SfcPpuReset(m);
  SfcSoundPortReset(m);
  SfcCpuReset(m);
}

int32_t SfcLoadState(SfcMachine& m) { return StatePass(StateIo::Direction::kLoad, m, Serialize); }

int32_t SfcSaveState(SfcMachine& m) { return StatePass(StateIo::Direction::kSave, m, Serialize); }

bool SfcFullPicture(const SfcMachine& m, EmuFullFrame* frame) {
  if (!m.fullRenderer.drawn) return false;
  frame->width = kSfcFullWidth;
  frame->height = m.fullRenderer.height;
  const uint8_t* rgb = &m.fullRenderer.frame[0][0][0];
  frame->rgb.assign(rgb, rgb + static_cast<std::size_t>(frame->width) *
                                   static_cast<std::size_t>(frame->height) * 3);
  return true;
}

// The sound log of this console holds its header and the empty sound chunk: the sound
// processor is not emulated, so no register write is ever recorded.
const ConsoleOps SfcConsoleOps = {
    .load = RowLoad,
    .run = RowRun,
    .reset = RowReset,
    .unload = RowUnload,
    .loadState = RowLoadState,
    .saveState = RowSaveState,
    .startSoundLog = SfcSoundSaveChunk,
    .soundCode = "SF",
    .render = RowRender,
    .updatePad = RowUpdatePad,
    .setOption = SfcSetOption,
    .firstOption = 38,
    .lastOption = 47,
    .sound = {},  // no playback: the player knows a console by its sound set-up
    .fullPicture = RowFullPicture,
};
