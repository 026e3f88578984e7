// The full picture's layers: the colour expansion, forced blank and brightness, the register
// file's latches, backgrounds per mode and tile size, offset per tile, high resolution, mosaic,
// direct colour, priorities, sprites per size and mode 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "driver/emu.h"
#include "fixtures/indexed_png.h"
#include "fixtures/plugin_pictures.h"
#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/console.h"
#include "full_fixture.h"
#include "superfamicom/full_ppu.h"
#include "superfamicom/full_render.h"
#include "superfamicom/full_window.h"
#include "superfamicom/machine.h"
#include "superfamicom/render.h"
#include "superfamicom/timing.h"
#include "superfamicom/video.h"

namespace {

TEST_F(SfcFullTest, ColoursExpandFiveBitsToEightExactly) {
  struct {
    uint16_t colour;
    uint8_t rgb[3];
  } const cases[] = {
      {0x7FFF, {255, 255, 255}}, {0x0000, {0, 0, 0}}, {0x5550, {132, 82, 173}},  // 16, 10, 21
  };
  Write(0x212C, 0);  // the backdrop alone
  for (const auto& c : cases) {
    m.fullPpu.cgram[0] = c.colour;
    SfcFullDrawLine(m, 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.fullRenderer.frame[0][0][k], c.rgb[k]) << c.colour;
  }
  for (uint32_t c = 0; c < 32; ++c) EXPECT_EQ(SfcFullExpand(c) >> 3, c);
}

TEST_F(SfcFullTest, ForcedBlankIsBlackAndBrightnessScales) {
  m.fullPpu.cgram[0] = 0x7FFF;
  Write(0x2100, 0x8F);
  SfcFullDrawLine(m, 1);
  EXPECT_EQ(m.fullRenderer.frame[0][0][0], 0);
  Write(0x2100, 0x07);  // half brightness
  SfcFullDrawLine(m, 1);
  EXPECT_EQ(m.fullRenderer.frame[0][0][0], SfcFullExpand(15));
}

// Without overscan, lines 225-239 fall in vertical blank and are not drawn: a picture that
// turns overscan on after them shows them black, not what an earlier frame left there.
TEST_F(SfcFullTest, LinesInVerticalBlankStayBlack) {
  std::fill_n(&m.fullRenderer.frame[0][0][0], kSfcFullLines * kSfcFullWidth * 3, uint8_t{0xAA});
  m.fullPpu.cgram[0] = 0x7FFF;
  Write(0x212C, 0);  // the backdrop alone
  int32_t frameCount = m.renderer.frameCount;
  m.renderer.frameCount = m.frameSkip;  // the frame the plug-in shows
  for (int32_t line = 1; line <= kSfcFullLines; ++line) SfcFullLineEnd(m, line);
  Write(0x2133, kSfcFullOverscan);
  for (int32_t line = kSfcFullLines + 1; line < kSfcVblankLine; ++line) SfcFullLineEnd(m, line);
  m.renderer.frameCount = frameCount;
  EXPECT_EQ(m.fullRenderer.height, kSfcFullLines);
  EXPECT_EQ(m.fullRenderer.frame[kSfcFullShortLines - 1][255][2], 255);
  for (int32_t row = kSfcFullShortLines; row < kSfcFullLines; ++row) {
    EXPECT_EQ(m.fullRenderer.frame[row][0][0], 0) << row;
    EXPECT_EQ(m.fullRenderer.frame[row][255][2], 0) << row;
  }
}

TEST_F(SfcFullTest, ScrollWritesShareOneLatch) {
  Write(0x210D, 0x34);
  Write(0x210D, 0x02);  // BG1 horizontal = 0x234
  EXPECT_EQ(m.fullPpu.hScroll[0], 0x234);
  Write(0x2110, 0x01);  // BG2 vertical takes the latched 0x02 as its low byte
  EXPECT_EQ(m.fullPpu.vScroll[1], 0x102);
  Write(0x210D, 0xF8);
  Write(0x210D, 0x00);  // low three bits come back from the first byte, through the register
  EXPECT_EQ(m.fullPpu.hScroll[0] & 0x3FF, 0x0F8);
}

TEST_F(SfcFullTest, PortsLatchTheirPairs) {
  Write(0x2121, 5);
  Write(0x2122, 0x34);
  EXPECT_EQ(m.fullPpu.cgram[5], 5) << "a colour changes only with its high byte";
  Write(0x2122, 0xF2);
  EXPECT_EQ(m.fullPpu.cgram[5], 0x7234);
  Write(0x2102, 1);
  Write(0x2103, 0);
  Write(0x2104, 0xAA);
  EXPECT_EQ(m.fullPpu.oam[2], 0) << "the even byte waits for the odd one";
  Write(0x2104, 0xBB);
  EXPECT_EQ(m.fullPpu.oam[2], 0xAA);
  EXPECT_EQ(m.fullPpu.oam[3], 0xBB);
  Write(0x2103, 1);  // the high table, written byte by byte
  Write(0x2102, 0);
  Write(0x2104, 0x5A);
  EXPECT_EQ(m.fullPpu.oam[0x200], 0x5A);
}

TEST_F(SfcFullTest, VramStepsAndRemaps) {
  Write(0x2115, 0x80 | 0x01);  // step 32 after the high byte
  Write(0x2116, 0x10);
  Write(0x2117, 0x00);
  Write(0x2118, 0x11);
  Write(0x2119, 0x22);
  Write(0x2119, 0x33);
  EXPECT_EQ(m.fullPpu.vram[0x20], 0x11);
  EXPECT_EQ(m.fullPpu.vram[0x21], 0x22);
  EXPECT_EQ(m.fullPpu.vram[0x61], 0x33);
  Write(0x2116, 0x00);  // the low byte alone keeps the stepped high byte
  EXPECT_EQ(m.fullPpu.vramAddress, 0x0000);
  // Remapping rotates the low 8, 9 or 10 bits left by three.
  EXPECT_EQ(SfcFullVramRemap(0x1234, 0x04), 0x12A1);  // aaaaaaaaBBBccccc
  EXPECT_EQ(SfcFullVramRemap(0x1234, 0x08), 0x13A0);  // aaaaaaaBBBcccccc
  EXPECT_EQ(SfcFullVramRemap(0x1234, 0x0C), 0x11A4);  // aaaaaaBBBccccccc
  EXPECT_EQ(SfcFullVramRemap(0x9234, 0x00), 0x1234) << "32K words";
}

// A background case: one tile marked at (1, 2), placed in the map at (mapX, mapY).
struct BackgroundCase {
  const char* name;
  uint8_t mode;  // BGMODE, tile size bits included
  int bg;
  uint8_t screens;  // BGnSC size bits
  uint32_t mapX, mapY;
  uint16_t flags;     // the entry's palette, priority and flip bits
  uint32_t markTile;  // tile marked, relative to the entry's tile
  uint16_t hScroll, vScroll;
  int32_t x, line;
  int index;
};

const BackgroundCase kBackgroundCases[] = {
    {"Mode0Bg1", 0x00, 0, 0, 3, 4, 2 << 10, 0, 0, 0, 25, 34, 2 * 4 + 1},
    {"Mode0Bg3OwnColours", 0x00, 2, 0, 3, 4, 2 << 10, 0, 0, 0, 25, 34, 64 + 2 * 4 + 1},
    {"Mode1Bg1FourBits", 0x01, 0, 0, 3, 4, 2 << 10, 0, 0, 0, 25, 34, 2 * 16 + 5},
    {"Mode1Bg3TwoBits", 0x01, 2, 0, 3, 4, 2 << 10, 0, 0, 0, 25, 34, 2 * 4 + 1},
    {"FlipX", 0x01, 0, 0, 3, 4, 0x4000, 0, 0, 0, 30, 34, 5},
    {"FlipY", 0x01, 0, 0, 3, 4, 0x8000, 0, 0, 0, 25, 37, 5},
    {"Scrolled", 0x01, 1, 0, 3, 4, 0, 0, 5, 3, 20, 31, 5},
    {"BigTileRight", 0x11, 0, 0, 3, 4, 0, 1, 0, 0, 57, 66, 5},
    {"BigTileBelowFlipX", 0x21, 1, 0, 3, 4, 0x4000, 16, 0, 0, 62, 74, 5},
    {"WideMapRightScreen", 0x01, 0, kSfcFullMapWide, 33, 4, 0, 0, 256, 0, 9, 34, 5},
    {"TallMapLowerScreen", 0x01, 0, kSfcFullMapTall, 3, 33, 0, 0, 0, 256, 25, 10, 5},
    {"NarrowMapWraps", 0x01, 0, 0, 3, 4, 0, 0, 256, 0, 25, 34, 5},
    {"Mode2Bg2FourBits", 0x02, 1, 0, 3, 4, 2 << 10, 0, 0, 0, 25, 34, 2 * 16 + 5},
    {"Mode3Bg1EightBitsNoPalette", 0x03, 0, 0, 3, 4, 2 << 10, 0, 0, 0, 25, 34, 0x85},
    {"Mode4Bg2TwoBits", 0x04, 1, 0, 3, 4, 2 << 10, 0, 0, 0, 25, 34, 2 * 4 + 1},
    {"Mode4BigEightBitTileRight", 0x14, 0, 0, 3, 4, 0, 1, 0, 0, 57, 66, 0x85},
};

class SfcFullBackground : public SfcFullTest,
                          public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(SfcFullBackground, ShowsTheMarkedPixelAlone) {
  const BackgroundCase& c = GetParam();
  const uint32_t mapBase = 0x1000, chars = 0x2000;
  uint32_t bits = BitsOf(c.mode, c.bg);
  Write(0x2105, c.mode);
  Write(static_cast<uint32_t>(0x2107 + c.bg), static_cast<uint8_t>(mapBase >> 8 | c.screens));
  Write(static_cast<uint32_t>(0x210B + c.bg / 2), static_cast<uint8_t>(2 << (4 * (c.bg & 1))));
  for (uint32_t address : {0x210Du, 0x210Eu}) {
    uint16_t value = address == 0x210D ? c.hScroll : c.vScroll;
    Write(address + 2u * static_cast<uint32_t>(c.bg), static_cast<uint8_t>(value));
    Write(address + 2u * static_cast<uint32_t>(c.bg), static_cast<uint8_t>(value >> 8));
  }
  Write(0x212C, static_cast<uint8_t>(1 << c.bg));
  uint32_t entry = mapBase + (c.mapY & 31) * 32 + (c.mapX & 31);
  bool wide = (c.screens & kSfcFullMapWide) != 0;
  if (c.mapX >= 32) entry += 0x400;
  if (c.mapY >= 32) entry += wide ? 0x800 : 0x400;
  // Tile 0x22, away from tile 0's 16 x 16 block, which every other map entry shows.
  SetWord(entry, static_cast<uint16_t>(0x22 | c.flags));
  Mark(chars + (0x22 + c.markTile) * 4 * bits, 1, 2, bits == 2 ? 1 : bits == 4 ? 5 : 0x85);
  SfcFullDrawLine(m, c.line);
  int shown = 0;
  for (int32_t x = 0; x < kSfcFullWidth; ++x) {
    if (Index(c.line, x) != 0) {
      ++shown;
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(Index(c.line, x), c.index);
    }
  }
  EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullBackground, ::testing::ValuesIn(kBackgroundCases),
                         [](const auto& row) { return std::string(row.param.name); });

// An offset-per-tile case: BG3's map (at word 0x3000) holds `hEntry` in row 0 and `vEntry` in
// row 1, in column 0 (which serves the screen's second 8-pixel column), or in every column
// with `everyColumn`. The drawn background shows tile 0x22 at (mapX, mapY), with (1, 2) marked.
struct OffsetCase {
  const char* name;
  uint8_t mode;
  int bg;
  uint16_t hEntry, vEntry;
  bool everyColumn;
  uint32_t mapX, mapY;
  uint16_t hScroll;
  int32_t line;
  std::vector<int32_t> shownAt;
};

const OffsetCase kOffsetCases[] = {
    {"Mode2HorizontalEntry", 0x02, 0, 0x2000 | 64, 0, false, 9, 4, 0, 34, {9, 73}},
    {"Mode2VerticalEntry", 0x02, 0, 0, 0x2000 | 16, false, 1, 4, 0, 18, {9}},
    {"FirstColumnKeepsItsScroll", 0x02, 0, 0x2000 | 64, 0, true, 0, 4, 0, 34, {1, 193}},
    {"Bg1EntryLeavesBg2Alone", 0x02, 1, 0x2000 | 64, 0, false, 9, 4, 0, 34, {73}},
    {"Bg2Entry", 0x02, 1, 0x4000 | 64, 0, false, 9, 4, 0, 34, {9, 73}},
    {"HorizontalKeepsTheFineScroll", 0x02, 0, 0x2000 | 64, 0, false, 9, 4, 3, 34, {6, 70}},
    {"Mode4Bit15MakesItVertical", 0x04, 0, 0x8000 | 0x2000 | 16, 0, false, 1, 4, 0, 18, {9}},
    {"Mode4HasNoVerticalRow", 0x04, 0, 0x2000 | 64, 0x2000 | 16, false, 9, 4, 0, 34, {9, 73}},
};

class SfcFullOffsetPerTile : public SfcFullTest,
                             public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(SfcFullOffsetPerTile, ShiftsTheColumn) {
  const OffsetCase& c = GetParam();
  uint32_t bits = BitsOf(c.mode, c.bg);
  Write(0x2105, c.mode);
  Write(static_cast<uint32_t>(0x2107 + c.bg), 0x10);
  Write(0x2109, 0x30);
  Write(0x210B, 0x22);
  Write(static_cast<uint32_t>(0x210D + 2 * c.bg), static_cast<uint8_t>(c.hScroll));
  Write(static_cast<uint32_t>(0x210D + 2 * c.bg), 0);
  Write(0x212C, static_cast<uint8_t>(1 << c.bg));
  for (uint32_t column = 0; column < (c.everyColumn ? 32u : 1u); ++column) {
    SetWord(0x3000 + column, c.hEntry);
    SetWord(0x3020 + column, c.vEntry);
  }
  SetWord(0x1000 + c.mapY * 32 + c.mapX, 0x22);
  Mark(0x2000 + 0x22 * 4 * bits, 1, 2, 1);
  SfcFullDrawLine(m, c.line);
  std::vector<int32_t> shown;
  for (int32_t x = 0; x < kSfcFullWidth; ++x) {
    if (Index(c.line, x) != 0) shown.push_back(x);
  }
  EXPECT_EQ(shown, c.shownAt);
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullOffsetPerTile, ::testing::ValuesIn(kOffsetCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A high resolution case: tile 0x22 (and 0x23 to its right, 0x32 below) at map (3, 4), with
// pixel (`column`, 2) of tile 0x22 + `markTile` marked. The screen pixel that shows it is
// the average of its two halves: the marked colour on `halves` of them, black on the rest.
struct HiresCase {
  const char* name;
  uint8_t mode, setini;
  int bg;
  uint8_t mainLayers, subLayers;
  uint16_t flags;
  uint32_t markTile, column;
  int32_t line, x;  // x -1: nothing shows
  int index, halves;
};

const HiresCase kHiresCases[] = {
    {"Mode5RightHalfIsMain", 0x05, 0, 0, 1, 0, 0, 0, 3, 34, 25, 5, 1},
    {"Mode5LeftHalfIsSub", 0x05, 0, 0, 0, 1, 0, 0, 2, 34, 25, 5, 1},
    {"Mode5LeftHalfIsNotOnMain", 0x05, 0, 0, 1, 0, 0, 0, 2, 34, -1, 0, 0},
    {"Mode5TilesAre16Wide", 0x05, 0, 0, 1, 1, 0, 1, 1, 34, 28, 5, 1},
    {"Mode5FlipXTurnsThePair", 0x05, 0, 0, 1, 1, 0x4000, 1, 1, 34, 27, 5, 1},
    {"Mode5BigTilesAre16High", 0x15, 0, 0, 1, 1, 0, 0x10, 3, 74, 25, 5, 1},
    {"Mode5Bg2TwoBits", 0x05, 0, 1, 2, 2, 0, 0, 3, 34, 25, 1, 1},
    {"Mode6Bg1", 0x06, 0, 0, 1, 1, 0, 0, 3, 34, 25, 5, 1},
    {"Mode5InterlaceReadsEveryOtherLine", 0x05, 0x01, 0, 1, 1, 0, 0, 3, 17, 25, 5, 1},
    {"PseudoHiresMainAlone", 0x01, 0x08, 0, 1, 0, 0, 0, 3, 34, 27, 5, 1},
    {"PseudoHiresOnBothScreens", 0x01, 0x08, 0, 1, 1, 0, 0, 3, 34, 27, 5, 2},
};

class SfcFullHires : public SfcFullTest, public ::testing::WithParamInterface<HiresCase> {};

TEST_P(SfcFullHires, AveragesTheHalves) {
  const HiresCase& c = GetParam();
  uint32_t bits = c.bg == 0 || (c.mode & 7) == 1 ? 4 : 2;
  Write(0x2105, c.mode);
  Write(0x2133, c.setini);
  Write(static_cast<uint32_t>(0x2107 + c.bg), 0x10);
  Write(0x210B, 0x22);
  Write(0x212C, c.mainLayers);
  Write(0x212D, c.subLayers);
  SetWord(0x1000 + 4 * 32 + 3, static_cast<uint16_t>(0x22 | c.flags));
  Mark(0x2000 + (0x22 + c.markTile) * 4 * bits, c.column, 2, bits == 2 ? 1 : 5);
  SfcFullDrawLine(m, c.line);
  uint8_t full = SfcFullExpand(static_cast<uint32_t>(c.index));
  uint8_t expected = c.halves == 2 ? full : static_cast<uint8_t>((full + 1) / 2);
  for (int32_t x = 0; x < kSfcFullWidth; ++x) {
    EXPECT_EQ(m.fullRenderer.frame[c.line - 1][x][0], x == c.x ? expected : 0) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullHires, ::testing::ValuesIn(kHiresCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A mosaic case on mode 3's BG1, whose tiles are all tile 0, with pixel (c, r) in colour
// 1 + c + 8r: the colour says which pixel of the tile a block repeats. `setOnLine` is the line
// MOSAIC is written on (0: before the frame).
struct MosaicCase {
  const char* name;
  uint8_t mosaic;
  int32_t setOnLine, line, x;
  uint32_t column, row;
};

const MosaicCase kMosaicCases[] = {
    {"Off", 0x00, 0, 5, 13, 5, 5},
    {"Size4Horizontal", 0x31, 0, 5, 13, 4, 5},
    {"Size4VerticalFromTheTop", 0x31, 0, 7, 13, 4, 5},
    {"Size16", 0xF1, 0, 20, 20, 0, 1},
    {"OtherBackgroundsOnly", 0x3E, 0, 7, 13, 5, 7},
    {"VerticalFromTheLineItWasSetOn", 0x31, 6, 9, 13, 4, 6},
    {"NextBlockFromTheLineItWasSetOn", 0x31, 6, 10, 13, 4, 2},
};

class SfcFullMosaic : public SfcFullTest, public ::testing::WithParamInterface<MosaicCase> {};

TEST_P(SfcFullMosaic, RepeatsTheBlocksFirstPixel) {
  const MosaicCase& c = GetParam();
  Write(0x2105, 0x03);
  Write(0x2107, 0x10);  // the map (all tile 0) at word 0x1000, tiles at 0
  Write(0x212C, 0x01);
  for (uint32_t r = 0; r < 8; ++r) {
    for (uint32_t column = 0; column < 8; ++column) Mark(0, column, r, 1 + column + 8 * r);
  }
  m.timing.lineCounter = c.setOnLine;
  Write(0x2106, c.mosaic);
  if (c.setOnLine == 0) SfcFullLineEnd(m, 0);  // a frame begins
  SfcFullDrawLine(m, c.line);
  EXPECT_EQ(Index(c.line, c.x), static_cast<int>(1 + c.column + 8 * c.row));
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullMosaic, ::testing::ValuesIn(kMosaicCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A direct colour case: the 8-bit pixel 0xAB (blue 2, green 5, red 3) on pixel 0 of line 1,
// from a map entry of palette 5 in modes 3 and 4.
struct DirectColourCase {
  const char* name;
  uint8_t mode, select;  // BGMODE, CGWSEL
  uint8_t red, green, blue;
};

const DirectColourCase kDirectColourCases[] = {
    {"Mode3PaletteAddsLowBits", 0x03, 0x01, 14, 20, 20},
    {"Mode4", 0x04, 0x01, 14, 20, 20},
    {"Mode7HasNoPalette", 0x07, 0x01, 12, 20, 16},
    {"WithoutTheBitCgram", 0x03, 0x00, 0xAB & 31, 0xAB >> 5, 0},
};

class SfcFullDirectColour : public SfcFullTest,
                            public ::testing::WithParamInterface<DirectColourCase> {};

TEST_P(SfcFullDirectColour, ComposesTheColour) {
  const DirectColourCase& c = GetParam();
  Write(0x2105, c.mode);
  Write(0x2130, c.select);
  Write(0x212C, 0x01);
  if (c.mode == 0x07) {
    Write(0x211B, 0x00);
    Write(0x211B, 0x01);  // A = 1.0
    Write(0x211E, 0x00);
    Write(0x211E, 0x01);               // D = 1.0
    m.fullPpu.vram[2 * 8 + 1] = 0xAB;  // tile 0, pixel (0, 1): the map is all tile 0
  } else {
    Write(0x2107, 0x10);
    Write(0x210B, 0x02);
    SetWord(0x1000, 1 | 5 << 10);
    Mark(0x2000 + 32, 0, 1, 0xAB);
  }
  SfcFullDrawLine(m, 1);
  ExpectFirstPixel(c.red, c.green, c.blue);
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullDirectColour, ::testing::ValuesIn(kDirectColourCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Two layers on one pixel: which one the main screen shows.
struct PriorityCase {
  const char* name;
  uint8_t mode;
  int front, back;  // backgrounds 0-3, or 4 for a sprite
  bool frontHigh, backHigh;
  int spritePriority;
};

const PriorityCase kPriorityCases[] = {
    {"Mode1Bg1OverBg2", 0x01, 0, 1, false, false, 0},
    {"Mode1Bg2HighOverBg1Low", 0x01, 1, 0, true, false, 0},
    {"Mode1Bg3HighOnTopWithBit3", 0x09, 2, 0, true, true, 0},
    {"Mode1Bg1HighOverBg3HighWithoutBit3", 0x01, 0, 2, true, true, 0},
    {"Mode0Bg4HighOverBg3Low", 0x00, 3, 2, true, false, 0},
    {"Sprite3OverBg1High", 0x01, 4, 0, false, true, 3},
    {"Bg1HighOverSprite2", 0x01, 0, 4, true, false, 2},
    {"Sprite0OverBg3Low", 0x01, 4, 2, false, false, 0},
    {"Mode2Bg2HighOverBg1Low", 0x02, 1, 0, true, false, 0},
    {"Mode2Bg1HighOverBg2High", 0x02, 0, 1, true, true, 0},
    {"Mode3Sprite1OverBg1Low", 0x03, 4, 0, false, false, 1},
    {"Mode3Bg2HighOverSprite1", 0x03, 1, 4, true, false, 1},
    {"Mode4Bg1LowOverSprite0", 0x04, 0, 4, false, false, 0},
};

class SfcFullPriority : public SfcFullTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(SfcFullPriority, TheFrontLayerWins) {
  const PriorityCase& c = GetParam();
  Write(0x2105, c.mode);
  // Background n: tiles at word 0x1000 (n + 1), map at 0x5000 + 0x400 n; sprite tiles at 0.
  Write(0x210B, 0x21);
  Write(0x210C, 0x43);
  uint8_t layers = 0;
  int colourOf[5] = {};
  for (int layer : {c.front, c.back}) {
    bool high = layer == c.front ? c.frontHigh : c.backHigh;
    layers |= static_cast<uint8_t>(1 << layer);
    if (layer == 4) {  // sprite 0, tile 0 at word 0, over the top-left pixel of line 1
      m.fullPpu.oam[1] = 0;
      m.fullPpu.oam[3] = static_cast<uint8_t>(c.spritePriority << 4 | 1 << 1);
      Mark(0, 0, 0, 3);
      colourOf[layer] = 128 + 16 + 3;
      continue;
    }
    uint32_t map = 0x5000 + 0x400u * static_cast<uint32_t>(layer);
    Write(static_cast<uint32_t>(0x2107 + layer), static_cast<uint8_t>(map >> 8));
    uint32_t tile = 1;
    uint32_t palette = 1 + static_cast<uint32_t>(layer);  // a colour of its own per layer
    SetWord(map, static_cast<uint16_t>(tile | palette << 10 | (high ? 0x2000 : 0)));
    uint32_t bits = BitsOf(c.mode, layer);
    Mark(0x1000u * (static_cast<uint32_t>(layer) + 1) + tile * 4 * bits, 0, 1, 1);
    uint32_t paletteStart = bits == 8 ? 0 : palette << bits;  // 8 bits reach every colour
    colourOf[layer] = ((c.mode & 7) == 0 ? 32 * layer : 0) + static_cast<int>(paletteStart) + 1;
  }
  Write(0x212C, layers);
  SfcFullDrawLine(m, 1);  // map row 1 of the backgrounds, sprite row 0
  EXPECT_EQ(Index(1, 0), colourOf[c.front]);
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullPriority, ::testing::ValuesIn(kPriorityCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A sprite case: sprite 0 at (40, 50) with tile 0x22, one pixel marked at (1, 2) of a tile.
struct SpriteCase {
  const char* name;
  uint8_t select;  // OBSEL
  bool large;
  uint8_t attributes;
  uint32_t tableWord;  // where the sprite's tiles start
  uint32_t markTile;   // relative to 0x22
  int32_t x, line;
  uint8_t setini = 0;
};

const SpriteCase kSpriteCases[] = {
    {"Small8", 0x00, false, 0x00, 0, 0, 41, 53},
    {"FlipX", 0x00, false, 0x40, 0, 0, 46, 53},
    {"FlipY", 0x00, false, 0x80, 0, 0, 41, 56},
    {"Large16RightTile", 0x00, true, 0x00, 0, 1, 49, 53},
    {"Large16FlipXRightTileOnTheLeft", 0x00, true, 0x40, 0, 1, 46, 53},
    {"Small16OfSize3", 0x60, false, 0x00, 0, 1, 49, 53},
    {"Large32TileRowBelow", 0x60, true, 0x00, 0, 0x10, 41, 61},
    {"NameBase", 0x02, false, 0x00, 0x4000, 0, 41, 53},
    {"SecondTableAfterTheGap", 0x09, false, 0x01, 0x2000 + 0x2000, 0, 41, 53},
    // 16 x 32: flipped vertically, each 16 x 16 half turns over where it is.
    {"TallFlipYTopHalfStaysOnTop", 0xC0, false, 0x80, 0, 0, 41, 64},
    {"TallFlipYBottomHalfStaysBelow", 0xC0, false, 0x80, 0, 0x20, 41, 80},
    {"TallUnflippedBottomHalf", 0xC0, false, 0x00, 0, 0x20, 41, 69},
    // Interlaced sprites show rows 0, 2, 4...: row 2 is the second line.
    {"ObjInterlaceHalvesTheHeight", 0x00, false, 0x00, 0, 0, 41, 52, 0x02},
};

class SfcFullSprite : public SfcFullTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SfcFullSprite, ShowsTheMarkedPixelAlone) {
  const SpriteCase& c = GetParam();
  Write(0x2101, c.select);
  Write(0x2133, c.setini);
  Write(0x212C, kSfcFullLayerSprites);
  uint8_t* sprite = m.fullPpu.oam;
  sprite[0] = 40;
  sprite[1] = 50;
  sprite[2] = 0x22;
  sprite[3] = c.attributes;
  m.fullPpu.oam[kSfcFullOamHighTable] = c.large ? 2 : 0;
  Mark(c.tableWord + (0x22 + c.markTile) * 16, 1, 2, 5);
  SfcFullDrawLine(m, c.line);
  int shown = 0;
  for (int32_t x = 0; x < kSfcFullWidth; ++x) {
    if (Index(c.line, x) == 0) continue;
    ++shown;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(Index(c.line, x), 128 + 5);
  }
  EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullSprite, ::testing::ValuesIn(kSpriteCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A mode 7 case: every map entry shows the blank tile 1, but the entry for field tile (2, 3)
// shows tile 2 with pixel (4, 6) marked 0x85, so field pixel (20, 30) is the only one seen
// inside the field; tile 0, shown only outside it, has 0x42 at (4, 6).
struct Mode7Case {
  const char* name;
  uint16_t a, b, c, d, centreX, centreY, hOffset, vOffset;
  uint8_t select;  // M7SEL
  bool second;     // BG2 alone, with SETINI bit 6
  int32_t line, firstX;
  int shown, index;
};

const Mode7Case kMode7Cases[] = {
    {"Identity", 0x100, 0, 0, 0x100, 0, 0, 0, 0, 0x00, false, 30, 20, 1, 0x85},
    {"Scrolled", 0x100, 0, 0, 0x100, 0, 0, 8, 4, 0x00, false, 26, 12, 1, 0x85},
    {"HalfSize", 0x200, 0, 0, 0x200, 0, 0, 0, 0, 0x00, false, 15, 10, 1, 0x85},
    {"HalfSizeAroundTheCentre", 0x200, 0, 0, 0x200, 64, 64, 0, 0, 0x00, false, 47, 42, 1, 0x85},
    {"BAndCSwapTheAxes", 0, 0x100, 0x100, 0, 0, 0, 0, 0, 0x00, false, 20, 30, 1, 0x85},
    {"FlipX", 0x100, 0, 0, 0x100, 0, 0, 0, 0, 0x01, false, 30, 235, 1, 0x85},
    {"FlipY", 0x100, 0, 0, 0x100, 0, 0, 0, 0, 0x02, false, 225, 20, 1, 0x85},
    {"RepeatsOutsideTheField", 0x100, 0, 0, 0x100, 0, 0, 1008, 0, 0x00, false, 30, 36, 1, 0x85},
    {"TransparentOutsideTheField", 0x100, 0, 0, 0x100, 0, 0, 1008, 0, 0x80, false, 30, 0, 0, 0},
    {"TileZeroOutsideTheField", 0x100, 0, 0, 0x100, 0, 0, 1008, 0, 0xC0, false, 30, 20, 30, 0x42},
    // -8 in 13 bits; read as 8184 it would put the whole line outside the field.
    {"OffsetIsThirteenBitSigned", 0x100, 0, 0, 0x100, 0, 0, 0x1FF8, 0, 0x80, false, 30, 28, 1,
     0x85},
    {"SecondBackgroundDropsBit7", 0x100, 0, 0, 0x100, 0, 0, 0, 0, 0x00, true, 30, 20, 1, 0x05},
};

class SfcFullMode7 : public SfcFullTest, public ::testing::WithParamInterface<Mode7Case> {};

TEST_P(SfcFullMode7, ShowsTheMarkedFieldPixel) {
  const Mode7Case& c = GetParam();
  for (uint32_t word = 0; word < 128 * 128; ++word) m.fullPpu.vram[2 * word] = 1;
  m.fullPpu.vram[2 * (3 * 128 + 2)] = 2;
  m.fullPpu.vram[2 * (2 * 64 + 6 * 8 + 4) + 1] = 0x85;
  m.fullPpu.vram[2 * (0 * 64 + 6 * 8 + 4) + 1] = 0x42;
  Write(0x2105, 0x07);
  Write(0x211A, c.select);
  Write(0x2133, c.second ? 0x40 : 0x00);
  Write(0x212C, c.second ? 0x02 : 0x01);
  const uint16_t values[] = {c.hOffset, c.vOffset, c.a, c.b, c.c, c.d, c.centreX, c.centreY};
  const uint32_t addresses[] = {0x210D, 0x210E, 0x211B, 0x211C, 0x211D, 0x211E, 0x211F, 0x2120};
  for (int r = 0; r < 8; ++r) {
    Write(addresses[r], static_cast<uint8_t>(values[r]));
    Write(addresses[r], static_cast<uint8_t>(values[r] >> 8));
  }
  SfcFullDrawLine(m, c.line);
  int shown = 0;
  int32_t first = -1;
  for (int32_t x = 0; x < kSfcFullWidth; ++x) {
    if (Index(c.line, x) == 0) continue;
    if (shown++ == 0) first = x;
    EXPECT_EQ(Index(c.line, x), c.index) << x;
  }
  EXPECT_EQ(shown, c.shown);
  if (c.shown != 0) {
    EXPECT_EQ(first, c.firstX);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullMode7, ::testing::ValuesIn(kMode7Cases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
