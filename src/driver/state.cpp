// State-chunk primitives on `StateStream`.
#include "driver/state.h"

#include <cstring>

#include "driver/log.h"

std::FILE* StateStream = nullptr;

namespace {

constexpr std::size_t kMaxTagLength = 100;

// Reads `count` little-endian bytes; missing bytes read as 0xFF so a short stream gives all ones.
uint32_t ReadLittleEndian(int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    int byte = StateStream != nullptr ? std::fgetc(StateStream) : EOF;
    value |= static_cast<uint32_t>(byte == EOF ? 0xFF : byte) << (8 * i);
  }
  return value;
}

int WriteLittleEndian(uint32_t value, int count) {
  unsigned char bytes[4];
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  return StateWriteBlock(bytes, static_cast<std::size_t>(count));
}

}  // namespace

int StateReadTag(const char* tag) {
  std::size_t length = std::strlen(tag);
  char read[kMaxTagLength];
  if (length >= kMaxTagLength || StateReadBlock(read, length) != 0) {
    LogPrintf("  Error in %s\n", tag);
    return -1;
  }
  if (std::memcmp(read, tag, length) != 0) {
    LogPrintf("  Tag Error %s\n", tag);
    return -1;
  }
  return 0;
}

uint8_t StateRead8() { return static_cast<uint8_t>(ReadLittleEndian(1)); }
uint16_t StateRead16() { return static_cast<uint16_t>(ReadLittleEndian(2)); }
uint32_t StateRead32() { return ReadLittleEndian(4); }

int StateReadBlock(void* data, std::size_t length) {
  if (length == 0) return 0;
  if (StateStream == nullptr) return -1;
  return std::fread(data, 1, length, StateStream) == length ? 0 : -1;
}

int StateWriteTag(const char* tag) { return StateWriteBlock(tag, std::strlen(tag)); }
int StateWrite8(uint8_t value) { return WriteLittleEndian(value, 1); }
int StateWrite16(uint16_t value) { return WriteLittleEndian(value, 2); }
int StateWrite32(uint32_t value) { return WriteLittleEndian(value, 4); }

int StateWriteBlock(const void* data, std::size_t length) {
  if (length == 0) return 0;
  if (StateStream == nullptr) return -1;
  return std::fwrite(data, 1, length, StateStream) == length ? 0 : -1;
}
