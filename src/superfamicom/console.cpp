// The SUPER FAMICOM as the driver sees it: load, reset, unload, the state file, and its row of
// the console table. A state file restores only the processor's registers; the other chunks are
// their tags alone.
#include "superfamicom/console.h"

#include "driver/consoles.h"
#include "driver/state.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/cpu.h"
#include "superfamicom/dma.h"
#include "superfamicom/full_ppu.h"
#include "superfamicom/full_render.h"
#include "superfamicom/hdma.h"
#include "superfamicom/pad.h"
#include "superfamicom/render.h"
#include "superfamicom/sound.h"
#include "superfamicom/timing.h"
#include "superfamicom/video.h"

namespace {

constexpr const char* kSfcStateTag = "SUPER FAMICOM State File";

// The chunks in file order.
void SerializeMachine(StateIo& io) {
  io.Tag(kSfcStateTag);
  SfcCpuSerialize(io);
  SfcMemorySerialize(io);
  SfcPpuSerialize(io);
  SfcSoundSerialize(io);
  SfcPadSerialize(io);
}

}  // namespace

// Releases every memory; nothing is written back, the battery RAM included.
void SfcUnload() {
  SfcPpuFree();
  SfcFreeMemories();
}

void SfcClearMachine() {
  SfcUnload();
  SfcMemory = {};
  SfcCpu = {};
  SfcPpu = {};
  SfcFullPpu = {};
  SfcFullRenderer = {};
  SfcDma = {};
  SfcHdma = {};
  SfcTiming = {};
  SfcRenderer = {};
  SfcSound = {};
  SfcPad = {};
}

int32_t SfcLoad(const char* path) {
  SfcClearMachine();
  if (SfcCartLoad(path) != 0 || SfcPpuAlloc() != 0) {
    SfcUnload();
    return -1;
  }
  SfcCpuReset();
  return 0;
}

// Work RAM, battery RAM, the I/O bytes, the colour memory and the pads are kept.
void SfcReset() {
  SfcPpuReset();
  SfcSoundPortReset();
  SfcCpuReset();
}

int32_t SfcLoadState() { return StatePass(StateIo::Direction::kLoad, SerializeMachine); }

int32_t SfcSaveState() { return StatePass(StateIo::Direction::kSave, SerializeMachine); }

// The full picture's frame, when this run drew the frame the plug-in shows.
bool SfcFullPicture(EmuFullFrame* frame) {
  if (!SfcFullRenderer.drawn) return false;
  frame->width = kSfcFullWidth;
  frame->height = SfcFullRenderer.height;
  const uint8_t* rgb = &SfcFullRenderer.frame[0][0][0];
  frame->rgb.assign(rgb, rgb + static_cast<std::size_t>(frame->width) *
                                   static_cast<std::size_t>(frame->height) * 3);
  return true;
}

// The sound log of this console holds its header and the empty sound chunk: the sound
// processor is not emulated, so no register write is ever recorded.
const ConsoleOps SfcConsoleOps = {
    .load = SfcLoad,
    .run = SfcCpuRun,
    .reset = SfcReset,
    .unload = SfcUnload,
    .loadState = SfcLoadState,
    .saveState = SfcSaveState,
    .startSoundLog = SfcSoundSaveChunk,
    .soundCode = "SF",
    .render = SfcRender,
    .updatePad = SfcUpdatePad,
    .setOption = SfcSetOption,
    .firstOption = 38,
    .lastOption = 47,
    .sound = {},  // no playback: the player knows a console by its sound set-up
    .fullPicture = SfcFullPicture,
};
