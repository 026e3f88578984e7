// The sound registers, the channel model's decoding and frame step, and the sound log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "driver/emu.h"
#include "driver/noise.h"
#include "fixtures/temp_file.h"
#include "fixtures/test_run.h"
#include "gameboy/machine.h"

namespace {

// Each test gets a new machine with its sound state initialised and no cartridge loaded.
class GbSoundTest : public testing::Test {
 protected:
  void SetUp() override { GbSoundInit(m.sound); }
  GbMachine m;
};

TEST_F(GbSoundTest, RegistersReadBackWhatWasWritten) {
  GbIoWrite(m, 0xFF26, 0x8F);
  EXPECT_EQ(GbIoRead(m, 0xFF26), 0x8F);
  GbIoWrite(m, 0xFF30, 0x3C);
  // Each byte holds two samples, high nibble first, and a nibble n becomes 2n - 16: 3 gives -10
  // and 12 gives 8.
  EXPECT_EQ(m.sound.waveTable[0], -10);
  EXPECT_EQ(m.sound.waveTable[1], 8);
}

TEST_F(GbSoundTest, WritesDecodeIntoTheChannels) {
  GbSoundWrite(m, 0xFF11, 0x40);
  EXPECT_EQ(m.sound.soundChannel[0].lengthLoad, 16);
  EXPECT_EQ(m.sound.soundChannel[0].waveform, 1);
  GbSoundWrite(m, 0xFF1C, 0x40);
  EXPECT_EQ(m.sound.soundChannel[2].volume, 4);
  GbSoundWrite(m, 0xFF22, 0x21);  // d = 2, shift 2
  EXPECT_EQ(m.sound.soundChannel[3].frequency, 2048 - 8);
  // The low nibble routes channels to SO1 and the high nibble to SO2: 0x21 sets bit 0 (channel 0)
  // and bit 5 (channel 1).
  GbSoundWrite(m, 0xFF25, 0x21);
  EXPECT_EQ(m.sound.soundChannel[0].so1Output, 1);
  EXPECT_EQ(m.sound.soundChannel[1].so2Output, 1);
  EXPECT_EQ(m.sound.soundChannel[1].so1Output, 0);
  // One write appends two samples, one for each output, and moves the index past them; the slot
  // after them must still be 0.
  int32_t index = m.sound.volumeIndex;
  GbSoundWrite(m, 0xFF24, 0x77);
  EXPECT_EQ(m.sound.volumeSamples[index], 7);
  EXPECT_EQ(m.sound.volumeSamples[index + 1], 7);
  EXPECT_EQ(m.sound.volumeSamples[index + 2], 0);
  EXPECT_EQ(m.sound.volumeIndex, index + 2);
}

TEST_F(GbSoundTest, FrameStepClampsEnvelopeAndSweep) {
  GbSoundWrite(m, 0xFF12, 0xF9);  // volume 15, up, period 1
  for (int frame = 0; frame < 10; ++frame) GbSoundFrame(m.sound);
  EXPECT_EQ(m.sound.soundChannel[0].volume, 15);

  GbSoundWrite(m, 0xFF10, 0x11);  // period 1, up, shift 1
  GbSoundWrite(m, 0xFF13, 0xFF);
  GbSoundWrite(m, 0xFF14, 0x87);  // frequency 2047, trigger with length
  // The upward sweep would give 2047 + (2047 >> 1) = 3070, past the 11-bit limit, so the step
  // keeps the frequency and ends the sound. Starting from 40 shows that the zero comes from this
  // step.
  m.sound.soundChannel[0].lengthCounter = 40;
  GbSoundFrame(m.sound);
  EXPECT_EQ(m.sound.soundChannel[0].frequency, 2047);
  EXPECT_EQ(m.sound.soundChannel[0].lengthCounter, 0);
}

// Every load gets the table a fresh process gets, whatever drew from the C library's generator
// in between.
TEST_F(GbSoundTest, NoiseTableIsTheSameAtEveryInitialisation) {
  std::vector<int8_t> first(GbNoiseTable().begin(), GbNoiseTable().end());
  for (int draw = 0; draw < 5; ++draw) std::rand();
  std::vector<int8_t> again(kGbNoiseSamples);
  EmuFillNoiseTable(again.data(), again.size());
  EXPECT_TRUE(first == again);
  EXPECT_TRUE(
      std::all_of(first.begin(), first.end(), [](int8_t v) { return v >= -16 && v <= 16; }));
  EXPECT_NE(std::count(first.begin(), first.end(), first[0]), kGbNoiseSamples) << "not noise";
}

TEST_F(GbSoundTest, EveryWriteIsRecordedWhileALogIsOpen) {
  std::string path = TestPath("record.snd");
  TestRun run(kConsoleGameboy, m);
  // A reference to the session's own pointer, so assigning it opens and closes the log for the
  // running machine.
  std::FILE*& log = run.session().soundLog;
  log = std::fopen(path.c_str(), "wb");
  ASSERT_NE(log, nullptr);
  GbIoWrite(m, 0xFF12, 0xF3);
  GbIoWrite(m, 0xFF3F, 0x01);
  // Closing flushes the records before the file is read back; clearing the pointer then leaves the
  // session no dangling stream.
  std::fclose(log);
  log = nullptr;
  // Three bytes for each write, in order: address low, address high, value.
  EXPECT_EQ(TestReadFile(path), (std::vector<uint8_t>{0x12, 0xFF, 0xF3, 0x3F, 0xFF, 0x01}));
}

}  // namespace
