// The load / run / unload cycle, its requests and the numbered options.
#include "driver/emu.h"

#include <cstring>

#include "driver/consoles.h"
#include "driver/log.h"
#include "driver/soundlog.h"
#include "driver/state.h"
#include "driver/wait_loop.h"
#include "platform/files.h"
#include "platform/mutex.h"

char RomPath[kEmuPathSize];
char StateFileName[kEmuPathSize];
char SoundFileName[kEmuPathSize];
int32_t StateWriteDisabled = -1;
int32_t SoundWriteDisabled = -1;
int32_t ConsoleType = kConsoleNone;
int32_t EmuRunning = 0;
int32_t EmuRequest = kRequestNone;
int32_t FrameSkip = 0;
std::FILE* SoundLogStream = nullptr;
int32_t EmuForcedConsole = kConsoleNone;
int32_t EmuFrameSkipOverride = -1;
bool EmuFullPicture = false;

namespace {

const ConsoleOps* LoadedConsole() { return EmuConsoleOps(ConsoleType); }

void CloseSoundLog() {
  if (SoundLogStream != nullptr) std::fclose(SoundLogStream);
  SoundLogStream = nullptr;
}

int32_t UnloadAfterFailure() {
  EmuUnload();
  return -1;
}

}  // namespace

namespace {
// One row per console kind, index = kind. Rows can be swapped for test doubles.
const ConsoleOps* consoleTable[] = {
    nullptr, &PceConsoleOps, &FcConsoleOps, &GbConsoleOps, &SfcConsoleOps, &SoundLogConsoleOps,
};
constexpr int32_t kConsoleRows = static_cast<int32_t>(sizeof consoleTable / sizeof consoleTable[0]);
}  // namespace

const ConsoleOps* EmuConsoleOps(int32_t kind) {
  return kind > 0 && kind < kConsoleRows ? consoleTable[kind] : nullptr;
}

const ConsoleOps* EmuReplaceConsole(int32_t kind, const ConsoleOps* ops) {
  if (kind <= 0 || kind >= kConsoleRows) return nullptr;
  const ConsoleOps* previous = consoleTable[kind];
  consoleTable[kind] = ops;
  return previous;
}

int32_t EmuRun(const char* path) {
  if (path == nullptr || std::strlen(path) >= sizeof RomPath) return -1;
  std::memcpy(RomPath, path, std::strlen(path) + 1);
  if (EmuLoad() != 0) return -1;

  for (;;) {
    EmuRunning = -1;
    EmuRequest = kRequestNone;
    LoadedConsole()->run();
    switch (EmuRequest) {
      case kRequestReload:
        if (LoadedConsole()->unload != nullptr) LoadedConsole()->unload();
        if (EmuLoad() != 0) return -1;
        break;
      // A failed request ends the run: the console is unloaded, so that its memories are not
      // left behind for the next load to lose.
      case kRequestLoadState:
        if (EmuLoadState() != 0) return UnloadAfterFailure();
        break;
      case kRequestSaveState:
        if (EmuSaveState() != 0) return UnloadAfterFailure();
        break;
      case kRequestRecordSound:
        if (EmuRecordSound() != 0) return UnloadAfterFailure();
        break;
      case kRequestRecordEnd:
        EmuRecordEnd();
        break;
      case kRequestReset:
        if (LoadedConsole()->reset != nullptr) LoadedConsole()->reset();
        break;
      default:
        EmuUnload();
        return 0;
    }
  }
}

int32_t EmuRun(const EmuRunSpec& spec, EmuResult& result) {
  EmuForcedConsole = spec.forcedConsole;
  EmuFrameSkipOverride = spec.frameSkipOverride;
  FrameLimit = spec.frameLimit;
  FramePressFrom = spec.pressFrom;
  EmuFullPicture = spec.picture == EmuPictureModel::kFull;
  WaitLoopSkipping = spec.waitLoopSkipping;
  FrameSkip = EmuFrameSkipOf(spec);
  FrameBufferResize(kFrameInitialWidth, kFrameInitialHeight);
  FrameCounter = 0;
  int32_t status = EmuRun(spec.path.c_str());
  result.console = ConsoleType;
  result.frames = FrameCounter;
  result.width = FrameWidth;
  result.height = FrameHeight;
  result.pixels.reset(FrameBuffer);
  FrameBuffer = nullptr;
  if (status == 0 && EmuFullPicture) EmuFullPictureOf(&result.screen);
  EmuForcedConsole = kConsoleNone;
  EmuFrameSkipOverride = -1;
  FrameLimit = kFrameDefaultLimit;
  FramePressFrom = kFrameDefaultPressFrom;
  EmuFullPicture = false;
  WaitLoopSkipping = true;
  return status;
}

int32_t EmuLoad() {
  CloseSoundLog();
  StateWriteDisabled = BuildSiblingName(StateFileName, RomPath, ".sta");
  SoundWriteDisabled = BuildSiblingName(SoundFileName, RomPath, ".snd");
  ConsoleType = CheckRom(RomPath);
  if (ConsoleType == -1) return -1;
  if (EmuForcedConsole >= kConsolePce && EmuForcedConsole <= kConsoleSuperFamicom) {
    ConsoleType = EmuForcedConsole;
  }
  return LoadedConsole()->load(RomPath) != 0 ? -1 : 0;
}

void EmuUnload() {
  const ConsoleOps* console = LoadedConsole();
  if (console != nullptr && console->unload != nullptr) console->unload();
  CloseSoundLog();
}

void EmuRequestStop() {
  if (EmuRequest != kRequestNone) return;
  EmuRunning = 0;
  EmuRequest = kRequestQuit;
}

namespace {

// The options as the host set them. Shared by every run in the process, so guarded: a run takes
// a copy into its description and never reads this again.
struct OptionStore {
  PlatformMutex lock;
  EmuOptions options;
};

OptionStore& Options() {
  static OptionStore store;
  return store;
}

}  // namespace

int32_t EmuFrameSkipOf(const EmuRunSpec& spec) {
  if (spec.frameSkipOverride >= 0) return spec.frameSkipOverride;
  return spec.options.set[kOptionFrameSkip]
             ? static_cast<int32_t>(spec.options.value[kOptionFrameSkip])
             : 0;
}

EmuOptions EmuOptionsNow() {
  OptionStore& store = Options();
  PlatformMutexHold hold(store.lock);
  return store.options;
}

void EmuSetOption(int32_t id, uint32_t value) {
  if (id >= 0 && id < kEmuOptionIds) {
    OptionStore& store = Options();
    PlatformMutexHold hold(store.lock);
    store.options.value[id] = value;
    store.options.set[id] = true;
  }
  if (id == kOptionFrameSkip) {
    FrameSkip = EmuFrameSkipOverride >= 0 ? EmuFrameSkipOverride : static_cast<int32_t>(value);
    return;
  }
  for (int32_t kind = kConsolePce; kind <= kConsoleSuperFamicom; ++kind) {
    const ConsoleOps* console = EmuConsoleOps(kind);
    if (id >= console->firstOption && id <= console->lastOption && console->setOption != nullptr) {
      console->setOption(id, value);
      return;
    }
  }
}

int32_t EmuRender(SurfaceDesc* surface) {
  const ConsoleOps* console = LoadedConsole();
  return console != nullptr && console->render != nullptr ? console->render(surface) : -1;
}

void EmuUpdatePad(PadState* pads) {
  const ConsoleOps* console = LoadedConsole();
  if (console != nullptr && console->updatePad != nullptr) console->updatePad(pads);
}

int32_t EmuLoadState() {
  LogLine("Load State");
  LogPrintf("  Opening %s\n", StateFileName);
  std::FILE* file = PlatformOpenFile(StateFileName, "rb");
  if (file == nullptr) {
    LogLine("  ... Failed");
    return 0;  // a missing state file is not an error
  }
  StateStream = file;
  LogPrintf("  Reading %s\n", StateFileName);
  const ConsoleOps* console = LoadedConsole();
  int32_t result = console->loadState != nullptr ? console->loadState() : 0;
  if (result != 0) LogLine("  ... Failed");
  LogPrintf("  Closing %s\n", StateFileName);
  std::fclose(file);
  StateStream = nullptr;
  return result;
}

int32_t EmuSaveState() {
  if (StateWriteDisabled != 0) return 0;
  LogLine("Save State");
  LogPrintf("  Opening %s\n", StateFileName);
  std::FILE* file = PlatformOpenFile(StateFileName, "wb");
  if (file == nullptr) {
    LogLine("  ... Failed");
    return -1;
  }
  StateStream = file;
  LogPrintf("  Writing %s\n", StateFileName);
  const ConsoleOps* console = LoadedConsole();
  int32_t result = console->saveState != nullptr ? console->saveState() : 0;
  if (result != 0) LogLine("  ... Failed");
  LogPrintf("  Closing %s\n", StateFileName);
  std::fclose(file);
  StateStream = nullptr;
  return result;
}

int32_t EmuRecordSound() {
  CloseSoundLog();
  if (SoundWriteDisabled != 0) return 0;
  LogLine("Record Sound");
  LogPrintf("  Opening %s\n", SoundFileName);
  std::FILE* file = PlatformOpenFile(SoundFileName, "wb");
  if (file == nullptr) {
    LogLine("  ... Failed");
    return -1;
  }
  LogPrintf("  Recording to %s\n", SoundFileName);
  const ConsoleOps* console = LoadedConsole();
  StateStream = file;
  int32_t result = 0;
  if (console->soundCode != nullptr) {
    StateWriteTag(kSoundLogTag);
    StateWriteBlock(console->soundCode, 2);
    if (console->startSoundLog != nullptr) result = console->startSoundLog();
  }
  StateStream = nullptr;
  if (result != 0) {
    LogLine("  ... Failed");
    std::fclose(file);
    return result;
  }
  SoundLogStream = file;
  return 0;
}

int32_t EmuRecordEnd() {
  LogLine("Record End");
  CloseSoundLog();
  return 0;
}

bool EmuFullPictureOf(EmuFullFrame* frame) {
  const ConsoleOps* console = LoadedConsole();
  return console != nullptr && console->fullPicture != nullptr && console->fullPicture(frame);
}

bool EmuNameEndsWith(const char* name, const char* ending) {
  std::size_t nameLength = std::strlen(name);
  std::size_t endingLength = std::strlen(ending);
  if (endingLength > nameLength) return false;
  const char* tail = name + nameLength - endingLength;
  for (std::size_t i = 0; i < endingLength; ++i) {
    char lower = ending[i];
    char upper = (lower >= 'a' && lower <= 'z') ? static_cast<char>(lower - 'a' + 'A') : lower;
    if (tail[i] != lower && tail[i] != upper) return false;
  }
  return true;
}

int32_t EmuConsoleOfHead(const unsigned char* head, std::size_t size) {
  if (size >= 4 && std::memcmp(head, "NES\x1A", 4) == 0) return kConsoleFamicom;
  if (size >= kSoundLogTagLength && std::memcmp(head, kSoundLogTag, kSoundLogTagLength) == 0)
    return kConsoleSoundLog;
  return kConsoleNone;
}

int32_t CheckRom(const char* path) {
  LogLine("Check ROM");
  LogPrintf("  Opening %s\n", path);
  std::FILE* file = PlatformOpenFile(path, "rb");
  if (file == nullptr) {
    LogLine("  ... Failed");
    return -1;
  }
  LogLine("  Reading Header");
  unsigned char header[17];
  if (std::fread(header, 1, sizeof header, file) != sizeof header) {
    LogLine("  ... Failed");
    LogPrintf("  Closing %s\n", path);
    std::fclose(file);
    return -1;
  }
  int32_t result = EmuConsoleOfHead(header, sizeof header);
  if (result == kConsoleNone) result = kConsolePce;
  if (EmuNameEndsWith(path, "gb") || EmuNameEndsWith(path, "gbc")) result = kConsoleGameboy;
  if (EmuNameEndsWith(path, "smc") || EmuNameEndsWith(path, "smd")) result = kConsoleSuperFamicom;
  LogPrintf("  Type = %d\n", result);
  LogPrintf("  Closing %s\n", path);
  std::fclose(file);
  return result;
}

int32_t BuildSiblingName(char* destination, const char* source, const char* extension) {
  std::size_t length = std::strlen(source);
  if (length > kEmuPathSize - 1) length = kEmuPathSize - 1;
  std::memcpy(destination, source, length);
  destination[length] = '\0';
  char* dot = std::strrchr(destination, '.');
  std::size_t keep = dot != nullptr ? static_cast<std::size_t>(dot - destination) : length;
  std::size_t room = kEmuPathSize - 1 - keep;
  std::size_t extensionLength = std::strlen(extension);
  if (extensionLength > room) extensionLength = room;
  std::memcpy(destination + keep, extension, extensionLength);
  destination[keep + extensionLength] = '\0';
  return -1;  // writing of sibling files is always banned
}
