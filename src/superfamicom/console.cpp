// The SUPER FAMICOM as the driver sees it: load, reset, unload, the state file, and its row of
// the console table. A state file restores only the processor's registers; the other chunks are
// their tags alone.
#include "superfamicom/console.h"

#include <cstdio>

#include "driver/consoles.h"
#include "driver/state.h"
#include "superfamicom/cpu.h"
#include "superfamicom/machine.h"
#include "superfamicom/pad.h"
#include "superfamicom/render.h"
#include "superfamicom/sound.h"

namespace {

constexpr const char* kSfcStateTag = "SUPER FAMICOM State File";

// The chunks in file order.
void Serialize(SfcMachine& m, StateIo& io) {
  io.Tag(kSfcStateTag);
  SfcCpuSerialize(m.cpu, io);
  SfcMemorySerialize(io);
  SfcPpuSerialize(io);
  SfcSoundSerialize(m, io);
  SfcPadSerialize(io);
}

}  // namespace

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

int32_t SfcLoadState(SfcMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kLoad, m, Serialize);
}

int32_t SfcSaveState(SfcMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kSave, m, Serialize);
}

bool SfcFullPicture(SfcMachine& m, EmuFullFrame* frame) {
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
    .create = ConsoleCreate<SfcMachine>,
    .destroy = ConsoleDestroy<SfcMachine>,
    .load = ConsoleCall<SfcLoad>,
    .run = ConsoleCall<SfcCpuRun>,
    .reset = ConsoleCall<SfcReset>,
    .unload = ConsoleCall<SfcUnload>,
    .loadState = ConsoleCall<SfcLoadState>,
    .saveState = ConsoleCall<SfcSaveState>,
    .startSoundLog = ConsoleCall<SfcSoundSaveChunk>,
    .soundCode = "SF",
    .render = ConsoleCall<SfcRender>,
    .updatePad = ConsoleCall<SfcUpdatePad>,
    .setOption = ConsoleCall<SfcSetOption>,
    .firstOption = 38,
    .lastOption = 47,
    .sound = {},  // no playback: the player knows a console by its sound set-up
    .fullPicture = ConsoleCall<SfcFullPicture>,
};
