// The picture handed to the host: an 8-bit bottom-up device-independent bitmap. The information
// block is a 40-byte header and a 256-entry palette (1064 bytes); the pixel block holds the rows,
// bottom line first, each padded to a multiple of four bytes.
//
// Palette: entries 0..9 black, then entry 10 + i has red (i mod 6) x 50, green ((i div 6) mod 6)
// x 50 and blue ((i div 36) mod 6) x 50, so entries 10..225 are the 6 x 6 x 6 colour cube that
// every renderer writes into (10 + R + 6G + 36B) and 226..255 repeat entries 10..39.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kDibHeaderSize = 40;
constexpr std::size_t kDibPaletteEntries = 256;
constexpr std::size_t kDibInfoSize = kDibHeaderSize + 4 * kDibPaletteEntries;  // 1064

// Fills the 1064-byte information block for a width x height picture.
void DibWriteInfo(uint8_t* info, int32_t width, int32_t height);
// Replaces the size in an information block written before.
void DibSetSize(uint8_t* info, int32_t width, int32_t height);
// Bytes of one pixel row: the width rounded up to a multiple of four.
std::size_t DibStride(int32_t width);

// The whole screen, when the host asks for it, goes out as a 24-bit bottom-up bitmap instead:
// the 40-byte header alone, then rows of blue, green and red bytes, each padded to a multiple of
// four bytes.
void DibWriteRgbInfo(uint8_t* info, int32_t width, int32_t height);
std::size_t DibRgbStride(int32_t width);
