// Single-chunk state passes for the FAMICOM tests, over a temporary file.
#include "state_pass.h"

#include <gtest/gtest.h>

#include <cstdio>

std::vector<uint8_t> FcTestSaveChunk(const std::function<void(StateIo&)>& serialize) {
  std::FILE* stream = std::tmpfile();
  StateIo io(stream, StateIo::Direction::kSave);
  serialize(io);
  // The position after the pass is the chunk's length, so it has to be taken before the rewind.
  std::vector<uint8_t> bytes(static_cast<std::size_t>(std::ftell(stream)));
  std::rewind(stream);
  std::size_t read = std::fread(bytes.data(), 1, bytes.size(), stream);
  std::fclose(stream);
  // These checks are non-fatal: after a failed save the caller still receives whatever bytes were
  // written.
  EXPECT_EQ(io.Result(), 0);
  EXPECT_EQ(read, bytes.size());
  return bytes;
}

int32_t FcTestLoadChunk(const std::function<void(StateIo&)>& serialize,
                        const std::vector<uint8_t>& bytes) {
  std::FILE* stream = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  // A stream switched from writing to reading needs a reposition in between, and the pass must
  // start at the chunk's first byte.
  std::rewind(stream);
  StateIo io(stream, StateIo::Direction::kLoad);
  serialize(io);
  std::fclose(stream);
  return io.Result();
}

std::vector<uint8_t> FcTestFields(const std::vector<int32_t>& fields) {
  std::vector<uint8_t> bytes;
  for (int32_t field : fields) {
    // Lowest byte first, so -5 becomes FB FF FF FF.
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(field) >> shift));
  }
  return bytes;
}
