// The FAMICOM as one object: every device's state, so that a run owns its console and N runs on
// N threads share nothing writable. A fresh machine is a fresh console (every member has its
// default value); the memories a cartridge load allocates are released by FcUnload.
#pragma once

#include "driver/session.h"
#include "famicom/bus.h"
#include "famicom/cpu.h"
#include "famicom/full_bus.h"
#include "famicom/full_ppu.h"
#include "famicom/full_sound.h"
#include "famicom/mappers.h"
#include "famicom/pad.h"
#include "famicom/render.h"
#include "famicom/sound.h"
#include "famicom/video.h"

// Host settings (options 14-21), applied when the machine is built.
struct FcOptionsState {
  uint32_t FrameIrq = 0;                       // option 14: an IRQ at line 250 of every frame
  int32_t FcSoundSwitch[5] = {1, 1, 1, 1, 1};  // options 16-20; nothing in the system reads them
};

struct FcMachine : EmuMachine {
  FcCpuState cpu;
  // The processor's call-outs; a unit test may point them at recorders.
  FcCpuBus bus = kFcConsoleBus;
  FcMemoryState memory;
  FcMapperState mapper;
  FcPpuState ppu;
  FcRenderState renderer;
  FcSoundState sound;
  FcPadState pad;
  FcOptionsState options;
  // The full picture's devices (full_*.h); untouched unless `fullPicture` is set at the load.
  FcFullTiming fullTiming;
  FcFullPpuState fullPpu;
  FcFullSoundState fullSound;
};
