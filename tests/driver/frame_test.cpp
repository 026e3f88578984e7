// The frame hook's timeline: skip, draw, pad and stop, through a console double.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/emu.h"
#include "driver/frame.h"
#include "fixtures/fake_console.h"
#include "fixtures/temp_file.h"

namespace {

class FrameHookTest : public testing::Test {
 protected:
  void SetUp() override { path_ = TestWriteFile("frame.pce", std::vector<uint8_t>(64, 0)); }

  int32_t Run(int32_t skip) {
    EmuSetOption(kOptionFrameSkip, static_cast<uint32_t>(skip));
    EmuRunPlan plan;
    plan.path = path_;
    plan.options = EmuOptionsNow();
    LogCapture log;
    return EmuRun(plan, result_);
  }

  FakeConsoleInstall fake_{kConsolePce};
  std::string path_;
  EmuResult result_;
};

TEST_F(FrameHookTest, SkipEightyDrawsTheEightyFirstAndPressesFromThirty) {
  ASSERT_EQ(Run(80), 0);
  EXPECT_EQ(result_.frames, 81);
  ASSERT_EQ(Fake.renderResults.size(), 81u);
  EXPECT_EQ(std::count(Fake.renderResults.begin(), Fake.renderResults.end(), -1), 80);
  EXPECT_EQ(Fake.renderResults.back(), 0);
  ASSERT_EQ(Fake.padsPerFrame.size(), 81u);
  for (std::size_t frame = 1; frame <= 81; ++frame) {
    EXPECT_EQ(Fake.padsPerFrame[frame - 1], frame >= 30 ? 1u : 0u) << "frame " << frame;
  }
  EXPECT_EQ(result_.width, 256);
  EXPECT_EQ(result_.pixels[0], Fake.paint);
}

TEST_F(FrameHookTest, SkipZeroDrawsAtOnceWithPadsReleased) {
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(result_.frames, 1);
  ASSERT_EQ(Fake.padsPerFrame.size(), 1u);
  EXPECT_EQ(Fake.padsPerFrame[0], 0u);
}

TEST_F(FrameHookTest, WithoutDrawingTheHundredAndFirstFrameStops) {
  Fake.renders = false;
  ASSERT_EQ(Run(80), 0);
  EXPECT_EQ(result_.frames, 101);
  // Nothing drew: the buffer handed on is the cleared one, never leftover memory.
  EXPECT_TRUE(std::all_of(result_.pixels.get(), result_.pixels.get() + result_.width * result_.height,
                          [](uint8_t pixel) { return pixel == 0; }));
}

TEST_F(FrameHookTest, WidthIsRoundedUpToFour) {
  Fake.width = 258;
  Fake.height = 224;
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(result_.width, 260);
  EXPECT_EQ(result_.height, 224);
  // The double paints surface->width bytes of every row: all 260 of the last row are set.
  EXPECT_EQ(result_.pixels[260 * 224 - 1], Fake.paint);
}

TEST_F(FrameHookTest, ASizeChangeReplacesTheBuffer) {
  Fake.sizesDuringRun = {256, 256, 320};
  ASSERT_EQ(Run(2), 0);
  EXPECT_EQ(result_.width, 320);
  EXPECT_EQ(result_.pixels[320 * 240 - 1], Fake.paint);
}

TEST(FrameBuffer, SameSizeKeepsTheBufferAndItsContent) {
  FrameState frame;
  FrameBufferResize(frame, 100, 10);
  ASSERT_NE(frame.buffer, nullptr);
  EXPECT_EQ(frame.width, 100);
  frame.buffer[5] = 7;
  uint8_t* before = frame.buffer.get();
  FrameBufferResize(frame, 100, 10);
  EXPECT_EQ(frame.buffer.get(), before);
  EXPECT_EQ(frame.buffer[5], 7);
  frame.buffer.reset();
  FrameBufferResize(frame, 100, 10);  // same size after a free: a new, cleared buffer
  ASSERT_NE(frame.buffer, nullptr);
  EXPECT_EQ(frame.buffer[5], 0);
}

}  // namespace
