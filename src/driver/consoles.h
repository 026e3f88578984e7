// The operation set every console supplies, and the table the driver selects it from. Each
// console defines its row in its own folder; an operation it lacks is null and the driver
// applies the documented default (see EmuRender, EmuUpdatePad and the request handlers).
#pragma once

#include <cstdint>

#include "driver/emu.h"
#include "driver/surface.h"

// What the sound-log player needs from a console whose sound chip can be recorded.
struct ConsoleSoundOps {
  int32_t (*init)() = nullptr;       // sound set-up before the recorded state is read
  int32_t (*loadState)() = nullptr;  // reads the console's sound chunk from StateStream
  void (*write)(uint16_t address, uint8_t value) = nullptr;
  void (*endOfRecords)() = nullptr;  // after the last record; may be null
  void (*afterFrame)() = nullptr;    // after each frame of playback; may be null
};

// Rows are written with designated initialisers; what a row leaves out is null (or, for the
// option range, empty).
struct ConsoleOps {
  int32_t (*load)(const char* path) = nullptr;
  void (*run)() = nullptr;
  void (*reset)() = nullptr;
  void (*unload)() = nullptr;
  int32_t (*loadState)() = nullptr;
  int32_t (*saveState)() = nullptr;
  int32_t (*startSoundLog)() = nullptr;  // writes the sound-state chunk of a new sound log
  const char* soundCode = nullptr;       // two characters in a sound log's header; null: none
  int32_t (*render)(SurfaceDesc* surface) = nullptr;
  void (*updatePad)(PadState* pads) = nullptr;
  void (*setOption)(int32_t id, uint32_t value) = nullptr;
  int32_t firstOption = 0, lastOption = -1;  // option ids routed to setOption
  ConsoleSoundOps sound = {};
  bool (*fullPicture)(EmuFullFrame* frame) = nullptr;  // see EmuFullPictureOf
};

extern const ConsoleOps PceConsoleOps;
extern const ConsoleOps FcConsoleOps;
extern const ConsoleOps GbConsoleOps;
extern const ConsoleOps SfcConsoleOps;
extern const ConsoleOps SoundLogConsoleOps;

// The row of console kind 1..5, or null.
const ConsoleOps* EmuConsoleOps(int32_t kind);
// Puts another row in place of a console's (a test double); returns the row it replaced.
const ConsoleOps* EmuReplaceConsole(int32_t kind, const ConsoleOps* ops);
