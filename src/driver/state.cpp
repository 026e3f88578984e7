// State-chunk primitives on an open file.
#include "driver/state.h"

#include <cstring>

#include "driver/log.h"

namespace {

constexpr std::size_t kMaxTagLength = 100;

// Reads `count` little-endian bytes. A value the stream cannot complete is all ones, not the
// bytes that were there followed by ones: a half-read value is no value.
uint32_t ReadLittleEndian(std::FILE* stream, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    // A null stream is treated like the end of the file.
    int byte = stream != nullptr ? std::fgetc(stream) : EOF;
    // Four bytes need their own case because shifting a 32-bit value by 32 is undefined; for two
    // bytes, (1 << 16) - 1 gives 0xFFFF.
    if (byte == EOF) return count == 4 ? 0xFFFFFFFFu : (1u << (8 * count)) - 1;
    // The first byte is the lowest: 34 12 reads as 0x1234.
    value |= static_cast<uint32_t>(byte) << (8 * i);
  }
  return value;
}

// `count` must not exceed 4, the size of the local array.
int WriteLittleEndian(std::FILE* stream, uint32_t value, int count) {
  unsigned char bytes[4];
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  return StateWriteBlock(stream, bytes, static_cast<std::size_t>(count));
}

}  // namespace

int StateReadTag(std::FILE* stream, const char* tag) {
  std::size_t length = std::strlen(tag);
  char read[kMaxTagLength];
  // The length is tested first, so an overlong tag fails before anything is read into the fixed
  // array.
  if (length >= kMaxTagLength || StateReadBlock(stream, read, length) != 0) {
    LogPrintf("  Error in %s\n", tag);
    return -1;
  }
  // By now the stream has moved past the bytes read, and a mismatch does not move it back.
  if (std::memcmp(read, tag, length) != 0) {
    LogPrintf("  Tag Error %s\n", tag);
    return -1;
  }
  return 0;
}

// The result alone cannot tell a failed read from a stored 0xFF; the wider reads share this with
// their own all-ones values.
uint8_t StateRead8(std::FILE* stream) { return static_cast<uint8_t>(ReadLittleEndian(stream, 1)); }
uint16_t StateRead16(std::FILE* stream) {
  return static_cast<uint16_t>(ReadLittleEndian(stream, 2));
}
uint32_t StateRead32(std::FILE* stream) { return ReadLittleEndian(stream, 4); }

int StateReadBlock(std::FILE* stream, void* data, std::size_t length) {
  // An empty block succeeds even without a stream.
  if (length == 0) return 0;
  if (stream == nullptr) return -1;
  return std::fread(data, 1, length, stream) == length ? 0 : -1;
}

// Neither a terminator nor a length is stored; StateReadTag relies on the caller's tag for the
// number of bytes to expect.
int StateWriteTag(std::FILE* stream, const char* tag) {
  return StateWriteBlock(stream, tag, std::strlen(tag));
}
int StateWrite8(std::FILE* stream, uint8_t value) { return WriteLittleEndian(stream, value, 1); }
int StateWrite16(std::FILE* stream, uint16_t value) { return WriteLittleEndian(stream, value, 2); }
int StateWrite32(std::FILE* stream, uint32_t value) { return WriteLittleEndian(stream, value, 4); }

int StateWriteBlock(std::FILE* stream, const void* data, std::size_t length) {
  if (length == 0) return 0;
  if (stream == nullptr) return -1;
  return std::fwrite(data, 1, length, stream) == length ? 0 : -1;
}

// The same call checks a tag when loading and writes it when saving, so one sequence of calls can
// serve both directions. After a failure, Tag and Block leave the stream and the data alone.
void StateIo::Tag(const char* tag) {
  if (failed_) return;
  failed_ = (loading_ ? StateReadTag(stream_, tag) : StateWriteTag(stream_, tag)) != 0;
}

void StateIo::Block(void* data, std::size_t length) {
  if (failed_) return;
  failed_ = (loading_ ? StateReadBlock(stream_, data, length)
                      : StateWriteBlock(stream_, data, length)) != 0;
}

uint32_t StateIo::ReadValue(int bytes) { return ReadLittleEndian(stream_, bytes); }

void StateIo::WriteValue(uint32_t value, int bytes) {
  // Only ever sets the flag, so a later good write cannot hide an earlier failure.
  if (WriteLittleEndian(stream_, value, bytes) != 0) failed_ = true;
}

