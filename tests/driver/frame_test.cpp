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
  void SetUp() override {
    path_ = TestWriteFile("frame.pce", std::vector<uint8_t>(64, 0));
    FrameCounter = 0;
    FrameBufferResize(320, 240);
  }
  void TearDown() override { FrameBufferFree(); }

  int32_t Run(int32_t skip) {
    EmuSetOption(kOptionFrameSkip, static_cast<uint32_t>(skip));
    LogCapture log;
    return EmuRun(path_.c_str());
  }

  FakeConsoleInstall fake_{kConsolePce};
  std::string path_;
};

TEST_F(FrameHookTest, SkipEightyDrawsTheEightyFirstAndPressesFromThirty) {
  ASSERT_EQ(Run(80), 0);
  EXPECT_EQ(FrameCounter, 81);
  ASSERT_EQ(Fake.renderResults.size(), 81u);
  EXPECT_EQ(std::count(Fake.renderResults.begin(), Fake.renderResults.end(), -1), 80);
  EXPECT_EQ(Fake.renderResults.back(), 0);
  ASSERT_EQ(Fake.padsPerFrame.size(), 81u);
  for (std::size_t frame = 1; frame <= 81; ++frame) {
    EXPECT_EQ(Fake.padsPerFrame[frame - 1], frame >= 30 ? 1u : 0u) << "frame " << frame;
  }
  EXPECT_EQ(FrameWidth, 256);
  EXPECT_EQ(FrameBuffer[0], Fake.paint);
}

TEST_F(FrameHookTest, SkipZeroDrawsAtOnceWithPadsReleased) {
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(FrameCounter, 1);
  ASSERT_EQ(Fake.padsPerFrame.size(), 1u);
  EXPECT_EQ(Fake.padsPerFrame[0], 0u);
}

TEST_F(FrameHookTest, WithoutDrawingTheHundredAndFirstFrameStops) {
  Fake.renders = false;
  ASSERT_EQ(Run(80), 0);
  EXPECT_EQ(FrameCounter, 101);
  // Nothing drew: the buffer handed on is the cleared one, never leftover memory.
  EXPECT_TRUE(std::all_of(FrameBuffer, FrameBuffer + FrameWidth * FrameHeight,
                          [](uint8_t pixel) { return pixel == 0; }));
}

TEST_F(FrameHookTest, WidthIsRoundedUpToFour) {
  Fake.width = 258;
  Fake.height = 224;
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(FrameWidth, 260);
  EXPECT_EQ(FrameHeight, 224);
  // The double paints surface->width bytes of every row: all 260 of the last row are set.
  EXPECT_EQ(FrameBuffer[260 * 224 - 1], Fake.paint);
}

TEST_F(FrameHookTest, ASizeChangeReplacesTheBuffer) {
  Fake.sizesDuringRun = {256, 256, 320};
  ASSERT_EQ(Run(2), 0);
  EXPECT_EQ(FrameWidth, 320);
  EXPECT_EQ(FrameBuffer[320 * 240 - 1], Fake.paint);
}

TEST(FrameBuffer, SameSizeKeepsTheBufferAndItsContent) {
  FrameBufferResize(100, 10);
  ASSERT_NE(FrameBuffer, nullptr);
  EXPECT_EQ(FrameWidth, 100);
  FrameBuffer[5] = 7;
  uint8_t* before = FrameBuffer;
  FrameBufferResize(100, 10);
  EXPECT_EQ(FrameBuffer, before);
  EXPECT_EQ(FrameBuffer[5], 7);
  FrameBufferFree();
  FrameBufferResize(100, 10);  // same size after a free: a new, cleared buffer
  ASSERT_NE(FrameBuffer, nullptr);
  EXPECT_EQ(FrameBuffer[5], 0);
  FrameBufferFree();
}

}  // namespace
