// Sound-log recording and playback.
#include "driver/soundlog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/frame.h"
#include "driver/log.h"
#include "driver/state.h"
#include "platform/files.h"

int32_t SoundLogConsole = 0;
uint8_t* SoundLogData = nullptr;
uint32_t SoundLogRecordCount = 0;
uint32_t SoundLogIndex = 0;

namespace {

constexpr std::size_t kRecordSize = 3;
constexpr uint16_t kFrameMarkerAddress = 0xFFFF;
constexpr uint8_t kFrameMarkerValue = 0xFF;
// A record area beyond this is no recording of a few frames but a hostile file.
constexpr long kMaxRecordBytes = 64L * 1024 * 1024;

const ConsoleSoundOps* PlayedSound() {
  const ConsoleOps* console = EmuConsoleOps(SoundLogConsole);
  return console != nullptr ? &console->sound : nullptr;
}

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

int32_t Fail(std::FILE* file) {
  LogLine("  ... Failed");
  std::fclose(file);
  return -1;
}

}  // namespace

int32_t SoundLogWrite(uint16_t address, uint8_t value) {
  if (SoundLogStream == nullptr) return 0;
  const uint8_t record[kRecordSize] = {static_cast<uint8_t>(address & 0xFF),
                                       static_cast<uint8_t>(address >> 8), value};
  return std::fwrite(record, 1, kRecordSize, SoundLogStream) == kRecordSize ? 0 : -1;
}

int32_t SoundLogLoad(const char* path) {
  SoundLogUnload();
  LogPrintf("  Opening %s\n", path);
  std::FILE* file = PlatformOpenFile(path, "rb");
  if (file == nullptr) return -1;
  LogPrintf("  Checking File Size\n");
  long fileSize = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) fileSize = std::ftell(file);
  if (fileSize < 0 || std::fseek(file, 0, SEEK_SET) != 0) return Fail(file);

  LogPrintf("  Checking Tag\n");
  char tag[kSoundLogTagLength];
  char code[3] = {};
  if (std::fread(tag, 1, kSoundLogTagLength, file) != kSoundLogTagLength ||
      std::fread(code, 1, 2, file) != 2 ||
      std::memcmp(tag, kSoundLogTag, kSoundLogTagLength) != 0) {
    std::fclose(file);
    return -1;
  }
  SoundLogConsole = ConsoleOfCode(code);
  if (SoundLogConsole == 0) return Fail(file);
  LogPrintf("  File Type = %s(%d)\n", code, SoundLogConsole);

  const ConsoleSoundOps* sound = PlayedSound();
  if (sound->init() != 0) return Fail(file);
  LogPrintf("  Loading State\n");
  StateStream = file;
  int32_t stateResult = sound->loadState();
  StateStream = nullptr;
  if (stateResult != 0) return Fail(file);

  long position = std::ftell(file);
  long recordBytes = fileSize - position;
  LogPrintf("  Reading Data\n");
  if (position < 0 || recordBytes < 0 || recordBytes > kMaxRecordBytes) return Fail(file);
  SoundLogData = static_cast<uint8_t*>(std::malloc(recordBytes > 0 ? recordBytes : 1));
  if (SoundLogData == nullptr || std::fread(SoundLogData, 1, static_cast<std::size_t>(recordBytes),
                                            file) != static_cast<std::size_t>(recordBytes)) {
    SoundLogUnload();
    std::fclose(file);
    return -1;
  }
  std::fclose(file);
  SoundLogRecordCount = static_cast<uint32_t>(static_cast<std::size_t>(recordBytes) / kRecordSize);
  SoundLogIndex = 0;
  return 0;
}

void SoundLogRun() {
  const ConsoleSoundOps* sound = PlayedSound();
  for (;;) {
    if (SoundLogIndex == SoundLogRecordCount) {
      if (sound->endOfRecords != nullptr) sound->endOfRecords();
      ++SoundLogIndex;
    }
    if (SoundLogIndex < SoundLogRecordCount) {
      const uint8_t* record = SoundLogData + static_cast<std::size_t>(SoundLogIndex) * kRecordSize;
      ++SoundLogIndex;
      uint16_t address = static_cast<uint16_t>(record[0] | (record[1] << 8));
      if (address != kFrameMarkerAddress || record[2] != kFrameMarkerValue) {
        sound->write(address, record[2]);
        continue;
      }
    }
    FrameHook(256, 240);
    if (sound->afterFrame != nullptr) sound->afterFrame();
    if (EmuRunning == 0) return;
  }
}

void SoundLogUnload() {
  std::free(SoundLogData);
  SoundLogData = nullptr;
  SoundLogRecordCount = 0;
  SoundLogIndex = 0;
}

// A sound log has no state file, picture, pads or options of its own.
const ConsoleOps SoundLogConsoleOps = {
    .load = SoundLogLoad,
    .run = SoundLogRun,
    .unload = SoundLogUnload,
};
