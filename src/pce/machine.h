// One PC-Engine: every device's state, side by side. Construction is the reset: a machine made
// afresh holds what a fresh process held, so a picture depends on its cartridge and settings
// alone, and machines on different threads share nothing writable.
#pragma once

#include "driver/session.h"
#include "pce/bus.h"
#include "pce/cpu_state.h"
#include "pce/pad.h"
#include "pce/render.h"
#include "pce/sound.h"
#include "pce/timer.h"
#include "pce/vce.h"
#include "pce/video.h"

// Settings the host gives through the option ids, applied when the machine is built.
struct PceOptionsState {
  int32_t SliceCycles = kPceDefaultSliceCycles;               // option 4: cycles per slice
  uint32_t channelOption[kPsgChannels] = {1, 1, 1, 1, 1, 1};  // options 6..11; nothing reads them
};

struct PceMachine : EmuMachine {
  PceCpuState cpu;  // first: the handlers reach it most, at the smallest offsets
  PceMemoryState memory;
  PceVdcState vdc;
  PceVceState vce;
  PceRenderState renderer;
  PcePsgState sound;
  PceTimerState timer;
  PcePadState pad;
  PceOptionsState options;
};
