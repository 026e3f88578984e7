// The full picture's test fixture: a machine whose CGRAM colour i is i itself, shown at full
// brightness with every sprite off the screen, and helpers that mark pixels in video memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "superfamicom/full_ppu.h"
#include "superfamicom/full_render.h"
#include "superfamicom/machine.h"

// Colour i of CGRAM is i itself (red = bits 0-4, green = bits 5-7), so a pixel names the index.
class SfcFullTest : public ::testing::Test {
 protected:
  std::unique_ptr<SfcMachine> machine_ = std::make_unique<SfcMachine>();
  SfcMachine& m = *machine_;

  void SetUp() override {
    m.fullPicture = true;
    ASSERT_EQ(SfcFullAlloc(m), 0);
    for (int i = 0; i < kSfcFullCgramColours; ++i) m.fullPpu.cgram[i] = static_cast<uint16_t>(i);
    Write(0x2100, 0x0F);
    for (int sprite = 0; sprite < 128; ++sprite) m.fullPpu.oam[4 * sprite + 1] = 0xF0;  // unseen
  }
  void Write(uint32_t address, uint8_t value) { SfcFullPpuWrite(m, address, value); }
  void SetWord(uint32_t word, uint16_t value) {
    m.fullPpu.vram[2 * word] = static_cast<uint8_t>(value);
    m.fullPpu.vram[2 * word + 1] = static_cast<uint8_t>(value >> 8);
  }
  // One pixel of colour `colour` at (column, row) of the tile at `tileWord`.
  void Mark(uint32_t tileWord, uint32_t column, uint32_t row, uint32_t colour) {
    for (uint32_t plane = 0; plane < 8; ++plane) {
      if ((colour >> plane & 1) == 0) continue;
      m.fullPpu.vram[2 * (tileWord + 8 * (plane / 2) + row) + plane % 2] |=
          static_cast<uint8_t>(0x80 >> column);
    }
  }
  // Bits per pixel of a background in a mode, as the console's mode table gives them.
  static uint32_t BitsOf(uint8_t mode, int bg) {
    static const uint32_t kBits[5][4] = {
        {2, 2, 2, 2}, {4, 4, 2, 0}, {4, 4, 0, 0}, {8, 4, 0, 0}, {8, 2, 0, 0}};
    return kBits[mode & 7][bg];
  }
  // Pixel 0 of line 1 shows the 5-bit components given.
  void ExpectFirstPixel(uint32_t red, uint32_t green, uint32_t blue) {
    const uint8_t* pixel = m.fullRenderer.frame[0][0];
    EXPECT_EQ(pixel[0], SfcFullExpand(red));
    EXPECT_EQ(pixel[1], SfcFullExpand(green));
    EXPECT_EQ(pixel[2], SfcFullExpand(blue));
  }
  int Index(int32_t line, int32_t x) {
    const uint8_t* pixel = m.fullRenderer.frame[line - 1][x];
    return (pixel[0] >> 3) | (pixel[1] >> 3) << 5;
  }
};
