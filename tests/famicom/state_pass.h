// One device's chunk on its own: saved to bytes, or loaded from bytes, through its field list.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "driver/state.h"

// A failed save fails the test.
std::vector<uint8_t> FcTestSaveChunk(const std::function<void(StateIo&)>& serialize);
// The pass's result: 0, or -1 when the chunk was refused.
int32_t FcTestLoadChunk(const std::function<void(StateIo&)>& serialize,
                        const std::vector<uint8_t>& bytes);
// The same over the field list of one device (or of the machine).
template <typename Device>
std::vector<uint8_t> FcTestSaveChunk(void (*serialize)(Device&, StateIo&), Device& device) {
  return FcTestSaveChunk([&](StateIo& io) { serialize(device, io); });
}
template <typename Device>
int32_t FcTestLoadChunk(void (*serialize)(Device&, StateIo&), Device& device,
                        const std::vector<uint8_t>& bytes) {
  return FcTestLoadChunk([&](StateIo& io) { serialize(device, io); }, bytes);
}
// 32-bit fields as a chunk stores them, little-endian.
std::vector<uint8_t> FcTestFields(const std::vector<int32_t>& fields);
