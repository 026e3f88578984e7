// One SUPER FAMICOM: every device's state, so that each machine runs on its own and a fresh one
// is a console straight after power-on. Constructing it is the reset; the memories a cartridge
// needs are allocated by the load (SfcLoad) and released by the unload.
//
// Both picture processors are here: the plug-in's model (ppu, renderer) and the register file
// and line renderer of the full picture (fullPpu, fullRenderer), which only run while the full
// picture is wanted. The whole is large (the full picture's VRAM and frame): allocate it.
#pragma once

#include "driver/session.h"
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

struct SfcMachine : EmuMachine {
  // First: the instruction handlers reach the registers at small offsets from the machine.
  SfcCpuState cpu;
  SfcMemoryState memory;
  SfcPpuState ppu;
  SfcRenderState renderer;
  SfcDmaState dma;
  SfcHdmaState hdma;
  SfcTimingState timing;
  SfcSoundState sound;
  SfcPadState pad;
  SfcFullPpuState fullPpu;
  SfcFullRenderState fullRenderer;
  SfcOptionsState options;
};
