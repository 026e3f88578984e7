// The emulation driver: console detection, the load / run / unload cycle with its requests,
// the numbered options, and the sibling file names. The driver reaches a console only through
// its `ConsoleOps` row (src/driver/consoles.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "driver/frame.h"
#include "driver/run.h"
#include "driver/surface.h"

enum ConsoleKind : int32_t {
  kConsoleNone = 0,
  kConsolePce = 1,
  kConsoleFamicom = 2,
  kConsoleGameboy = 3,
  kConsoleSuperFamicom = 4,
  kConsoleSoundLog = 5,
};

enum EmuRequestCode : int32_t {
  kRequestNone = 0,
  kRequestReload = 1,
  kRequestLoadState = 2,
  kRequestSaveState = 3,
  kRequestRecordSound = 4,
  kRequestRecordEnd = 5,
  kRequestReset = 6,
  kRequestQuit = 7,
};

constexpr int kEmuPathSize = 1024;
constexpr int32_t kOptionFrameSkip = 1;

// The whole screen a console drew during a full-picture run: red, green and blue bytes, top line
// first.
struct EmuFullFrame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};
// What a run leaves for its caller: the console that ran, the plug-in's picture (palette
// indices, bottom line first, `width` a multiple of 4; no pixels when the frame buffer could not
// be allocated) and, for EmuPictureModel::kFull, the console's whole screen (empty when it
// draws none).
struct EmuResult {
  int32_t console = kConsoleNone;
  int32_t frames = 0;  // frames completed
  int32_t width = 0;
  int32_t height = 0;
  FramePixels pixels;
  EmuFullFrame screen;
};

// Runs the file the description names, as the description says; 0, or -1 when the file could
// not be loaded (or a request failed).
int32_t EmuRun(const EmuRunPlan& plan, EmuResult& result);

// The frame skip a run uses: the override, else option 1 (0 until it is set).
int32_t EmuFrameSkipOf(const EmuRunPlan& plan);

// The numbered options as set so far, for a run description. Safe to call from any thread, as
// EmuSetOption is.
EmuOptions EmuOptionsNow();

struct EmuSession;

// The request handlers of a run (see EmuRun): each works on the session's loaded console.
int32_t EmuLoad(EmuSession& session);
void EmuUnload(EmuSession& session);
int32_t EmuLoadState(EmuSession& session);
int32_t EmuSaveState(EmuSession& session);
int32_t EmuRecordSound(EmuSession& session);
int32_t EmuRecordEnd(EmuSession& session);

// Records the host's option for the runs described from now on (see EmuOptionsNow).
void EmuSetOption(int32_t id, uint32_t value);

int32_t CheckRom(const char* path);
// The first four bytes of an iNES file, the FAMICOM's cartridge format.
constexpr unsigned char kEmuInesSignature[4] = {'N', 'E', 'S', 0x1A};
// The console a file's first bytes name on their own: an iNES header is a FAMICOM cartridge, the
// sound-log tag a sound log; kConsoleNone for anything else.
int32_t EmuConsoleOfHead(const unsigned char* head, std::size_t size);
// True when the name ends in `ending`, each letter compared in either case; no dot needed.
bool EmuNameEndsWith(const char* name, const char* ending);
// Writes the source name with its extension replaced; returns -1, which bans writing.
int32_t BuildSiblingName(char* destination, const char* source, const char* extension);
