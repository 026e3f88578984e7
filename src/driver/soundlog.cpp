// Sound-log recording and playback.
#include "driver/soundlog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/frame.h"
#include "driver/session.h"
#include "driver/log.h"
#include "driver/state.h"
#include "platform/files.h"

namespace {

constexpr std::size_t kRecordSize = 3;
constexpr uint16_t kFrameMarkerAddress = 0xFFFF;
constexpr uint8_t kFrameMarkerValue = 0xFF;
// A record area beyond this is no recording of a few frames but a hostile file.
constexpr long kMaxRecordBytes = 64L * 1024 * 1024;

// The player's machine: the played console's own machine, whose sound chip it drives, and the
// records.
struct SoundLogMachine : EmuMachine {
  SoundLogMachine() = default;
  SoundLogMachine(const SoundLogMachine&) = delete;
  SoundLogMachine& operator=(const SoundLogMachine&) = delete;
  ~SoundLogMachine() { Release(); }

  // Clears each pointer after freeing it, so an unload followed by the destructor releases nothing
  // twice. A non-null `played` implies that `console` is set, because SoundLogLoad assigns them in
  // that order.
  void Release() {
    std::free(data);
    data = nullptr;
    recordCount = 0;
    index = 0;
    if (played != nullptr) console->destroy(played);
    played = nullptr;
  }

  int32_t consoleKind = 0;  // 1 PC-Engine, 2 FAMICOM, 3 GAMEBOY
  const ConsoleOps* console = nullptr;
  EmuMachine* played = nullptr;
  uint8_t* data = nullptr;  // the record area
  uint32_t recordCount = 0;
  uint32_t index = 0;
};

// Tries kinds 1 to 3 only and skips a console without a sound `init`; 0 means that the log cannot
// be played. Exactly two bytes are compared, so `code` needs no terminator.
int32_t ConsoleOfCode(const char code[2]) {
  for (int32_t kind = kConsolePce; kind <= kConsoleGameboy; ++kind) {
    const ConsoleOps* console = EmuConsoleOps(kind);
    if (console->soundCode != nullptr && std::memcmp(console->soundCode, code, 2) == 0 &&
        console->sound.init != nullptr) {
      return kind;
    }
  }
  return 0;
}

// Closes the file only. What the load had already built stays in the machine until the next
// Release.
int32_t Fail(std::FILE* file) {
  LogLine("  ... Failed");
  std::fclose(file);
  return -1;
}

}  // namespace

int32_t SoundLogWrite(EmuMachine& machine, uint16_t address, uint8_t value) {
  std::FILE* stream = machine.session != nullptr ? machine.session->soundLog : nullptr;
  // Not recording counts as success, so callers need no check of their own.
  if (stream == nullptr) return 0;
  // The bytes are split by hand to keep the file independent of the host's byte order: address
  // 0x4015 with value 0x0F is stored as 15 40 0F.
  const uint8_t record[kRecordSize] = {static_cast<uint8_t>(address & 0xFF),
                                       static_cast<uint8_t>(address >> 8), value};
  return std::fwrite(record, 1, kRecordSize, stream) == kRecordSize ? 0 : -1;
}

namespace {

void SoundLogUnload(SoundLogMachine& m) { m.Release(); }

int32_t SoundLogLoad(SoundLogMachine& m, const char* path) {
  SoundLogUnload(m);
  LogPrintf("  Opening %s\n", path);
  std::FILE* file = PlatformOpenFile(path, "rb");
  if (file == nullptr) return -1;
  LogPrintf("  Checking File Size\n");
  // Stays -1 if the seek fails, so one test below covers a failed seek and a failed tell.
  long fileSize = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) fileSize = std::ftell(file);
  if (fileSize < 0 || std::fseek(file, 0, SEEK_SET) != 0) return Fail(file);

  LogPrintf("  Checking Tag\n");
  char tag[kSoundLogTagLength];
  // The third byte stays zero and ends the string for the %s below.
  char code[3] = {};
  if (std::fread(tag, 1, kSoundLogTagLength, file) != kSoundLogTagLength ||
      std::fread(code, 1, 2, file) != 2 ||
      std::memcmp(tag, kSoundLogTag, kSoundLogTagLength) != 0) {
    std::fclose(file);
    return -1;
  }
  m.consoleKind = ConsoleOfCode(code);
  if (m.consoleKind == 0) return Fail(file);
  LogPrintf("  File Type = %s(%d)\n", code, m.consoleKind);

  m.console = EmuConsoleOps(m.consoleKind);
  // The played machine joins the player's own session, which must be set before the load because
  // it is dereferenced here.
  m.played = m.console->create(*m.session);
  const ConsoleSoundOps& sound = m.console->sound;
  if (m.played == nullptr || sound.init(*m.played) != 0) return Fail(file);
  LogPrintf("  Loading State\n");
  // Must follow `init` and come before the position is taken: it reads the state chunk from the
  // current place in the file, and whatever lies beyond is taken as records.
  if (sound.loadState(*m.played, file) != 0) return Fail(file);

  long position = std::ftell(file);
  long recordBytes = fileSize - position;
  LogPrintf("  Reading Data\n");
  if (position < 0 || recordBytes < 0 || recordBytes > kMaxRecordBytes) return Fail(file);
  // Asks for at least one byte, since malloc(0) may return null and a log without records would
  // then look like a failed allocation.
  m.data = static_cast<uint8_t*>(std::malloc(recordBytes > 0 ? recordBytes : 1));
  if (m.data == nullptr || std::fread(m.data, 1, static_cast<std::size_t>(recordBytes), file) !=
                               static_cast<std::size_t>(recordBytes)) {
    SoundLogUnload(m);
    std::fclose(file);
    return -1;
  }
  std::fclose(file);
  // The division drops an incomplete last record: 10 bytes give 3 records and one byte is ignored.
  // The size cap above keeps the count well within 32 bits.
  m.recordCount = static_cast<uint32_t>(static_cast<std::size_t>(recordBytes) / kRecordSize);
  m.index = 0;
  return 0;
}

// Feeds records to the played console's sound chip until a frame marker, then completes one frame.
// Running out of records does not end the loop; frames without writes follow until `running` is
// cleared.
void SoundLogRun(SoundLogMachine& m) {
  const ConsoleSoundOps& sound = m.console->sound;
  for (;;) {
    if (m.index == m.recordCount) {
      if (sound.endOfRecords != nullptr) sound.endOfRecords(*m.played);
      // Moves the index past the count, so `endOfRecords` is called once and later passes go
      // straight to the frame step.
      ++m.index;
    }
    if (m.index < m.recordCount) {
      const uint8_t* record = m.data + static_cast<std::size_t>(m.index) * kRecordSize;
      ++m.index;
      uint16_t address = static_cast<uint16_t>(record[0] | (record[1] << 8));
      // Both parts must match: a write to 0xFFFF with another value is an ordinary register write.
      // `continue` keeps writes of the same frame together, with no frame step between them.
      if (address != kFrameMarkerAddress || record[2] != kFrameMarkerValue) {
        sound.write(*m.played, address, record[2]);
        continue;
      }
    }
    // Passes the player's machine, not the played one, because the stop request must clear the
    // `running` that this loop tests.
    FrameHook(m, 256, 240);
    if (sound.afterFrame != nullptr) sound.afterFrame(*m.played);
    // Tested after `afterFrame`, so the last frame gets that call too.
    if (m.running == 0) return;
  }
}

}  // namespace

// A sound log has no state file, picture, pads or options of its own.
const ConsoleOps SoundLogConsoleOps = {
    .create = ConsoleCreate<SoundLogMachine>,
    .destroy = ConsoleDestroy<SoundLogMachine>,
    .load = ConsoleCall<SoundLogLoad>,
    .run = ConsoleCall<SoundLogRun>,
    .unload = ConsoleCall<SoundLogUnload>,
};
