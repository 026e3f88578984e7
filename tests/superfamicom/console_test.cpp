// The console as the driver reaches it: its state file, sound-log chunk and options, reset, and
// the edge of the I/O area.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/frame.h"
#include "driver/session.h"
#include "driver/state.h"
#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/console.h"
#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/machine.h"
#include "superfamicom/machine_fixture.h"
#include "superfamicom/render.h"
#include "superfamicom/sound.h"
#include "superfamicom/timing.h"
#include "superfamicom/video.h"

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
  m.cpu.A = 0xBEEF;
  m.cpu.intPending = kSfcIntNmi;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(SfcSaveState(m, file), 0);
  // A X Y S PC P (I, X and M set after reset) and the pending interrupts, 16 bits each.
  const char kCpuFields[] = "\xEF\xBE\0\0\0\0\xFF\x01\x00\x80\x34\0\x02\0";
  EXPECT_EQ(ReadAll(file), "SUPER FAMICOM State FileSUPER FAMICOM CPU" +
                               std::string(kCpuFields, sizeof kCpuFields - 1) +
                               "SUPER FAMICOM MemorySUPER FAMICOM VideoSUPER FAMICOM Sound"
                               "SUPER FAMICOM Pad");
  m.cpu.A = 0;
  std::rewind(file);
  EXPECT_EQ(SfcLoadState(m, file), 0);
  EXPECT_EQ(m.cpu.A, 0xBEEF);
  std::fclose(file);
}

// A save that cannot write reports it, whatever chunk it was writing.
TEST_F(SfcConsoleTest, SavesReportAFailedWrite) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  std::FILE* file = std::fopen(TestWriteFile("read-only.sta", {}).c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(SfcSaveState(m, file), -1);
  EXPECT_EQ(EmuConsoleOps(kConsoleSuperFamicom)->startSoundLog(m, file), -1);
  std::fclose(file);
}

TEST_F(SfcConsoleTest, StateFileMissingAChunkFails) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  SfcSaveState(m, file);
  std::string text = ReadAll(file);
  std::fclose(file);
  file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size() - 3, file);  // "SUPER FAMICOM Pad" cut short
  std::rewind(file);
  LogCapture log;
  EXPECT_EQ(SfcLoadState(m, file), -1);
  EXPECT_EQ(log.Text(), "  Error in SUPER FAMICOM Pad\n");
  std::fclose(file);
}

TEST_F(SfcConsoleTest, RowWritesTheSoundChunkAndRoutesOptions) {
  const ConsoleOps* ops = EmuConsoleOps(kConsoleSuperFamicom);
  ASSERT_NE(ops, nullptr);
  EXPECT_STREQ(ops->soundCode, "SF");
  EXPECT_EQ(ops->sound.init, nullptr);  // playback refuses this console's logs
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ops->startSoundLog(m, file), 0);
  EXPECT_EQ(ReadAll(file), "SUPER FAMICOM Sound");
  std::fclose(file);
  ops->setOption(m, 41, 3);
  ops->setOption(m, 39, 4);
  EXPECT_EQ(m.options.stored[1], 3u);
}

// What a cartridge leaves in the machine is gone at the next load of the run (a reload builds
// a new machine); the host's options reach that machine too.
TEST_F(SfcConsoleTest, LoadStartsFromAFreshMachineAndKeepsTheOptions) {
  // Through the driver's load, which makes the machine of each load through the console's row.
  EmuRunPlan plan;
  plan.path = TestWriteFile("test.smc", SfcTestImage({}));
  plan.frameSkipOverride = 0;
  plan.options.value[42] = 9;
  plan.options.set[42] = true;
  EmuSession session(plan);
  LogCapture quiet;
  ASSERT_EQ(EmuLoad(session), 0);
  ASSERT_EQ(session.console, EmuConsoleOps(kConsoleSuperFamicom));
  session.console->run(*session.machine);  // stops at line 256
  SfcMachine& first = static_cast<SfcMachine&>(*session.machine);
  SfcIoWrite(first, 0x2121, 7);
  SfcIoWrite(first, 0x2122, 0x1F);
  SfcIoWrite(first, 0x2122, 0x7C);
  SfcIoWrite(first, 0x2115, 0x81);
  SfcIoWrite(first, 0x2116, 0x34);
  SfcIoWrite(first, 0x2102, 9);
  SfcIoWrite(first, 0x2104, 1);
  first.renderer.frameCount = 3;

  // A reload request, as the driver answers it.
  EmuUnload(session);
  ASSERT_EQ(EmuLoad(session), 0);
  const SfcMachine& next = static_cast<SfcMachine&>(*session.machine);
  EXPECT_EQ(next.ppu.cgram[7], 0);
  EXPECT_EQ(next.ppu.vramMode, 0);
  EXPECT_EQ(next.ppu.vramIncrement, 0);
  EXPECT_EQ(next.ppu.vramAddress, 0);
  EXPECT_EQ(next.ppu.oamAddress, 0);
  EXPECT_EQ(next.ppu.oamLatch, 0);
  EXPECT_EQ(next.timing.lineCounter, 0);
  EXPECT_EQ(next.timing.renderFirstLine, 0);
  EXPECT_EQ(next.timing.renderLastLine, 0);
  EXPECT_EQ(next.renderer.frameCount, 0);
  EXPECT_EQ(next.options.stored[2], 9u);
  EmuUnload(session);
}

TEST_F(SfcConsoleTest, ResetKeepsMemoriesAndRestartsTheProcessor) {
  Load(SfcTestImage({0xEA}));
  ASSERT_EQ(loadResult_, 0);
  SfcWrite8(m, 0x7E0100, 0x42);
  SfcIoWrite(m, 0x4016, 0x24);
  SfcIoWrite(m, 0x2121, 0);
  SfcIoWrite(m, 0x2122, 0x1F);
  SfcIoWrite(m, 0x2122, 0x00);
  SfcIoWrite(m, 0x2107, 0x10);
  m.ppu.vram[10] = 1;
  m.cpu.PC = 0x1234;
  m.cpu.flagE = 0;
  SfcReset(m);
  EXPECT_EQ(SfcRead8(m, 0x7E0100), 0x42);
  EXPECT_EQ(SfcIoRead(m, 0x4016), 0x24);
  EXPECT_EQ(m.ppu.cgram[0], 0x001F);
  EXPECT_EQ(m.ppu.bgMapBase[0], 0);
  EXPECT_EQ(m.ppu.vram[10], 0);
  EXPECT_EQ(m.cpu.PC, 0x8000);
  EXPECT_EQ(m.cpu.flagE, 1);
}

// The last I/O byte is followed by battery RAM: a 16-bit access there reaches that RAM for its
// high byte instead of running past the register block.
TEST_F(SfcConsoleTest, SixteenBitAccessAtTheEndOfTheIoArea) {
  Load(SfcTestImage({}));
  ASSERT_EQ(loadResult_, 0);
  SfcIoWrite(m, 0x5FFF, 0x34);
  SfcWrite8(m, 0x006000, 0x12);
  EXPECT_EQ(SfcRead16(m, 0x005FFF), 0x1234);
  SfcWrite16(m, 0x005FFF, 0xABCD);
  EXPECT_EQ(SfcIoRead(m, 0x5FFF), 0xCD);
  EXPECT_EQ(SfcRead8(m, 0x700000), 0xAB);
}

}  // namespace
