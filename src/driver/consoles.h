// The operation set every console supplies, and the table the driver selects it from. Each
// console defines its row in its own folder; an operation it lacks is null and the driver
// applies the documented default (see the frame hook and the request handlers).
//
// Operations take the run's machine as the driver's part of it (EmuMachine); a console writes
// its row over functions that take its own machine, through ConsoleCall, which does the one
// downcast: `.run = ConsoleCall<PceRun>`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <new>

#include "driver/emu.h"
#include "driver/session.h"
#include "driver/surface.h"

// What the sound-log player needs from a console whose sound chip can be recorded. The player
// builds the console's machine (create) and drives its sound through these alone.
struct ConsoleSoundOps {
  int32_t (*init)(EmuMachine& machine) = nullptr;  // sound set-up before the state is read
  int32_t (*loadState)(EmuMachine& machine, std::FILE* stream) = nullptr;  // the sound chunk
  void (*write)(EmuMachine& machine, uint16_t address, uint8_t value) = nullptr;
  void (*endOfRecords)(EmuMachine& machine) = nullptr;  // after the last record; may be null
  void (*afterFrame)(EmuMachine& machine) = nullptr;    // after each frame; may be null
};

// Rows are written with designated initialisers; what a row leaves out is null (or, for the
// option range, empty).
struct ConsoleOps {
  // A machine in the state of a fresh process, belonging to `session`; null when out of memory.
  EmuMachine* (*create)(EmuSession& session) = nullptr;
  void (*destroy)(EmuMachine* machine) = nullptr;
  int32_t (*load)(EmuMachine& machine, const char* path) = nullptr;
  void (*run)(EmuMachine& machine) = nullptr;
  void (*reset)(EmuMachine& machine) = nullptr;
  void (*unload)(EmuMachine& machine) = nullptr;
  int32_t (*loadState)(EmuMachine& machine, std::FILE* stream) = nullptr;
  int32_t (*saveState)(EmuMachine& machine, std::FILE* stream) = nullptr;
  // Writes the sound-state chunk of a new sound log.
  int32_t (*startSoundLog)(EmuMachine& machine, std::FILE* stream) = nullptr;
  const char* soundCode = nullptr;  // two characters in a sound log's header; null: none
  int32_t (*render)(EmuMachine& machine, SurfaceDesc* surface) = nullptr;
  void (*updatePad)(EmuMachine& machine, PadState* pads) = nullptr;
  // Applies one of the host's options to a new machine, before its load.
  void (*setOption)(EmuMachine& machine, int32_t id, uint32_t value) = nullptr;
  int32_t firstOption = 0, lastOption = -1;  // option ids routed to setOption
  ConsoleSoundOps sound = {};
  // Copies the whole screen of a full-picture run; false when none was drawn.
  bool (*fullPicture)(EmuMachine& machine, EmuFullFrame* frame) = nullptr;
};

// A console function over its own machine as a row entry over EmuMachine.
template <auto Function>
struct ConsoleCallOf;

template <class Machine, class Result, class... Args, Result (*Function)(Machine&, Args...)>
struct ConsoleCallOf<Function> {
  static Result Call(EmuMachine& machine, Args... args) {
    return Function(static_cast<Machine&>(machine), args...);
  }
};

template <auto Function>
constexpr auto ConsoleCall = &ConsoleCallOf<Function>::Call;

// The create and destroy entries of a console whose machine is `Machine`.
template <class Machine>
EmuMachine* ConsoleCreate(EmuSession& session) {
  auto* machine = new (std::nothrow) Machine();
  if (machine != nullptr) machine->session = &session;
  return machine;
}

template <class Machine>
void ConsoleDestroy(EmuMachine* machine) {
  delete static_cast<Machine*>(machine);
}

extern const ConsoleOps PceConsoleOps;
extern const ConsoleOps FcConsoleOps;
extern const ConsoleOps GbConsoleOps;
extern const ConsoleOps SfcConsoleOps;
extern const ConsoleOps SoundLogConsoleOps;

// The row of console kind 1..5, or null.
const ConsoleOps* EmuConsoleOps(int32_t kind);
// Puts another row in place of a console's (a test double); returns the row it replaced.
const ConsoleOps* EmuReplaceConsole(int32_t kind, const ConsoleOps* ops);
