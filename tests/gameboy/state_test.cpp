// The GAMEBOY state file: a round trip, and chunks from outside that must not be trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cart_fixture.h"
#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/soundlog.h"
#include "driver/state.h"
#include "fixtures/state_bytes.h"
#include "fixtures/temp_file.h"
#include "gameboy/console.h"
#include "gameboy/machine.h"

namespace {

class GbStateTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GbTestLoad(m, "state.gbc", GbCart(0x10, 2, 3, 0x80)), 0); }
  void TearDown() override { GbUnload(m); }

  GbMachine m;

  std::vector<uint8_t> Save() { return TestStateSave(GbSaveState, m); }
  int32_t Load(const std::vector<uint8_t>& bytes) { return TestStateLoad(GbLoadState, m, bytes); }
  static std::size_t Find(const std::vector<uint8_t>& bytes, const std::string& tag) {
    return static_cast<std::size_t>(
        std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end()) - bytes.begin());
  }
  static void Put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
};

TEST_F(GbStateTest, RoundTripRestoresEveryDevice) {
  GbBusWrite(m, 0x2000, 5);     // ROM bank 5
  GbBusWrite(m, 0x4000, 0x09);  // clock register 1 (minutes)
  GbBusWrite(m, 0xA000, 33);
  GbIoWrite(m, 0xFF70, 3);  // work-RAM bank 3
  GbBusWrite(m, 0xD123, 0x99);
  GbIoWrite(m, 0xFF4F, 1);  // video-RAM bank 1
  GbBusWrite(m, 0x8001, 0x44);
  GbIoWrite(m, 0xFF68, 0x81);
  GbIoWrite(m, 0xFF69, 0x55);
  GbIoWrite(m, 0xFF12, 0xA5);
  GbIoWrite(m, 0xFF00, 0x20);
  m.cpu.PC = 0x4321;
  m.cpu.r[kGbRegD] = 0x77;
  GbCpuUnpackFlags(m, 0xB0);
  m.cpu.speedFactor = 2;
  std::vector<uint8_t> saved = Save();
  // The chunks' fields, in bytes: the layout stays what earlier saves wrote.
  EXPECT_EQ(saved.size(), (18 + 4 + 4 + 512) +                // state file
                              (11 + 2 + 2 + 1 + 3 * 2 + 9) +  // CPU
                              (14 + 4 * 8192 + 2 * 8192 + 32768 + 16 * 4 + 5 * 4 + 5) +  // memory
                              (13 + 4 + 4 + 256 + 64 + 64 * 2) +                         // video
                              (13 + 32 + 5 * 24 * 4 + 4 * 4) +                           // sound
                              (11 + 1 + 4 + 4 + 1 + 1));                                 // pad

  GbReset(m);
  GbBusWrite(m, 0x2000, 1);
  m.cpu.speedFactor = 1;
  ASSERT_EQ(Load(saved), 0);
  EXPECT_EQ(GbBusRead(m, 0x7FFE), 5);
  EXPECT_EQ(GbBusRead(m, 0xB000), 33);
  EXPECT_EQ(GbBusRead(m, 0xD123), 0x99);
  EXPECT_EQ(GbBusRead(m, 0x8001), 0x44);
  EXPECT_EQ(m.lcd.paletteRam[0], 0x5500 | (0x7FFF & 0xFF));
  EXPECT_EQ(m.sound.soundChannel[0].initialVolume, 0x0A);
  EXPECT_EQ(GbIoRead(m, 0xFF00), 0x1F);
  EXPECT_EQ(m.cpu.PC, 0x4321);
  EXPECT_EQ(m.cpu.r[kGbRegD], 0x77);
  EXPECT_EQ(GbCpuPackFlags(m), 0xB0);
  EXPECT_EQ(m.cpu.CPUMode, 72);
  EXPECT_EQ(Save(), saved);
  GbBusWrite(m, 0xA456, 12);  // the clock register is still the one selected
  EXPECT_EQ(GbClockRead(m.cartridge, 1), 12);
}

TEST_F(GbStateTest, ValuesThatNameNothingFailTheRead) {
  GbIoWrite(m, 0xFF22, 0xF7);  // the noise frequency far below 0 until the next frame: still saved
  std::vector<uint8_t> saved = Save();
  std::size_t memory = Find(saved, "GAMEBOY Memory") + 14;
  std::size_t firstSlot = memory + 4 * 8192 + 2 * 8192 + 32768;
  std::size_t sound = Find(saved, "GAMEBOY Sound") + 13 + 32;
  struct Case {
    const char* name;
    std::size_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"speed factor", 18 + 4, 3},
      {"slot past the end", firstSlot, 9999},
      {"ROM bank the cartridge lacks", firstSlot + 4, 4 * 8},
      {"waveform number", sound, 7},
      {"volume-sample position", sound + 4 * (24 * 4 + 1), 8192},
      {"envelope period", sound + 4 * 19, 0xFFFFFFFF},
      {"volume", sound + 4 * 5, 0x7FFFFFFF},
      {"clock register that does not exist", firstSlot + 64 + 16, 8 + 5},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = saved;
    Put32(bad, c.at, c.value);
    EXPECT_EQ(Load(bad), -1) << c.name;
  }
  EXPECT_EQ(Load(saved), 0);
}

// Earlier saves ignored a failed write unless it hit a tag; now any write that fails fails
// the save, the last byte of the last chunk included.
TEST_F(GbStateTest, AWriteThatFailsAnywhereFailsTheSave) {
  std::size_t size = Save().size();
  std::vector<char> buffer(size);
  for (std::size_t room : {size, size - 1, size / 2}) {
    std::FILE* stream = fmemopen(buffer.data(), room, "wb");
    ASSERT_NE(stream, nullptr);
    std::setvbuf(stream, nullptr, _IONBF, 0);  // every write reaches the buffer at once
    EXPECT_EQ(GbSaveState(m, stream), room == size ? 0 : -1) << room << " of " << size;
    std::fclose(stream);
  }
}

TEST_F(GbStateTest, TickPastTheEndOfALineIsFoldedBackSoFramesStillEnd) {
  std::vector<uint8_t> saved = Save();
  Put32(saved, Find(saved, "GAMEBOY Video") + 13 + 4, 1000);
  ASSERT_EQ(Load(saved), 0);
  EXPECT_EQ(m.lcd.lineTick, 1000 % 12);
}

TEST(GbStateBanksTest, BanksPastTheSlotTableAndOddRegistersStayInsideTheRom) {
  LogCapture log;
  auto machine = std::make_unique<GbMachine>();
  GbMachine& m = *machine;
  // ROM banks from 256 on have slot numbers of their own and come back from a state file.
  std::string big = TestWriteFile("big.gb", GbTestCart(GbCart(0x19, 8)));
  ASSERT_EQ(GbTestLoadFile(m, big), 0);
  GbBusWrite(m, 0x3000, 1);
  GbBusWrite(m, 0x2000, 2);
  std::vector<uint8_t> saved = TestStateSave(GbSaveState, m);
  GbBusWrite(m, 0x3000, 0);
  ASSERT_EQ(TestStateLoad(GbLoadState, m, saved), 0);
  EXPECT_EQ(GbBusRead(m, 0x7FFE) | GbBusRead(m, 0x7FFF) << 8, 0x102);
  GbUnload(m);

  // A bank register from a file can hold any value; the next select still wraps into the ROM.
  std::string small = TestWriteFile("small.gb", GbTestCart(GbCart(0x01, 2)));
  ASSERT_EQ(GbTestLoadFile(m, small), 0);
  std::vector<uint8_t> bytes = TestStateSave(GbSaveState, m);
  std::size_t low =
      static_cast<std::size_t>(std::search(bytes.begin(), bytes.end(), std::begin("GAMEBOY Memory"),
                                           std::end("GAMEBOY Memory") - 1) -
                               bytes.begin()) +
      14 + 8192 + 2 * 8192 + 32768 + 16 * 4 + 8;
  for (int i = 0; i < 4; ++i) bytes[low + i] = 0xFF;
  ASSERT_EQ(TestStateLoad(GbLoadState, m, bytes), 0);
  GbBusWrite(m, 0x4000, 0);  // mode 0: selects low | high, 0xFFFFFFFF wraps to bank 7 of 8
  EXPECT_EQ(GbBusRead(m, 0x7FFE), 7);
  GbUnload(m);
}

// The player builds and drops its GAMEBOY machine inside the run, so a copy of the row stands in
// for the GAMEBOY's and looks at that machine's sound registers after the first frame of records.
struct FirstFrameSound {
  int frames = 0;
  uint8_t nr50 = 0, nr51 = 0;
};
FirstFrameSound playedSound;

void LookAfterFrame(EmuMachine& machine) {
  const GbMachine& m = static_cast<GbMachine&>(machine);
  if (playedSound.frames++ == 0) {
    playedSound.nr50 = m.sound.soundRegs[0x24];
    playedSound.nr51 = m.sound.soundRegs[0x25];
  }
  GbConsoleOps.sound.afterFrame(machine);
}

TEST(GbSoundLogTest, PlaysAGameboyLogThroughTheDriver) {
  std::string path = TestPath("music.snd");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(kSoundLogTag, 1, kSoundLogTagLength, file);
  std::fwrite("GB", 1, 2, file);
  auto sound = std::make_unique<GbSoundState>();
  GbSoundInit(*sound);
  ASSERT_EQ(StatePass(file, StateIo::Direction::kSave, *sound, GbSoundSerialize), 0);
  const uint8_t records[] = {0x24, 0xFF, 0x35, 0xFF, 0xFF, 0xFF};
  std::fwrite(records, 1, sizeof records, file);
  std::fclose(file);

  ConsoleOps looking = GbConsoleOps;
  looking.sound.afterFrame = LookAfterFrame;
  const ConsoleOps* row = EmuReplaceConsole(kConsoleGameboy, &looking);
  playedSound = {};
  EmuRunPlan plan;
  plan.path = path;
  EmuResult result;
  LogCapture log;
  int32_t status = EmuRun(plan, result);
  EmuReplaceConsole(kConsoleGameboy, row);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(result.console, kConsoleSoundLog);
  ASSERT_GT(playedSound.frames, 0);
  EXPECT_EQ(playedSound.nr50, 0x35);
  EXPECT_EQ(playedSound.nr51, 0);
}

}  // namespace
