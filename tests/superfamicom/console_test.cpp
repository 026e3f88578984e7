// The console as the driver reaches it: its state file, sound-log chunk and options, reset, and
// the edge of the I/O area.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/state.h"
#include "superfamicom/console.h"
#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/io.h"
#include "superfamicom/machine_fixture.h"
#include "superfamicom/memory.h"
#include "superfamicom/ppu.h"
#include "superfamicom/sound_port.h"

namespace {

using SfcConsoleTest = SfcMachineTest;

std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  int c;
  while ((c = std::fgetc(file)) != EOF) text.push_back(static_cast<char>(c));
  return text;
}

TEST_F(SfcConsoleTest, StateFileHoldsTheProcessorAndTagOnlyChunks) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  SfcCpu.A = 0xBEEF;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  StateStream = file;
  EXPECT_EQ(SfcSaveState(), 0);
  std::string text = ReadAll(file);
  EXPECT_EQ(text.size(), 24u + 17u + 14u + 20u + 19u + 19u + 17u);
  EXPECT_EQ(text.substr(0, 41), "SUPER FAMICOM State FileSUPER FAMICOM CPU");
  EXPECT_EQ(text.substr(55), "SUPER FAMICOM MemorySUPER FAMICOM VideoSUPER FAMICOM SoundSUPER FAMICOM Pad");
  SfcCpu.A = 0;
  std::rewind(file);
  EXPECT_EQ(SfcLoadState(), 0);
  EXPECT_EQ(SfcCpu.A, 0xBEEF);
  StateStream = nullptr;
  std::fclose(file);
}

TEST_F(SfcConsoleTest, StateFileMissingAChunkFails) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  StateStream = file;
  SfcSaveState();
  std::string text = ReadAll(file);
  std::fclose(file);
  file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size() - 3, file);  // "SUPER FAMICOM Pad" cut short
  std::rewind(file);
  StateStream = file;
  LogCapture log;
  EXPECT_EQ(SfcLoadState(), -1);
  EXPECT_EQ(log.Text(), "  Error in SUPER FAMICOM Pad\n");
  StateStream = nullptr;
  std::fclose(file);
}

TEST_F(SfcConsoleTest, RowWritesTheSoundChunkAndRoutesOptions) {
  const ConsoleOps* ops = EmuConsoleOps(kConsoleSuperFamicom);
  ASSERT_NE(ops, nullptr);
  EXPECT_STREQ(ops->soundCode, "SF");
  EXPECT_EQ(ops->sound.init, nullptr);  // playback refuses this console's logs
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  StateStream = file;
  EXPECT_EQ(ops->startSoundLog(), 0);
  StateStream = nullptr;
  EXPECT_EQ(ReadAll(file), "SUPER FAMICOM Sound");
  std::fclose(file);
  EmuSetOption(41, 3);
  EmuSetOption(39, 4);
  EXPECT_EQ(SfcOptions[1], 3u);
  EmuSetOption(41, 1);
}

TEST_F(SfcConsoleTest, ResetKeepsMemoriesAndRestartsTheProcessor) {
  Load(SfcTestImage({0xEA}));
  ASSERT_EQ(loadResult_, 0);
  SfcWrite8(0x7E0100, 0x42);
  SfcIoWrite(0x4016, 0x24);
  SfcIoWrite(0x2121, 0);
  SfcIoWrite(0x2122, 0x1F);
  SfcIoWrite(0x2122, 0x00);
  SfcIoWrite(0x2107, 0x10);
  SfcVram[10] = 1;
  SfcCpu.PC = 0x1234;
  SfcCpu.e = 0;
  SfcReset();
  EXPECT_EQ(SfcRead8(0x7E0100), 0x42);
  EXPECT_EQ(SfcIoRead(0x4016), 0x24);
  EXPECT_EQ(SfcCgram[0], 0x001F);
  EXPECT_EQ(SfcBgMapBase[0], 0);
  EXPECT_EQ(SfcVram[10], 0);
  EXPECT_EQ(SfcCpu.PC, 0x8000);
  EXPECT_EQ(SfcCpu.e, 1);
}

// The last I/O byte is followed by battery RAM: a 16-bit access there reaches that RAM for its
// high byte instead of running past the register block.
TEST_F(SfcConsoleTest, SixteenBitAccessAtTheEndOfTheIoArea) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  SfcIoWrite(0x5FFF, 0x34);
  SfcWrite8(0x006000, 0x12);
  EXPECT_EQ(SfcRead16(0x005FFF), 0x1234);
  SfcWrite16(0x005FFF, 0xABCD);
  EXPECT_EQ(SfcIoRead(0x5FFF), 0xCD);
  EXPECT_EQ(SfcRead8(0x700000), 0xAB);
}

}  // namespace
