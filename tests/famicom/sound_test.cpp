// The sound unit's status port through length counters, envelopes and sweeps, its register
// image, and the sound log.
#include "famicom/sound.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/session.h"
#include "driver/soundlog.h"
#include "driver/state.h"
#include "famicom/console.h"
#include "famicom/machine.h"
#include "fixtures/temp_file.h"
#include "fixtures/test_run.h"

namespace {

// A machine of its own for each test: register writes go through the machine, which hands them
// to its run's sound log.
class FcSound : public ::testing::Test {
 protected:
  std::unique_ptr<FcMachine> machine_ = std::make_unique<FcMachine>();
  FcMachine& m = *machine_;
  FcSoundState& sound = m.sound;
};

struct Write {
  uint16_t address;
  uint8_t value;
};

// Frame steps until the status port stops showing `bit`.
int FramesWhileSounding(FcSoundState& sound, uint8_t bit) {
  int frames = 0;
  while ((FcSoundRead(sound, 0x4015) & bit) != 0 && frames < 1000) {
    FcSoundFrame(sound);
    ++frames;
  }
  return frames;
}

// Field positions in a channel of the "FAMICOM Sound" chunk.
constexpr int kFieldEnabled = 11, kFieldMode = 12, kFieldEnvParam = 13;

// Loads a sound chunk made of these channel fields (and zero sample-unit values).
int32_t LoadChannels(FcSoundState& sound, const std::vector<std::array<int32_t, 22>>& channels) {
  std::FILE* stream = std::tmpfile();
  StateWriteTag(stream, "FAMICOM Sound");
  for (const auto& channel : channels) {
    for (int32_t field : channel) StateWrite32(stream, static_cast<uint32_t>(field));
  }
  for (int i = 0; i < 3; ++i) StateWrite32(stream, 0);
  std::rewind(stream);
  int32_t result = FcSoundLoadState(sound, stream);
  std::fclose(stream);
  return result;
}

int FramesUntilSilent(FcMachine& m, const std::vector<Write>& writes, uint8_t bit) {
  FcSoundInit(m.sound);
  for (const Write& w : writes) FcSoundWrite(m, w.address, w.value);
  return FramesWhileSounding(m.sound, bit);
}

TEST_F(FcSound, StatusAfterInitAndEnable) {
  FcSoundInit(sound);
  EXPECT_EQ(FcSoundRead(sound, 0x4015), 0x60);
  FcSoundWrite(m, 0x4015, 0x01);
  for (int i = 0; i < 5; ++i) FcSoundFrame(sound);
  EXPECT_EQ(FcSoundRead(sound, 0x4015), 0x61);  // length 1 from init, halted
  FcSoundWrite(m, 0x4015, 0x10);
  FcSoundWrite(m, 0x4012, 0x40);
  EXPECT_EQ(FcSoundRead(sound, 0x4015), 0x70);  // the sample channel's length is 1 and halted
}

TEST_F(FcSound, LengthCountersAndEnvelopes) {
  struct Case {
    const char* name;
    std::vector<Write> writes;
    uint8_t bit;
    int frames;
  } cases[] = {
      {"pulse 0 length 120", {{0x4000, 0x10}, {0x4015, 0x01}, {0x4003, 0x08}}, 0x01, 120},
      {"pulse 1 holds one frame longer",
       {{0x4004, 0x10}, {0x4015, 0x02}, {0x4007, 0x08}},
       0x02,
       121},
      {"decaying envelope silences first",
       {{0x4000, 0x00}, {0x4015, 0x01}, {0x4003, 0x08}},
       0x01,
       4},
      {"disabled channel shows nothing", {{0x4000, 0x10}, {0x4003, 0x08}}, 0x01, 0},
      {"noise length 10", {{0x400C, 0x10}, {0x4015, 0x08}, {0x400F, 0x10}}, 0x08, 10},
      {"triangle linear counter", {{0x4015, 0x04}, {0x4008, 0x0C}, {0x400B, 0x08}}, 0x04, 4},
      // Period 64 sweeping up by half plus one, 1.5 steps a frame: 97, 146, 220, 331, 497,
      // 746, 1120, 1681, then past 2047 in the sixth frame, which stops the note.
      {"sweep past the top",
       {{0x4000, 0x10}, {0x4015, 0x01}, {0x4001, 0x81}, {0x4002, 0x40}, {0x4003, 0x08}},
       0x01,
       6},
  };
  for (const Case& c : cases) EXPECT_EQ(FramesUntilSilent(m, c.writes, c.bit), c.frames) << c.name;
}

TEST_F(FcSound, RegisterImageAndSoundLog) {
  FcSoundInit(sound);
  std::FILE* log = std::tmpfile();
  {
    TestRun run(kConsoleFamicom, m);  // the run whose sound log is being recorded
    run.session().soundLog = log;
    FcSoundWrite(m, 0x4003, 0x5A);
    FcSoundWrite(m, 0x4015, 0x1F);
    run.session().soundLog = nullptr;  // the test closes it
  }
  EXPECT_EQ(FcSoundRead(sound, 0x4003), 0x5A);
  std::rewind(log);
  uint8_t records[7] = {};
  EXPECT_EQ(std::fread(records, 1, sizeof records, log), 6u);
  EXPECT_EQ(std::vector<uint8_t>(records, records + 6),
            (std::vector<uint8_t>{0x03, 0x40, 0x5A, 0x15, 0x40, 0x1F}));
  std::fclose(log);
}

TEST_F(FcSound, ChunkRoundTripsChannelState) {
  FcSoundInit(sound);
  FcSoundWrite(m, 0x4000, 0x10);
  FcSoundWrite(m, 0x4015, 0x01);
  FcSoundWrite(m, 0x4003, 0x08);
  for (int i = 0; i < 10; ++i) FcSoundFrame(sound);
  std::FILE* stream = std::tmpfile();
  ASSERT_EQ(FcSoundSaveState(sound, stream), 0);
  EXPECT_EQ(std::ftell(stream), 13 + 5 * 22 * 4 + 3 * 4);
  FcSoundInit(sound);
  std::rewind(stream);
  ASSERT_EQ(FcSoundLoadState(sound, stream), 0);
  EXPECT_EQ(FramesWhileSounding(sound, 0x01), 110);
  std::fclose(stream);
}

// A chunk read from a file can hold values no running unit produces: a zero envelope step, a
// volume at the bottom of the range, a period at the top, a divider accumulator far ahead. One
// frame step must still end quickly, with the counters wrapped into silence rather than
// overflowing.
TEST_F(FcSound, FrameStepSurvivesExtremeRestoredValues) {
  enum {
    kLength = 4,
    kVolume = 5,
    kEnvAcc = 8,
    kSweepAcc = 9,
    kEnabled = 11,
    kEnvDecay = 14,
    kEnvStep = 15,
    kSweepOn = 16,
    kSweepPeriod = 17,
    kSweepDir = 18,
    kSweepShift = 19,
    kPeriod = 20
  };
  std::vector<std::array<int32_t, 22>> channels(5);
  for (auto& channel : channels) {
    channel.fill(0);
    channel[kLength] = 5;
    channel[kEnabled] = 1;
  }
  channels[0][kEnvDecay] = 1;  // decaying with a step of 0: no divider steps at all
  channels[0][kVolume] = INT32_MIN;
  channels[0][kEnvAcc] = INT32_MAX - 10;
  channels[1][kEnvDecay] = 1;  // decaying from the lowest volume: silent at once
  channels[1][kEnvStep] = 1;
  channels[1][kVolume] = INT32_MIN;
  channels[2][kSweepOn] = 0x80;  // sweeping from the largest period: silent at once
  channels[2][kSweepPeriod] = 1;
  channels[2][kSweepDir] = 1;
  channels[2][kSweepShift] = 1;
  channels[2][kPeriod] = INT32_MAX;
  channels[3][kEnvDecay] = 1;  // a divider a file left far ahead: one frame, one envelope run
  channels[3][kEnvStep] = 1;
  channels[3][kVolume] = 1000;
  channels[3][kEnvAcc] = INT32_MAX;
  channels[4][kSweepOn] = 0x80;  // the same for the sweep divider
  channels[4][kSweepPeriod] = 1;
  channels[4][kSweepDir] = 1;
  channels[4][kSweepShift] = 7;
  channels[4][kPeriod] = 100;
  channels[4][kSweepAcc] = INT32_MAX;
  ASSERT_EQ(LoadChannels(sound, channels), 0);
  FcSoundFrame(sound);
  EXPECT_EQ(FcSoundRead(sound, 0x4015), 0x60 | 0x01 | 0x08 | 0x10);
}

// A constant volume is worked out from the envelope parameter when a note starts; one restored
// wider than any register holds must not overflow that (the sanitizer build traps it).
TEST_F(FcSound, NoteStartSurvivesAWideRestoredEnvelopeParameter) {
  std::vector<std::array<int32_t, 22>> channels(5);
  for (auto& channel : channels) channel.fill(0);
  channels[0][kFieldEnabled] = 1;
  channels[0][kFieldMode] = 1;  // constant volume
  channels[0][kFieldEnvParam] = 0x40000001;
  ASSERT_EQ(LoadChannels(sound, channels), 0);
  FcSoundWrite(m, 0x4003, 0x08);
  FcSoundFrame(sound);
  EXPECT_EQ(FcSoundRead(sound, 0x4015) & 0x01, 0x01);
}

// The FAMICOM row with a create that keeps the machine it built, in the table while this lives:
// the sound-log player builds the played console's machine through the row and keeps it to itself.
class FcPlayedMachines {
 public:
  FcPlayedMachines() { replaced_ = EmuReplaceConsole(kConsoleFamicom, &row_); }
  ~FcPlayedMachines() {
    EmuReplaceConsole(kConsoleFamicom, replaced_);
    last = nullptr;
  }
  FcPlayedMachines(const FcPlayedMachines&) = delete;
  FcPlayedMachines& operator=(const FcPlayedMachines&) = delete;

  static inline FcMachine* last = nullptr;

 private:
  static EmuMachine* CreateAndKeep(EmuSession& session) {
    EmuMachine* machine = FcConsoleOps.create(session);
    last = static_cast<FcMachine*>(machine);
    return machine;
  }
  static ConsoleOps Row() {
    ConsoleOps row = FcConsoleOps;
    row.create = CreateAndKeep;
    return row;
  }

  ConsoleOps row_ = Row();
  const ConsoleOps* replaced_ = nullptr;
};

// A recorded log starts with the sound chunk; the player finds the console by its code "FC"
// and restores that chunk before the first record.
TEST_F(FcSound, SoundLogHeaderRestoresTheRecordedState) {
  FcSoundInit(sound);
  FcSoundWrite(m, 0x4000, 0x10);
  FcSoundWrite(m, 0x4015, 0x01);
  FcSoundWrite(m, 0x4003, 0x08);
  std::FILE* stream = std::tmpfile();
  ASSERT_EQ(FcSoundSaveState(sound, stream), 0);
  std::vector<uint8_t> file = {'K', 'I', 'V', 'O', ' ', 'S', 'o', 'u', 'n',
                               'd', ' ', 'F', 'i', 'l', 'e', ' ', 'F', 'C'};
  std::vector<uint8_t> chunk(static_cast<std::size_t>(std::ftell(stream)));
  std::rewind(stream);
  ASSERT_EQ(std::fread(chunk.data(), 1, chunk.size(), stream), chunk.size());
  std::fclose(stream);
  file.insert(file.end(), chunk.begin(), chunk.end());
  std::string path = TestWriteFile("fc.snd", file);

  FcSoundInit(sound);  // a fresh unit shows no channel sounding
  ASSERT_EQ(FcSoundRead(sound, 0x4015), 0x60);
  FcPlayedMachines played;
  EmuRunPlan plan;
  plan.path = path;
  EmuSession session(plan);
  LogCapture quiet;
  ASSERT_EQ(EmuLoad(session), 0);
  EXPECT_EQ(session.consoleType, kConsoleSoundLog);
  // The player builds its machine through the FAMICOM row and restores the chunk into it.
  ASSERT_NE(FcPlayedMachines::last, nullptr);
  EXPECT_EQ(FcSoundRead(FcPlayedMachines::last->sound, 0x4015), 0x61);
  EmuUnload(session);
}

}  // namespace
