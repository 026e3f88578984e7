// One PC-Engine: every device's state, side by side. Construction is the reset: a machine made
// afresh holds what a fresh process held, so a picture depends on its cartridge and settings
// alone, and machines on different threads share nothing writable.
#pragma once

#include "pce/bus.h"
#include "pce/cpu_state.h"
#include "pce/pad.h"
#include "pce/render.h"
#include "pce/sound.h"
#include "pce/timer.h"
#include "pce/vce.h"
#include "pce/video.h"

struct PceMachine {
  PceCpuState cpu;  // first: the handlers reach it most, at the smallest offsets
  PceMemoryState memory;
  PceVdcState vdc;
  PceVceState vce;
  PceRenderState renderer;
  PcePsgState sound;
  PceTimerState timer;
  PcePadState pad;
};
