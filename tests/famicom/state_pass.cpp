// Single-chunk state passes for the FAMICOM tests, over a temporary StateStream.
#include "state_pass.h"

#include <gtest/gtest.h>

#include <cstdio>

std::vector<uint8_t> FcTestSaveChunk(const std::function<void(StateIo&)>& serialize) {
  StateStream = std::tmpfile();
  StateIo io(StateIo::Direction::kSave);
  serialize(io);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(std::ftell(StateStream)));
  std::rewind(StateStream);
  std::size_t read = std::fread(bytes.data(), 1, bytes.size(), StateStream);
  std::fclose(StateStream);
  StateStream = nullptr;
  EXPECT_EQ(io.Result(), 0);
  EXPECT_EQ(read, bytes.size());
  return bytes;
}

int32_t FcTestLoadChunk(const std::function<void(StateIo&)>& serialize,
                        const std::vector<uint8_t>& bytes) {
  StateStream = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), StateStream);
  std::rewind(StateStream);
  StateIo io(StateIo::Direction::kLoad);
  serialize(io);
  std::fclose(StateStream);
  StateStream = nullptr;
  return io.Result();
}

std::vector<uint8_t> FcTestFields(const std::vector<int32_t>& fields) {
  std::vector<uint8_t> bytes;
  for (int32_t field : fields) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(field) >> shift));
  }
  return bytes;
}
