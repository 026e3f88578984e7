// The complete state file: a save and load restore a running machine exactly, and chunks that
// are not this console's are refused.
#include "driver/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/frame.h"
#include "driver/session.h"
#include "famicom/bus.h"
#include "famicom/console.h"
#include "famicom/cpu.h"
#include "famicom/machine.h"
#include "famicom/render.h"
#include "famicom/video.h"
#include "fixtures/state_bytes.h"
#include "fixtures/temp_file.h"

namespace {

// The demo runs in a session of its own, as a real run loads it: its frame hook counts the
// frames and reaches the pads through the console row.
class FcStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    plan_.path = kDemo;
    plan_.frameSkipOverride = 1 << 20;  // nothing is drawn: the run ends at the frame limit
    ASSERT_EQ(LoadDemo(), 0);
  }
  void TearDown() override { EmuUnload(session_); }
  int32_t LoadDemo() {
    LogCapture quiet;
    return EmuLoad(session_);
  }
  FcMachine& Machine() { return static_cast<FcMachine&>(*session_.machine); }
  void RunFrames(int frames) {
    session_.frame.counter = plan_.frameLimit - frames + 1;
    Machine().request = kRequestNone;
    FcCpuRun(Machine());
  }
  std::vector<uint8_t> Save() { return TestStateSave(FcConsoleOps.saveState, *session_.machine); }
  int32_t Load(const std::vector<uint8_t>& bytes) {
    return TestStateLoad(FcConsoleOps.loadState, *session_.machine, bytes);
  }

  const std::string kDemo = std::string(KIVO_SOURCE_DIR) + "/demo/famicom/demo.nes";
  EmuRunPlan plan_;
  EmuSession session_{plan_};
};

TEST_F(FcStateFile, SaveThenLoadContinuesIdentically) {
  RunFrames(40);  // past the button press at frame 30: banks switched, tone started
  std::vector<uint8_t> saved = Save();
  RunFrames(7);
  std::vector<uint8_t> straight = Save();

  EmuUnload(session_);
  ASSERT_EQ(LoadDemo(), 0);
  FcMachine& m = Machine();
  // Leave the fresh machine mid-frame: the timing that is not saved must follow the line
  // counter that is.
  for (int line = 0; line < 120; ++line) FcLineStep(m);
  ASSERT_EQ(Load(saved), 0);
  EXPECT_EQ(m.ppu.line, 245);  // saved as a run returns: at the start of vertical blank
  EXPECT_EQ(m.ppu.PpuRendering, 0);
  EXPECT_EQ(m.ppu.PpuCurLine, kFcIdleLine);
  EXPECT_EQ(m.ppu.PpuVblankHold, 1);
  EXPECT_EQ(Save(), saved);
  RunFrames(7);
  EXPECT_EQ(Save(), straight);
}

TEST_F(FcStateFile, RefusesForeignOrDamagedStates) {
  RunFrames(3);
  std::vector<uint8_t> saved = Save();
  std::vector<uint8_t> wrongTag = saved;
  wrongTag[0] = 'X';
  EXPECT_EQ(Load(wrongTag), -1);
  std::vector<uint8_t> wrongLine = saved;
  wrongLine[18 + 3] = 0x40;  // line counter far outside -1..260
  EXPECT_EQ(Load(wrongLine), -1);
  // A name-table index past the eight 1 KB pieces of video memory.
  std::vector<uint8_t> wrongTable = saved;
  const std::string videoTag = "FAMICOM Video";
  auto video = std::search(wrongTable.begin(), wrongTable.end(), videoTag.begin(), videoTag.end());
  ASSERT_NE(video, wrongTable.end());
  video[13 + 0x2000 + 0x100] = 8;
  EXPECT_EQ(Load(wrongTable), -1);
  std::vector<uint8_t> truncated(saved.begin(), saved.begin() + 200);
  EXPECT_EQ(Load(truncated), -1);
  EXPECT_EQ(Load(saved), 0);
}

// A state file may hold any non-zero byte for a set carry; arithmetic must still add one.
TEST_F(FcStateFile, AnyNonZeroCarryByteAddsOne) {
  RunFrames(1);
  std::vector<uint8_t> saved = Save();
  constexpr std::size_t kCarryAt = 18 + 4 + 11 + 6;  // state tag, line, CPU tag, A X Y S PC
  saved[kCarryAt] = 0x80;
  ASSERT_EQ(Load(saved), 0);
  FcMachine& m = Machine();
  m.memory.ram[0] = 0x69;  // ADC #0, run from RAM
  m.memory.ram[1] = 0x00;
  m.cpu.PC = 0x0000;
  m.cpu.A = 0;
  m.cpu.flagD = 0;
  FcCpuStep(m);
  EXPECT_EQ(m.cpu.A, 1);
}

// A save that cannot write every byte fails, wherever the stream gives out: in a tag, in a
// block, or in the very last field.
TEST_F(FcStateFile, ASaveThatCannotWriteEveryByteFails) {
  RunFrames(1);
  std::vector<uint8_t> saved = Save();
  // The stream holds `room` bytes; a write fails when it is made, not at a later flush.
  auto saveInto = [this](std::vector<uint8_t>& buffer) {
    std::FILE* stream = fmemopen(buffer.data(), buffer.size(), "wb");
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return 0;
    std::setvbuf(stream, nullptr, _IONBF, 0);
    int32_t result = FcConsoleOps.saveState(*session_.machine, stream);
    std::fclose(stream);
    return result;
  };
  for (std::size_t room : {std::size_t{30}, saved.size() / 2, saved.size() - 1}) {
    std::vector<uint8_t> buffer(room);
    EXPECT_EQ(saveInto(buffer), -1) << room;
  }
  std::vector<uint8_t> buffer(saved.size());
  EXPECT_EQ(saveInto(buffer), 0);
  EXPECT_EQ(buffer, saved);
}

}  // namespace
