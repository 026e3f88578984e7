// Console detection, sibling names and the option routing of the driver.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/emu.h"
#include "driver/session.h"
#include "fixtures/fake_console.h"
#include "fixtures/temp_file.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& head, std::size_t size) {
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.resize(size, 0x00);
  return bytes;
}

struct DetectionCase {
  const char* name;
  std::string head;
  std::size_t size;
  int32_t expected;
};

class Detection : public testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, ContentThenNameEndings) {
  const DetectionCase& c = GetParam();
  std::string path = TestWriteFile(c.name, Bytes(c.head, c.size));
  LogCapture log;
  EXPECT_EQ(CheckRom(path.c_str()), c.expected);
}

const std::string kNes("NES\x1A", 4);
// Written out here, so that a changed tag in the code fails this test: logs already made keep it.
const std::string kSoundTag = "KIVO Sound File ";

INSTANTIATE_TEST_SUITE_P(
    Driver, Detection,
    testing::Values(DetectionCase{"game.pce", kNes, 64, 2},  // iNES header beats .pce
                    DetectionCase{"game.gb", kNes, 64, 3},   // name ending beats header
                    DetectionCase{"game.SMD", "", 64, 4}, DetectionCase{"game.smc", kNes, 64, 4},
                    DetectionCase{"tune.bin", kSoundTag, 17, 5},
                    DetectionCase{"x.gbc", kSoundTag, 17, 3},
                    DetectionCase{"game.xyz", "", 17, 1},    // anything else: PC-Engine
                    DetectionCase{"plain.nes", "", 64, 1},   // .nes without header
                    DetectionCase{"short.pce", "", 16, -1},  // fewer than 17 bytes
                    DetectionCase{"mixed.GbC", "", 17, 3}, DetectionCase{"sgbfile.sgb", "", 17, 3}),
    [](const testing::TestParamInfo<DetectionCase>& row) {
      std::string name = row.param.name;
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

TEST(DriverDetection, LogsEachStepAndMissingFile) {
  std::string path = TestWriteFile("log.nes", Bytes(kNes, 32));
  {
    LogCapture log;
    ASSERT_EQ(CheckRom(path.c_str()), 2);
    EXPECT_EQ(log.Text(), "Check ROM\n  Opening " + path + "\n  Reading Header\n  Type = 2\n" +
                              "  Closing " + path + "\n");
  }
  {
    LogCapture log;
    std::string missing = TestPath("missing.pce");
    EXPECT_EQ(CheckRom(missing.c_str()), -1);
    EXPECT_EQ(log.Text(), "Check ROM\n  Opening " + missing + "\n  ... Failed\n");
  }
  {
    std::string shortFile = TestWriteFile("tiny.pce", Bytes("", 16));
    LogCapture log;
    EXPECT_EQ(CheckRom(shortFile.c_str()), -1);
    EXPECT_EQ(log.Text(), "Check ROM\n  Opening " + shortFile +
                              "\n  Reading Header\n  ... Failed\n  Closing " + shortFile + "\n");
  }
}

TEST(DriverSiblingName, ReplacesTheLastDotAndAlwaysBansWriting) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"C:\\roms\\game.pce", "C:\\roms\\game.sta"},
      {"C:\\ro.ms\\game", "C:\\ro.sta"},  // a dot in a folder name counts
      {"game", "game.sta"},
      {"a.b.c", "a.b.sta"},
  };
  for (const Case& c : cases) {
    char name[kEmuPathSize];
    EXPECT_EQ(BuildSiblingName(name, c.source, ".sta"), -1);
    EXPECT_STREQ(name, c.expected) << c.source;
  }
}

TEST(DriverSiblingName, StaysInsideTheBufferForLongNames) {
  std::string longName(1500, 'x');
  char name[kEmuPathSize + 8];
  std::memset(name, 0x5A, sizeof name);
  BuildSiblingName(name, longName.c_str(), ".sav");
  EXPECT_EQ(std::strlen(name), static_cast<std::size_t>(kEmuPathSize - 1));
  std::string fits = std::string(1019, 'y') + ".pce";
  BuildSiblingName(name, fits.c_str(), ".sav");
  EXPECT_EQ(std::string(name).substr(1015), "yyyy.sav");
  std::string cut = std::string(1020, 'y') + ".pce";  // the new name is cut to 1023 characters
  BuildSiblingName(name, cut.c_str(), ".sav");
  EXPECT_EQ(std::string(name).substr(1016), "yyyy.sa");
  EXPECT_EQ(name[kEmuPathSize], 0x5A);  // nothing written past the 1024 bytes
}

// A run of the file on the console double, with the options as set now.
int32_t RunFile(const std::string& path) {
  EmuRunPlan plan;
  plan.path = path;
  plan.options = EmuOptionsNow();
  EmuResult result;
  return EmuRun(plan, result);
}

TEST(DriverOptions, ReachTheConsoleOfTheirRangeWhenItsMachineIsBuilt) {
  FakeConsoleInstall fake(kConsolePce);  // the double takes the PC-Engine ids 4..11
  std::string path = TestWriteFile("options.pce", Bytes("", 64));
  EmuSetOption(11, 1);
  EmuSetOption(4, 7372);
  EmuSetOption(2, 5);
  EmuSetOption(13, 5);
  EmuSetOption(12, 5);
  EXPECT_TRUE(Fake.options.empty());  // nothing reaches a console outside a run
  LogCapture log;
  ASSERT_EQ(RunFile(path), 0);
  ASSERT_EQ(Fake.options.size(), 2u);  // in id order, before the load
  EXPECT_EQ(Fake.options[0], (std::pair<int32_t, uint32_t>{4, 7372}));
  EXPECT_EQ(Fake.options[1], (std::pair<int32_t, uint32_t>{11, 1}));
  EmuSetOption(4, 7373);  // the built-in slice again, for the tests after this one

  EmuSetOption(1, 80);
  EmuRunPlan plan;
  plan.options = EmuOptionsNow();
  EXPECT_EQ(EmuFrameSkipOf(plan), 80);
  plan.frameSkipOverride = 3;
  EXPECT_EQ(EmuFrameSkipOf(plan), 3);
}

TEST(DriverRequests, StopTwiceKeepsQuit) {
  EmuMachine machine;
  machine.running = -1;
  EmuRequestStop(machine);
  EmuRequestStop(machine);
  EXPECT_EQ(machine.request, kRequestQuit);
  EXPECT_EQ(machine.running, 0);
  machine.request = kRequestReset;  // a pending request is never replaced
  machine.running = -1;
  EmuRequestStop(machine);
  EXPECT_EQ(machine.request, kRequestReset);
  EXPECT_EQ(machine.running, -1);
}

TEST(DriverRun, LoadsRunsOnceAndUnloads) {
  FakeConsoleInstall fake(kConsolePce);
  std::string path = TestWriteFile("run.pce", Bytes("", 64));
  LogCapture log;
  EXPECT_EQ(RunFile(path), 0);
  EXPECT_EQ(Fake.loads, 1);
  EXPECT_EQ(Fake.runs, 1);
  EXPECT_EQ(Fake.unloads, 1);

  Fake.loadResult = -1;
  EXPECT_EQ(RunFile(path), -1);
  EXPECT_EQ(Fake.runs, 1);
}

TEST(DriverRun, NamesTheSiblingFilesOnLoad) {
  FakeConsoleInstall fake(kConsolePce);
  std::string path = TestWriteFile("run.pce", Bytes("", 64));
  LogCapture log;
  EmuRunPlan plan;
  plan.path = path;
  EmuSession session(plan);
  ASSERT_EQ(EmuLoad(session), 0);
  EXPECT_STREQ(session.stateFileName, TestPath("run.sta").c_str());
  EXPECT_STREQ(session.soundFileName, TestPath("run.snd").c_str());
  EmuUnload(session);
}

TEST(DriverRun, AFailedRequestUnloadsTheConsole) {
  FakeConsoleInstall fake(kConsolePce);
  std::string path = TestWriteFile("request.pce", Bytes("", 64));
  TestWriteFile("request.sta", Bytes("", 4));
  LogCapture log;
  Fake.firstRequest = kRequestLoadState;
  Fake.loadStateResult = -1;
  EXPECT_EQ(RunFile(path), -1);
  EXPECT_EQ(Fake.loads, 1);
  EXPECT_EQ(Fake.unloads, 1);
}

TEST(DriverRun, RefusesPathsThatDoNotFit) {
  FakeConsoleInstall fake(kConsolePce);
  EXPECT_EQ(RunFile(std::string(kEmuPathSize, 'a')), -1);
  EXPECT_EQ(Fake.loads, 0);
}

TEST(DriverRun, ConsoleTableHasFiveRows) {
  for (int32_t kind = kConsolePce; kind <= kConsoleSoundLog; ++kind) {
    ASSERT_NE(EmuConsoleOps(kind), nullptr);
    EXPECT_NE(EmuConsoleOps(kind)->load, nullptr);
  }
  EXPECT_EQ(EmuConsoleOps(0), nullptr);
  EXPECT_EQ(EmuConsoleOps(6), nullptr);
}

}  // namespace
