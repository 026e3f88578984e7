// One run of a console: what the driver keeps while it lasts, and the driver's part of every
// console's machine. Each picture call builds its own session and machine, so runs on different
// threads share nothing writable.
#pragma once

#include <cstdint>
#include <cstdio>

#include "driver/emu.h"
#include "driver/frame.h"
#include "driver/run.h"

struct ConsoleOps;
struct EmuMachine;

struct EmuSession {
  explicit EmuSession(const EmuRunPlan& runPlan) : plan(runPlan) {}
  ~EmuSession();
  EmuSession(const EmuSession&) = delete;
  EmuSession& operator=(const EmuSession&) = delete;

  const EmuRunPlan& plan;
  // The file as given, and its two siblings; the -1 of BuildSiblingName bans writing them.
  char romPath[kEmuPathSize] = {};
  char stateFileName[kEmuPathSize] = {};
  char soundFileName[kEmuPathSize] = {};
  int32_t stateWriteDisabled = -1;
  int32_t soundWriteDisabled = -1;
  int32_t consoleType = kConsoleNone;  // 1..5 once a file is checked
  const ConsoleOps* console = nullptr;
  EmuMachine* machine = nullptr;  // the loaded console's, owned here
  FrameState frame;
  std::FILE* soundLog = nullptr;  // the sound log being recorded
  EmuFullFrame screen;            // the whole screen, taken before the machine goes
};

// Every console's machine starts with this: the run it belongs to and what its run loop and
// devices read of it. A machine a test builds on its own belongs to no run: its frame hook stops
// the run at the first frame and its sound goes to no log.
struct EmuMachine {
  EmuSession* session = nullptr;
  int32_t running = 0;  // -1 while the run may go on; cleared only by EmuRequestStop
  int32_t request = kRequestNone;  // what the run ended with
  int32_t frameSkip = 0;           // frames each renderer lets pass before it draws
  bool fullPicture = false;        // the console draws its whole screen as well
  bool waitLoopSkipping = true;    // false runs every instruction of a wait loop
};

// Ends the run at the next check of `running`, unless a request is pending already.
void EmuRequestStop(EmuMachine& machine);
