// Sound generator registers: channel selection, waveform and direct samples, the chunk.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "fixtures/temp_file.h"
#include "pce/bus.h"
#include "pce/console.h"
#include "pce/machine.h"
#include "pce/sound.h"

namespace {

class PsgRegisters : public testing::Test {
 protected:
  void SetUp() override { PsgInit(m); }
  void Write(uint16_t reg, uint8_t value) {
    PceIoWrite(m, static_cast<uint16_t>(0x0800 + reg), value);
  }
  PceMachine m;  // the sound generator alone runs: nothing is loaded
};

TEST_F(PsgRegisters, WaveIndexIsSharedByAllChannels) {
  Write(0, 1);
  Write(6, 0x1F);
  Write(6, 0x00);
  Write(0, 2);
  Write(6, 0x10);
  EXPECT_EQ(m.sound.PsgWave[1][0], 15);
  EXPECT_EQ(m.sound.PsgWave[1][1], -16);
  EXPECT_EQ(m.sound.PsgWave[2][2], 0);
  EXPECT_EQ(m.sound.PsgWaveIndex, 3u);
  EXPECT_EQ(PceIoRead(m, 0x0806), 0);
}

TEST_F(PsgRegisters, DirectModeRingAndItsReset) {
  Write(0, 3);
  Write(4, 0x40);
  Write(6, 0x15);
  EXPECT_EQ(m.sound.PsgDirectWrite[3], 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.sound.PsgDirect[3][i], 5);
  EXPECT_EQ(m.sound.PsgDirect[3][4], 0);
  Write(4, 0x40);  // still direct: the position stays
  EXPECT_EQ(m.sound.PsgDirectWrite[3], 4u);
  Write(4, 0x00);  // leaving direct mode resets it
  EXPECT_EQ(m.sound.PsgDirectWrite[3], 0u);
  Write(6, 0x11);  // back to the waveform
  EXPECT_EQ(m.sound.PsgWave[3][0], 1);
}

TEST_F(PsgRegisters, RegistersLandPerChannelAndGlobally) {
  Write(0, 4);
  Write(2, 0xAB);  // frequency low, channel 4
  Write(1, 0xCC);  // main balance: global
  EXPECT_EQ(m.sound.PsgRegisters[6 * 2 + 4], 0xAB);
  EXPECT_EQ(m.sound.PsgRegisters[6 * 1], 0xCC);
  // Select 7: a per-channel write of register 2 lands on register 3 of channel 1.
  Write(0, 7);
  Write(2, 0x5A);
  EXPECT_EQ(m.sound.PsgRegisters[6 * 3 + 1], 0x5A);
}

TEST_F(PsgRegisters, SamplesForSelectsSixAndSevenGoNowhere) {
  // Those selects name no channel with a waveform or ring; the write must not land elsewhere.
  Write(0, 6);
  Write(4, 0x40);
  Write(6, 0x1F);
  Write(0, 7);
  Write(6, 0x1F);
  EXPECT_EQ(m.sound.PsgWaveIndex, 0u);
  for (int c = 0; c < kPsgChannels; ++c) EXPECT_EQ(m.sound.PsgWave[c][0], -16) << c;
  EXPECT_EQ(m.sound.PsgRegisters[6 * 5 + 0], 0x40);  // register 4 of "channel 6" is register 5 of 0
}

TEST_F(PsgRegisters, AddressesFromSixteenOnAreIgnored) {
  uint8_t before[sizeof m.sound.PsgRegisters];
  std::copy(std::begin(m.sound.PsgRegisters), std::end(m.sound.PsgRegisters), before);
  PsgWrite(m, 0x10, 0x55);
  PsgWrite(m, 0xFFF0, 0x55);
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(m.sound.PsgRegisters)));
}

TEST_F(PsgRegisters, ChunkCarriesTheSquareWaveAfterInit) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  m.sound.PsgWaveIndex = 40;  // what a foreign file may hold: taken modulo the wave length
  ASSERT_EQ(PceStartSoundLog(m, file), 0);
  std::rewind(file);
  char tag[15];
  ASSERT_EQ(std::fread(tag, 1, 15, file), 15u);
  uint8_t channel[32 + 16 + 32];
  ASSERT_EQ(std::fread(channel, 1, sizeof channel, file), sizeof channel);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(channel[48 + i], 0xF0);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(channel[48 + i], 0x10);
  // Read back after changes: everything returns, the direct positions are cleared.
  m.sound.PsgWave[2][3] = 7;
  m.sound.PsgRegisters[6 * 2 + 5] = 0x99;
  m.sound.PsgDirectWrite[1] = 9;
  std::rewind(file);
  EXPECT_EQ(PcePsgLoadState(m, file), 0);
  EXPECT_EQ(m.sound.PsgWave[2][3], -16);
  EXPECT_EQ(m.sound.PsgRegisters[6 * 2 + 5], 0);
  EXPECT_EQ(m.sound.PsgDirectWrite[1], 0u);
  EXPECT_EQ(m.sound.PsgWaveIndex, 8u);
  std::fclose(file);
}

// The player destroys the machine it built when its run ends; the PC-Engine's row with this
// after-frame step keeps a copy of that machine's sound generator for the test to read.
PcePsgState PlayedSound;

void KeepPlayedSound(EmuMachine& machine) { PlayedSound = static_cast<PceMachine&>(machine).sound; }

const ConsoleOps& WatchedPceRow() {
  static const ConsoleOps row = [] {
    ConsoleOps watched = PceConsoleOps;
    watched.sound.afterFrame = KeepPlayedSound;
    return watched;
  }();
  return row;
}

TEST_F(PsgRegisters, SoundLogPlaysBackThroughTheRegisterWrites) {
  // Header, console code, the sound chunk of a machine whose channel 0 wave starts at 9, then
  // records: select channel 2, write its frequency low byte, end of frame.
  m.sound.PsgWave[0][0] = 9;
  std::FILE* chunk = std::tmpfile();
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(PceStartSoundLog(m, chunk), 0);
  std::vector<uint8_t> log = {'K', 'I', 'V', 'O', ' ', 'S', 'o', 'u', 'n',
                              'd', ' ', 'F', 'i', 'l', 'e', ' ', 'P', 'C'};
  long size = std::ftell(chunk);
  std::rewind(chunk);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), chunk), bytes.size());
  std::fclose(chunk);
  log.insert(log.end(), bytes.begin(), bytes.end());
  log.insert(log.end(), {0x00, 0x00, 0x02, 0x02, 0x00, 0x77, 0xFF, 0xFF, 0xFF});
  EmuRunPlan plan;
  plan.path = TestWriteFile("channel.snd", log);
  PlayedSound = PcePsgState{};
  const ConsoleOps* previous = EmuReplaceConsole(kConsolePce, &WatchedPceRow());
  EmuResult result;
  LogCapture capture;
  int32_t status = EmuRun(plan, result);
  EmuReplaceConsole(kConsolePce, previous);
  ASSERT_EQ(status, 0);
  // Playback sets up a machine of its own.
  EXPECT_EQ(PlayedSound.PsgWave[0][0], 9);
  EXPECT_EQ(PlayedSound.PsgRegisters[6 * 2 + 2], 0x77);
}

}  // namespace
