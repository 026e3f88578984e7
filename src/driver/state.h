// State chunks: a tag written without terminator, then fields, little-endian, with no length
// or padding anywhere. Readers must know each chunk's layout. All primitives work on the one
// open file `StateStream`, which is set only around a state load or save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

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
