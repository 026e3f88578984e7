// State-chunk primitives on an open file.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver/state.h"
#include "fixtures/temp_file.h"

namespace {

// A scratch file holding `bytes`, positioned at its start.
class StateFile {
 public:
  explicit StateFile(const std::string& bytes) : stream(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
  }
  ~StateFile() { std::fclose(stream); }
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;

  std::FILE* const stream;
};

TEST(StateChunks, WriteThenReadRoundTripsLittleEndian) {
  StateFile file("");
  ASSERT_EQ(StateWriteTag(file.stream, "PC-Engine CPU"), 0);
  ASSERT_EQ(StateWrite8(file.stream, 0xAB), 0);
  ASSERT_EQ(StateWrite16(file.stream, 0x1234), 0);
  ASSERT_EQ(StateWrite32(file.stream, 0xDEADBEEF), 0);
  const uint8_t block[3] = {1, 2, 3};
  ASSERT_EQ(StateWriteBlock(file.stream, block, 3), 0);
  std::fflush(file.stream);
  EXPECT_EQ(std::ftell(file.stream), 13 + 1 + 2 + 4 + 3);  // no terminator, no padding

  std::rewind(file.stream);
  EXPECT_EQ(StateReadTag(file.stream, "PC-Engine CPU"), 0);
  EXPECT_EQ(StateRead8(file.stream), 0xAB);
  std::fseek(file.stream, 14, SEEK_SET);
  EXPECT_EQ(std::fgetc(file.stream), 0x34);  // low byte first
  std::fseek(file.stream, 14, SEEK_SET);
  EXPECT_EQ(StateRead16(file.stream), 0x1234);
  EXPECT_EQ(StateRead32(file.stream), 0xDEADBEEFu);
  uint8_t read[3] = {};
  EXPECT_EQ(StateReadBlock(file.stream, read, 3), 0);
  EXPECT_EQ(read[2], 3);
}

TEST(StateChunks, ShortReadsGiveAllOnes) {
  {
    StateFile file(std::string("\x42", 1));
    EXPECT_EQ(StateRead16(file.stream), 0xFFFF);  // a value the file cannot complete is all ones
  }
  {
    StateFile file("");
    EXPECT_EQ(StateRead8(file.stream), 0xFF);
    EXPECT_EQ(StateRead16(file.stream), 0xFFFF);
    EXPECT_EQ(StateRead32(file.stream), 0xFFFFFFFFu);
    uint8_t block[2];
    EXPECT_EQ(StateReadBlock(file.stream, block, 2), -1);
  }
}

TEST(StateChunks, TagErrorsNameTheExpectedTag) {
  {
    StateFile file("PC-Engine CPX");
    LogCapture log;
    EXPECT_EQ(StateReadTag(file.stream, "PC-Engine CPU"), -1);
    EXPECT_EQ(log.Text(), "  Tag Error PC-Engine CPU\n");
  }
  {
    StateFile file("PC-Eng");
    LogCapture log;
    EXPECT_EQ(StateReadTag(file.stream, "PC-Engine CPU"), -1);
    EXPECT_EQ(log.Text(), "  Error in PC-Engine CPU\n");
  }
}

TEST(StateChunks, NoStreamFailsWrites) {
  std::FILE* const closed = nullptr;  // no file open
  EXPECT_EQ(StateWrite8(closed, 1), -1);
  EXPECT_EQ(StateWriteTag(closed, "x"), -1);
  EXPECT_EQ(StateRead8(closed), 0xFF);
}

// A device's field list, as devices write it: once, for both directions.
struct Device {
  uint8_t mode = 0;
  int32_t line = 0;
  uint16_t address = 0;
  uint8_t memory[3] = {};
};

int32_t Serialize(StateIo& io, Device& device) {
  io.Tag("Device");
  io.U8(device.mode);
  io.U32(device.line);
  io.U16(device.address);
  io.Block(device.memory, sizeof device.memory);
  if (io.Loading() && device.mode > 3) io.Refuse();
  return io.Result();
}

TEST(StateIo, OneFieldListSavesAndLoadsTheSameBytes) {
  StateFile file("");
  Device saved{2, -5, 0x1234, {7, 8, 9}};
  StateIo save(file.stream, StateIo::Direction::kSave);
  ASSERT_EQ(Serialize(save, saved), 0);
  std::fflush(file.stream);
  EXPECT_EQ(std::ftell(file.stream), 6 + 1 + 4 + 2 + 3);

  std::rewind(file.stream);
  Device loaded;
  StateIo load(file.stream, StateIo::Direction::kLoad);
  ASSERT_EQ(Serialize(load, loaded), 0);
  EXPECT_EQ(loaded.mode, 2);
  EXPECT_EQ(loaded.line, -5);
  EXPECT_EQ(loaded.address, 0x1234);
  EXPECT_EQ(loaded.memory[2], 9);
}

TEST(StateIo, FailuresStickAndSkipTheRest) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t result;
    int32_t line;  // what the load leaves in the field after the mode byte
  };
  const Case cases[] = {
      {"wrong tag: nothing after it is read", "Devicx\x01\x05\x00\x00\x00", -1, 0},
      {"short block", std::string("Device\x01\x05\x00\x00\x00\x34\x12\x07", 14), -1, 5},
      {"value past the end reads as ones", "Device\x01", -1, -1},
      {"a value that names nothing",
       std::string("Device\x09\x05\x00\x00\x00\x34\x12\x07\x08\x09", 16), -1, 5},
      {"complete", std::string("Device\x01\x05\x00\x00\x00\x34\x12\x07\x08\x09", 16), 0, 5},
  };
  for (const Case& c : cases) {
    StateFile file(c.bytes);
    LogCapture log;
    Device device;
    StateIo load(file.stream, StateIo::Direction::kLoad);
    EXPECT_EQ(Serialize(load, device), c.result) << c.name;
    EXPECT_EQ(device.line, c.line) << c.name;
  }
}

TEST(StateIo, AFailedWriteFailsTheSave) {
  std::FILE* const closed = nullptr;  // no file open
  Device device;
  StateIo save(closed, StateIo::Direction::kSave);
  EXPECT_EQ(Serialize(save, device), -1);
}

}  // namespace
