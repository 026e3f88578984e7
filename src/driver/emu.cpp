// The load / run / unload cycle, its requests and the numbered options.
#include "driver/emu.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "driver/consoles.h"
#include "driver/log.h"
#include "driver/session.h"
#include "driver/soundlog.h"
#include "driver/state.h"
#include "platform/files.h"
#include "platform/mutex.h"

namespace {

// Clearing the pointer lets this run twice, and keeps the session's destructor from closing the
// same stream again.
void CloseSoundLog(EmuSession& session) {
  if (session.soundLog != nullptr) std::fclose(session.soundLog);
  session.soundLog = nullptr;
}

// Gives back -1 itself, so that a failed request can unload and leave the run in one return.
int32_t UnloadAfterFailure(EmuSession& session) {
  EmuUnload(session);
  return -1;
}

// The session's run with its requests: 0 once the console ran and was unloaded.
int32_t RunSession(EmuSession& session) {
  if (EmuLoad(session) != 0) return -1;

  for (;;) {
    // Taken anew on each pass, since a reload destroys the old machine and stores another in the
    // session.
    EmuMachine& machine = *session.machine;
    machine.running = -1;
    // A request left from the last pass would be handled twice, and would make EmuRequestStop
    // ignore a stop.
    machine.request = kRequestNone;
    session.console->run(machine);
    switch (machine.request) {
      case kRequestReload:
        EmuUnload(session);
        if (EmuLoad(session) != 0) return -1;
        break;
      // A failed request ends the run: the console is unloaded, so that its memories are not
      // left behind.
      case kRequestLoadState:
        if (EmuLoadState(session) != 0) return UnloadAfterFailure(session);
        break;
      case kRequestSaveState:
        if (EmuSaveState(session) != 0) return UnloadAfterFailure(session);
        break;
      case kRequestRecordSound:
        if (EmuRecordSound(session) != 0) return UnloadAfterFailure(session);
        break;
      case kRequestRecordEnd:
        EmuRecordEnd(session);
        break;
      case kRequestReset:
        if (session.console->reset != nullptr) session.console->reset(machine);
        break;
      // Both a stop and a run that ended without a request arrive here. The unload also fetches
      // the full picture, which EmuRun then moves into the result.
      default:
        EmuUnload(session);
        return 0;
    }
  }
}

}  // namespace

namespace {
// One row per console kind, index = kind. Tests put doubles in place of rows while no run is
// going on; the slots are atomic so that runs on other threads read them safely all the same.
constexpr int32_t kConsoleRows = 6;

// Index 0 is a null row because the kinds start at 1. As a local static, the table is built at its
// first use.
std::atomic<const ConsoleOps*>* ConsoleTable() {
  static std::atomic<const ConsoleOps*> table[kConsoleRows] = {
      nullptr, &PceConsoleOps, &FcConsoleOps, &GbConsoleOps, &SfcConsoleOps, &SoundLogConsoleOps,
  };
  return table;
}
}  // namespace

const ConsoleOps* EmuConsoleOps(int32_t kind) {
  return kind > 0 && kind < kConsoleRows ? ConsoleTable()[kind].load() : nullptr;
}

// Only the pointer is swapped, so the row given must outlive its use. A session already loaded
// keeps the row it fetched in EmuLoad until it loads again.
const ConsoleOps* EmuReplaceConsole(int32_t kind, const ConsoleOps* ops) {
  if (kind <= 0 || kind >= kConsoleRows) return nullptr;
  return ConsoleTable()[kind].exchange(ops);
}

// The result is filled after a failed run too, so callers must look at the status. The pixel
// buffers are moved, not copied, since the session ends with this call.
int32_t EmuRun(const EmuRunPlan& plan, EmuResult& result) {
  EmuSession session(plan);
  FrameBufferResize(session.frame, kFrameInitialWidth, kFrameInitialHeight);
  int32_t status = RunSession(session);
  result.console = session.consoleType;
  result.frames = session.frame.counter;
  result.width = session.frame.width;
  result.height = session.frame.height;
  result.pixels = std::move(session.frame.buffer);
  result.screen = std::move(session.screen);
  return status;
}

// Catches what a failed EmuLoad leaves behind: a machine that was created but whose load failed.
// After EmuUnload both pointers are null and nothing is left to do.
EmuSession::~EmuSession() {
  if (machine != nullptr) console->destroy(machine);
  if (soundLog != nullptr) std::fclose(soundLog);
}

// The first request wins: a stop that comes while a reload or state request is pending is dropped,
// and the run goes on after that request.
void EmuRequestStop(EmuMachine& machine) {
  if (machine.request != kRequestNone) return;
  machine.running = 0;
  machine.request = kRequestQuit;
}

// On failure the session may still hold the new machine; the next EmuUnload or the session's
// destructor frees it.
int32_t EmuLoad(EmuSession& session) {
  EmuUnload(session);  // a machine still loaded would be lost with what it holds
  const std::string& path = session.plan.path;
  // The length is taken up to the first NUL, and the test leaves room for the terminator, which
  // the copy below includes.
  if (std::strlen(path.c_str()) >= sizeof session.romPath) return -1;
  std::memcpy(session.romPath, path.c_str(), std::strlen(path.c_str()) + 1);
  // BuildSiblingName returns -1 for both names, so EmuSaveState and EmuRecordSound return 0 before
  // they open a file.
  session.stateWriteDisabled =
      BuildSiblingName(session.stateFileName, session.romPath, ".sta");
  session.soundWriteDisabled =
      BuildSiblingName(session.soundFileName, session.romPath, ".snd");
  session.consoleType = CheckRom(session.romPath);
  if (session.consoleType == -1) return -1;
  // A forced console replaces the detected one only after CheckRom has accepted the file, so an
  // unreadable or too short file still fails. Values outside the range leave the detected kind.
  int32_t forced = session.plan.forcedConsole;
  if (forced >= kConsolePce && forced <= kConsoleSuperFamicom) session.consoleType = forced;
  session.console = EmuConsoleOps(session.consoleType);
  EmuMachine* machine = session.console->create(session);
  if (machine == nullptr) return -1;
  // Stored before the load, so that a failing load does not lose the machine.
  session.machine = machine;
  machine->frameSkip = EmuFrameSkipOf(session.plan);
  machine->fullPicture = session.plan.picture == EmuPictureModel::kFull;
  machine->waitLoopSkipping = session.plan.waitLoopSkipping;
  const ConsoleOps& console = *session.console;
  if (console.setOption != nullptr) {
    // A row without options has the range 0 to -1, and the loop does not run. Options the host
    // never set are left out, so the machine keeps its own defaults for them.
    for (int32_t id = console.firstOption; id <= console.lastOption; ++id) {
      if (id >= 0 && id < kEmuOptionIds && session.plan.options.set[id])
        console.setOption(*machine, id, session.plan.options.value[id]);
    }
  }
  return console.load(*machine, session.romPath) != 0 ? -1 : 0;
}

// Does nothing to the machine when none is loaded. The screen is copied first, while the console
// still has its memories; then come the console's own unload and the destruction.
void EmuUnload(EmuSession& session) {
  EmuMachine* machine = session.machine;
  if (machine != nullptr) {
    const ConsoleOps& console = *session.console;
    if (machine->fullPicture && console.fullPicture != nullptr)
      console.fullPicture(*machine, &session.screen);
    if (console.unload != nullptr) console.unload(*machine);
    console.destroy(machine);
    session.machine = nullptr;
  }
  CloseSoundLog(session);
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

// The plan's override comes first, then the host's option, then 0. With the option set to 5, an
// override of 2 gives 2 and an override of -1 gives 5.
int32_t EmuFrameSkipOf(const EmuRunPlan& plan) {
  if (plan.frameSkipOverride >= 0) return plan.frameSkipOverride;
  return plan.options.set[kOptionFrameSkip]
             ? static_cast<int32_t>(plan.options.value[kOptionFrameSkip])
             : 0;
}

EmuOptions EmuOptionsNow() {
  OptionStore& store = Options();
  PlatformMutexHold hold(store.lock);
  // The copy is made before the lock is released, so a run cannot see a half-changed set of
  // options.
  return store.options;
}

void EmuSetOption(int32_t id, uint32_t value) {
  if (id < 0 || id >= kEmuOptionIds) return;
  OptionStore& store = Options();
  PlatformMutexHold hold(store.lock);
  store.options.value[id] = value;
  // The flag tells an option set to 0 from one never set.
  store.options.set[id] = true;
}

int32_t EmuLoadState(EmuSession& session) {
  LogLine("Load State");
  LogPrintf("  Opening %s\n", session.stateFileName);
  std::FILE* file = PlatformOpenFile(session.stateFileName, "rb");
  if (file == nullptr) {
    LogLine("  ... Failed");
    return 0;  // a missing state file is not an error
  }
  LogPrintf("  Reading %s\n", session.stateFileName);
  const ConsoleOps& console = *session.console;
  // A console without this operation counts as success, and the run goes on unchanged. A nonzero
  // result makes RunSession unload and end the run.
  int32_t result = console.loadState != nullptr ? console.loadState(*session.machine, file) : 0;
  if (result != 0) LogLine("  ... Failed");
  LogPrintf("  Closing %s\n", session.stateFileName);
  std::fclose(file);
  return result;
}

int32_t EmuSaveState(EmuSession& session) {
  // Returns success, so that a banned write does not end the run as a failed one would.
  if (session.stateWriteDisabled != 0) return 0;
  LogLine("Save State");
  LogPrintf("  Opening %s\n", session.stateFileName);
  std::FILE* file = PlatformOpenFile(session.stateFileName, "wb");
  if (file == nullptr) {
    LogLine("  ... Failed");
    return -1;
  }
  LogPrintf("  Writing %s\n", session.stateFileName);
  const ConsoleOps& console = *session.console;
  int32_t result = console.saveState != nullptr ? console.saveState(*session.machine, file) : 0;
  if (result != 0) LogLine("  ... Failed");
  LogPrintf("  Closing %s\n", session.stateFileName);
  std::fclose(file);
  return result;
}

int32_t EmuRecordSound(EmuSession& session) {
  // An earlier recording ends here even when the new one is then refused.
  CloseSoundLog(session);
  if (session.soundWriteDisabled != 0) return 0;
  LogLine("Record Sound");
  LogPrintf("  Opening %s\n", session.soundFileName);
  std::FILE* file = PlatformOpenFile(session.soundFileName, "wb");
  if (file == nullptr) {
    LogLine("  ... Failed");
    return -1;
  }
  LogPrintf("  Recording to %s\n", session.soundFileName);
  const ConsoleOps& console = *session.console;
  int32_t result = 0;
  if (console.soundCode != nullptr) {
    // The log opens with the tag, then the console's two characters, then its sound state. The
    // sound-log player relies on the tag, by which EmuConsoleOfHead knows the file.
    StateWriteTag(file, kSoundLogTag);
    StateWriteBlock(file, console.soundCode, 2);
    if (console.startSoundLog != nullptr) result = console.startSoundLog(*session.machine, file);
  }
  if (result != 0) {
    LogLine("  ... Failed");
    std::fclose(file);
    return result;
  }
  // The session takes the stream only once the header is written; until then each failure must
  // close it here.
  session.soundLog = file;
  return 0;
}

int32_t EmuRecordEnd(EmuSession& session) {
  LogLine("Record End");
  CloseSoundLog(session);
  return 0;
}

// The ending must be given in lower case: "gb" matches "GAME.Gb", while "GB" would match capitals
// alone. Only ASCII letters are folded, and no dot is required.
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
  // The size is tested before the bytes are compared, so a short head is not read past its end.
  if (size >= sizeof kEmuInesSignature &&
      std::memcmp(head, kEmuInesSignature, sizeof kEmuInesSignature) == 0) {
    return kConsoleFamicom;
  }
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
  // A file under 17 bytes is refused whatever its name; the 16-character sound-log tag fits in
  // what is read.
  if (std::fread(header, 1, sizeof header, file) != sizeof header) {
    LogLine("  ... Failed");
    LogPrintf("  Closing %s\n", path);
    std::fclose(file);
    return -1;
  }
  int32_t result = EmuConsoleOfHead(header, sizeof header);
  // The PC-Engine is the fallback for a file with no known signature. The name tests below come
  // later and so override the signature. An ending of "gb" also takes in .sgb, but not .gbc, which
  // needs its own test.
  if (result == kConsoleNone) result = kConsolePce;
  if (EmuNameEndsWith(path, "gb") || EmuNameEndsWith(path, "gbc")) result = kConsoleGameboy;
  if (EmuNameEndsWith(path, "smc") || EmuNameEndsWith(path, "smd")) result = kConsoleSuperFamicom;
  LogPrintf("  Type = %d\n", result);
  LogPrintf("  Closing %s\n", path);
  std::fclose(file);
  return result;
}

// The destination must hold kEmuPathSize bytes. For "/roms/game.nes" and ".sta" the last dot is at
// 10, so ten characters are kept and the result is "/roms/game.sta". Without a dot the extension
// is appended.
int32_t BuildSiblingName(char* destination, const char* source, const char* extension) {
  std::size_t length = std::strlen(source);
  if (length > kEmuPathSize - 1) length = kEmuPathSize - 1;
  std::memcpy(destination, source, length);
  destination[length] = '\0';
  char* dot = std::strrchr(destination, '.');
  std::size_t keep = dot != nullptr ? static_cast<std::size_t>(dot - destination) : length;
  // Cannot wrap below zero, since at most kEmuPathSize - 1 characters are kept. An extension that
  // does not fit is cut short, leaving a byte for the terminator.
  std::size_t room = kEmuPathSize - 1 - keep;
  std::size_t extensionLength = std::strlen(extension);
  if (extensionLength > room) extensionLength = room;
  std::memcpy(destination + keep, extension, extensionLength);
  destination[keep + extensionLength] = '\0';
  return -1;  // writing of sibling files is always banned
}
