// The FAMICOM as one object: every device's state, so that a run owns its console and N runs on
// N threads share nothing writable. A fresh machine is a fresh console (every member has its
// default value); the memories a cartridge load allocates are released by FcUnload.
#pragma once

#include "famicom/bus.h"
#include "famicom/cpu.h"
#include "famicom/mappers.h"
#include "famicom/pad.h"
#include "famicom/render.h"
#include "famicom/sound.h"
#include "famicom/video.h"

struct FcMachine {
  FcCpuState cpu;
  // The processor's call-outs; a unit test may point them at recorders.
  FcCpuBus bus = kFcConsoleBus;
  FcMemoryState memory;
  FcMapperState mapper;
  FcPpuState ppu;
  FcRenderState renderer;
  FcSoundState sound;
  FcPadState pad;
};
