// The FAMICOM row of the driver's console table.
#include "driver/consoles.h"
#include "famicom/cpu.h"
#include "famicom/memory.h"
#include "famicom/pad.h"
#include "famicom/render.h"
#include "famicom/sound.h"

namespace {

// The sound-log player resets the sound unit again after the last record.
void FcSoundRestart() { FcSoundInit(); }

}  // namespace

const ConsoleOps FcConsoleOps = {
    FcLoad,
    FcCpuRun,
    FcReset,
    FcUnload,
    FcLoadState,
    FcSaveState,
    FcSoundSaveState,
    "FC",
    FcRender,
    FcUpdatePad,
    FcSetOption,
    14,
    21,
    {FcSoundInit, FcSoundLoadState, FcSoundWrite, FcSoundRestart, FcSoundFrame},
};
