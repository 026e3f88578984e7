// Sound logs: recording through the driver, and playback as console kind 5, against a sound
// chip double that keeps sixteen registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/session.h"
#include "driver/soundlog.h"
#include "driver/state.h"
#include "fixtures/temp_file.h"
#include "plugin/exports.h"

namespace {

struct FakeSound {
  uint8_t registers[16];
  int inits, endOfRecords, afterFrames;
  std::vector<std::pair<uint16_t, uint8_t>> writes;
} Sound;

struct SoundMachine : EmuMachine {};

int32_t LoadNothing(SoundMachine&, const char*) { return 0; }

int32_t SoundInit(SoundMachine&) {
  ++Sound.inits;
  return 0;
}
int32_t SoundLoad(SoundMachine&, std::FILE* stream) {
  if (StateReadTag(stream, "Fake Sound") != 0) return -1;
  return StateReadBlock(stream, Sound.registers, sizeof Sound.registers);
}
int32_t SoundSave(SoundMachine&, std::FILE* stream) {
  if (StateWriteTag(stream, "Fake Sound") != 0) return -1;
  return StateWriteBlock(stream, Sound.registers, sizeof Sound.registers);
}
void SoundWrite(SoundMachine&, uint16_t address, uint8_t value) {
  Sound.writes.emplace_back(address, value);
  if (address < 16) Sound.registers[address] = value;
}
void SoundEnd(SoundMachine&) { ++Sound.endOfRecords; }
void SoundFrame(SoundMachine&) { ++Sound.afterFrames; }

const ConsoleOps kSoundConsole = {
    .create = ConsoleCreate<SoundMachine>,
    .destroy = ConsoleDestroy<SoundMachine>,
    .load = ConsoleCall<LoadNothing>,
    .startSoundLog = ConsoleCall<SoundSave>,
    .soundCode = "PC",
    .sound = {ConsoleCall<SoundInit>, ConsoleCall<SoundLoad>, ConsoleCall<SoundWrite>,
              ConsoleCall<SoundEnd>, ConsoleCall<SoundFrame>},
};

class SoundLogTest : public testing::Test {
 protected:
  void SetUp() override {
    Sound = FakeSound{};
    previous_ = EmuReplaceConsole(kConsolePce, &kSoundConsole);
  }
  void TearDown() override { EmuReplaceConsole(kConsolePce, previous_); }

  static std::vector<uint8_t> Log(const std::string& code, std::vector<uint8_t> records,
                                  uint8_t fill = 0) {
    std::string head = kSoundLogTag + code + "Fake Sound";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), 16, fill);
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
  }

  int32_t Play(const std::vector<uint8_t>& bytes) {
    std::string path = TestWriteFile("tune.bin", bytes);
    EmuRunPlan plan;
    plan.path = path;
    plan.frameSkipOverride = 80;
    result_ = EmuResult{};
    return EmuRun(plan, result_);
  }

  const ConsoleOps* previous_ = nullptr;
  EmuResult result_;
  LogCapture log_;
};

TEST_F(SoundLogTest, ZeroRecordsEndOnceThenRunToTheFrameLimit) {
  ASSERT_EQ(Play(Log("PC", {}, 0x33)), 0);
  EXPECT_EQ(result_.console, kConsoleSoundLog);
  EXPECT_EQ(Sound.inits, 1);
  EXPECT_EQ(Sound.registers[15], 0x33);  // the recorded state was restored
  EXPECT_EQ(Sound.endOfRecords, 1);
  EXPECT_EQ(Sound.afterFrames, 101);
  EXPECT_EQ(result_.frames, 101);
}

TEST_F(SoundLogTest, FrameMarkersAndWrites) {
  // A write, a frame marker, a write of 0xFE to 0xFFFF (not a marker), another write, and a
  // trailing partial record that is ignored.
  ASSERT_EQ(Play(Log("PC", {2, 0, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 3, 0, 0x55, 9, 9})), 0);
  std::vector<std::pair<uint16_t, uint8_t>> expected = {{2, 0x77}, {0xFFFF, 0xFE}, {3, 0x55}};
  EXPECT_EQ(Sound.writes, expected);
  EXPECT_EQ(Sound.endOfRecords, 1);
  EXPECT_EQ(Sound.afterFrames, 101);
}

TEST_F(SoundLogTest, TheHostGetsABlackPicture) {
  std::string path = TestWriteFile("tune.snd", Log("PC", {}));
  HLOCAL info = nullptr, bits = nullptr;
  ASSERT_EQ(GetPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0), 0);
  const auto* header = static_cast<const uint8_t*>(LocalLock(info));
  int32_t size[2];
  std::memcpy(size, header + 4, sizeof size);
  EXPECT_EQ(size[0], 256);
  EXPECT_EQ(size[1], 240);
  const auto* pixels = static_cast<const uint8_t*>(LocalLock(bits));
  EXPECT_TRUE(std::all_of(pixels, pixels + 256 * 240, [](uint8_t p) { return p == 0; }));
  LocalFree(bits);
  LocalFree(info);
}

TEST_F(SoundLogTest, BadFilesFailAndKeepNothing) {
  std::vector<uint8_t> truncatedHeader = Log("PC", {});
  truncatedHeader.resize(17);
  std::vector<uint8_t> badChunk = Log("PC", {});
  badChunk[20] = 'X';
  std::vector<uint8_t> shortChunk = Log("PC", {});
  shortChunk.resize(18 + 10 + 4);
  for (const auto& bytes : {Log("SF", {}), Log("ZZ", {}), truncatedHeader, badChunk, shortChunk}) {
    EXPECT_EQ(Play(bytes), -1);
  }
}

TEST_F(SoundLogTest, RecordingWritesWhatPlaybackRestores) {
  std::string cartridge = TestWriteFile("record.pce", std::vector<uint8_t>(64, 0));
  EmuRunPlan plan;
  plan.path = cartridge;
  EmuSession session(plan);
  ASSERT_EQ(EmuLoad(session), 0);
  EmuMachine& machine = *session.machine;
  Sound.registers[4] = 0x44;
  session.soundWriteDisabled = 0;  // the plug-in never records; the test sets its ban aside
  ASSERT_EQ(EmuRecordSound(session), 0);
  ASSERT_NE(session.soundLog, nullptr);
  EXPECT_EQ(SoundLogWrite(machine, 5, 0x99), 0);
  EXPECT_EQ(SoundLogWrite(machine, 0x1234, 0x01), 0);
  EmuRecordEnd(session);
  EXPECT_EQ(session.soundLog, nullptr);
  EXPECT_EQ(SoundLogWrite(machine, 6, 0x11), 0);  // nothing open: nothing written
  EmuUnload(session);

  std::vector<uint8_t> recorded = TestReadFile(session.soundFileName);
  std::vector<uint8_t> expected = Log("PC", {5, 0, 0x99, 0x34, 0x12, 0x01});
  expected[18 + 10 + 4] = 0x44;  // register 4 of the recorded state
  EXPECT_EQ(recorded, expected);
  std::fill(std::begin(Sound.registers), std::end(Sound.registers), 0);
  ASSERT_EQ(Play(recorded), 0);
  EXPECT_EQ(Sound.registers[4], 0x44);
  EXPECT_EQ(Sound.registers[5], 0x99);
}

}  // namespace
