// State chunks: a tag written without terminator, then fields, little-endian, with no length
// or padding anywhere. Readers must know each chunk's layout. All primitives work on the one
// open file `StateStream`, which is set only around a state load or save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

extern std::FILE* StateStream;

// 0 when the next bytes spell the tag; -1 (with a log line) on a short read or a mismatch.
int StateReadTag(const char* tag);
// Past the end of the stream these return all ones, which callers cannot tell from data.
uint8_t StateRead8();
uint16_t StateRead16();
uint32_t StateRead32();
// 0 when exactly `length` bytes were read.
int StateReadBlock(void* data, std::size_t length);

int StateWriteTag(const char* tag);
int StateWrite8(uint8_t value);
int StateWrite16(uint16_t value);
int StateWrite32(uint32_t value);
int StateWriteBlock(const void* data, std::size_t length);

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

  explicit StateIo(Direction direction) : loading_(direction == Direction::kLoad) {}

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

  bool loading_;
  bool failed_ = false;
};

// One pass of a device's or console's field list over StateStream: 0, or -1 after any failure.
int32_t StatePass(StateIo::Direction direction, void (*serialize)(StateIo& io));
// The same for a field list that belongs to one machine.
template <typename Machine>
int32_t StatePass(StateIo::Direction direction, Machine& machine,
                  void (*serialize)(Machine& machine, StateIo& io)) {
  StateIo io(direction);
  serialize(machine, io);
  return io.Result();
}
