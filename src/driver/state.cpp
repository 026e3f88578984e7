// State-chunk primitives on `StateStream`.
#include "driver/state.h"

#include <cstring>

#include "driver/log.h"

std::FILE* StateStream = nullptr;

namespace {

constexpr std::size_t kMaxTagLength = 100;

// Reads `count` little-endian bytes. A value the stream cannot complete is all ones, not the
// bytes that were there followed by ones: a half-read value is no value.
uint32_t ReadLittleEndian(int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    int byte = StateStream != nullptr ? std::fgetc(StateStream) : EOF;
    if (byte == EOF) return count == 4 ? 0xFFFFFFFFu : (1u << (8 * count)) - 1;
    value |= static_cast<uint32_t>(byte) << (8 * i);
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

void StateIo::Tag(const char* tag) {
  if (failed_) return;
  failed_ = (loading_ ? StateReadTag(tag) : StateWriteTag(tag)) != 0;
}

void StateIo::Block(void* data, std::size_t length) {
  if (failed_) return;
  failed_ = (loading_ ? StateReadBlock(data, length) : StateWriteBlock(data, length)) != 0;
}

uint32_t StateIo::ReadValue(int bytes) { return ReadLittleEndian(bytes); }

void StateIo::WriteValue(uint32_t value, int bytes) {
  if (WriteLittleEndian(value, bytes) != 0) failed_ = true;
}

int32_t StatePass(StateIo::Direction direction, void (*serialize)(StateIo& io)) {
  StateIo io(direction);
  serialize(io);
  return io.Result();
}
