// State-chunk primitives on StateStream.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver/state.h"
#include "fixtures/temp_file.h"

namespace {

// Points StateStream at a scratch file holding `bytes`, positioned at its start.
class StateFile {
 public:
  explicit StateFile(const std::string& bytes) {
    StateStream = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), StateStream);
    std::rewind(StateStream);
  }
  ~StateFile() {
    std::fclose(StateStream);
    StateStream = nullptr;
  }
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;
};

TEST(StateChunks, WriteThenReadRoundTripsLittleEndian) {
  StateFile file("");
  ASSERT_EQ(StateWriteTag("PC-Engine CPU"), 0);
  ASSERT_EQ(StateWrite8(0xAB), 0);
  ASSERT_EQ(StateWrite16(0x1234), 0);
  ASSERT_EQ(StateWrite32(0xDEADBEEF), 0);
  const uint8_t block[3] = {1, 2, 3};
  ASSERT_EQ(StateWriteBlock(block, 3), 0);
  std::fflush(StateStream);
  EXPECT_EQ(std::ftell(StateStream), 13 + 1 + 2 + 4 + 3);  // no terminator, no padding

  std::rewind(StateStream);
  EXPECT_EQ(StateReadTag("PC-Engine CPU"), 0);
  EXPECT_EQ(StateRead8(), 0xAB);
  std::fseek(StateStream, 14, SEEK_SET);
  EXPECT_EQ(std::fgetc(StateStream), 0x34);  // low byte first
  std::fseek(StateStream, 14, SEEK_SET);
  EXPECT_EQ(StateRead16(), 0x1234);
  EXPECT_EQ(StateRead32(), 0xDEADBEEFu);
  uint8_t read[3] = {};
  EXPECT_EQ(StateReadBlock(read, 3), 0);
  EXPECT_EQ(read[2], 3);
}

TEST(StateChunks, ShortReadsGiveAllOnes) {
  {
    StateFile file(std::string("\x42", 1));
    EXPECT_EQ(StateRead16(), 0xFF42);  // the one byte left, then ones
  }
  {
    StateFile file("");
    EXPECT_EQ(StateRead8(), 0xFF);
    EXPECT_EQ(StateRead16(), 0xFFFF);
    EXPECT_EQ(StateRead32(), 0xFFFFFFFFu);
    uint8_t block[2];
    EXPECT_EQ(StateReadBlock(block, 2), -1);
  }
}

TEST(StateChunks, TagErrorsNameTheExpectedTag) {
  {
    StateFile file("PC-Engine CPX");
    LogCapture log;
    EXPECT_EQ(StateReadTag("PC-Engine CPU"), -1);
    EXPECT_EQ(log.Text(), "  Tag Error PC-Engine CPU\n");
  }
  {
    StateFile file("PC-Eng");
    LogCapture log;
    EXPECT_EQ(StateReadTag("PC-Engine CPU"), -1);
    EXPECT_EQ(log.Text(), "  Error in PC-Engine CPU\n");
  }
}

TEST(StateChunks, NoStreamFailsWrites) {
  StateStream = nullptr;
  EXPECT_EQ(StateWrite8(1), -1);
  EXPECT_EQ(StateWriteTag("x"), -1);
  EXPECT_EQ(StateRead8(), 0xFF);
}

}  // namespace
