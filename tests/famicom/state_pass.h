// One device's chunk on its own: saved to bytes, or loaded from bytes, through its field list.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/state.h"

// A failed save fails the test.
std::vector<uint8_t> FcTestSaveChunk(void (*serialize)(StateIo&));
// The pass's result: 0, or -1 when the chunk was refused.
int32_t FcTestLoadChunk(void (*serialize)(StateIo&), const std::vector<uint8_t>& bytes);
// 32-bit fields as a chunk stores them, little-endian.
std::vector<uint8_t> FcTestFields(const std::vector<int32_t>& fields);
