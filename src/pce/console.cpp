// The PC-Engine row of the driver's console table.
#include "driver/consoles.h"
#include "pce/cpu.h"
#include "pce/machine.h"
#include "pce/pad.h"
#include "pce/psg.h"
#include "pce/render.h"

const ConsoleOps PceConsoleOps = {
    PceLoad,
    PceRun,
    PceReset,
    PceUnload,
    PceLoadState,
    PceSaveState,
    PceStartSoundLog,
    "PC",
    PceRender,
    PceUpdatePad,
    PceSetOption,
    4,
    11,
    {PsgInit, PsgLoadState, PsgWrite, nullptr, nullptr},
};
