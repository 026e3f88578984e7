// State chunks: a tag written without terminator, then fields, little-endian, with no length
// or padding anywhere. Readers must know each chunk's layout. Every primitive works on the open
// file it is given: the state file of one run, or the header of its sound log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

// 0 when the next bytes spell the tag; -1 (with a log line) on a short read or a mismatch.
int StateReadTag(std::FILE* stream, const char* tag);
// Past the end of the stream these return all ones, which callers cannot tell from data.
uint8_t StateRead8(std::FILE* stream);
uint16_t StateRead16(std::FILE* stream);
uint32_t StateRead32(std::FILE* stream);
// 0 when exactly `length` bytes were read.
int StateReadBlock(std::FILE* stream, void* data, std::size_t length);

int StateWriteTag(std::FILE* stream, const char* tag);
int StateWrite8(std::FILE* stream, uint8_t value);
int StateWrite16(std::FILE* stream, uint16_t value);
int StateWrite32(std::FILE* stream, uint32_t value);
int StateWriteBlock(std::FILE* stream, const void* data, std::size_t length);

// One pass over a chunk in either direction. A device names its fields once, in file order, in
// one function that takes a StateIo; saving writes them from the variables, loading reads them
// into the variables, so the two can never disagree on the layout.
//
// Errors: a missing or wrong tag, a short block read and any failed write make the pass fail,
// and every later field is skipped, so a device function runs straight through and returns
// `Result()` once. Integer fields read past the end of the file come back as all ones, as the
// primitives give them. A loading device checks what it read and calls `Refuse()` when a value
// names nothing; after a failed load the machine must not run (the load reports -1 upwards).
class StateIo {
 public:
  enum class Direction { kLoad, kSave };

  StateIo(std::FILE* stream, Direction direction)
      : stream_(stream), loading_(direction == Direction::kLoad) {}

  bool Loading() const { return loading_; }
  bool Saving() const { return !loading_; }
  bool Ok() const { return !failed_; }
  // 0 when every field went through, -1 otherwise.
  int32_t Result() const { return failed_ ? -1 : 0; }
  void Refuse() { failed_ = true; }

  void Tag(const char* tag);
  void Block(void* data, std::size_t length);

  // An integer field stored in 1, 2 or 4 bytes, whatever the width of the variable that holds
  // it: saving truncates to the stored width, loading converts the stored value back.
  template <typename T>
  void U8(T& field) {
    Value(field, 1);
  }
  template <typename T>
  void U16(T& field) {
    Value(field, 2);
  }
  template <typename T>
  void U32(T& field) {
    Value(field, 4);
  }

 private:
  template <typename T>
  void Value(T& field, int bytes) {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "state fields are integers");
    if (failed_) return;
    if (loading_) {
      field = static_cast<T>(ReadValue(bytes));
    } else {
      WriteValue(static_cast<uint32_t>(field), bytes);
    }
  }
  uint32_t ReadValue(int bytes);
  void WriteValue(uint32_t value, int bytes);

  std::FILE* stream_;
  bool loading_;
  bool failed_ = false;
};

// One pass of a machine's field list over `stream`: 0, or -1 after any failure.
template <typename Machine>
int32_t StatePass(std::FILE* stream, StateIo::Direction direction, Machine& machine,
                  void (*serialize)(Machine& machine, StateIo& io)) {
  StateIo io(stream, direction);
  serialize(machine, io);
  return io.Result();
}
