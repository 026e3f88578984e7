// The full picture's line renderer. Each line is composed from layers that each give a 15-bit
// colour and a depth per pixel; the deepest-numbered depth wins, the backdrop has depth 0.
// Backgrounds are drawn in every mode, sprites too, and the main screen is mixed with the sub
// screen or the fixed colour, through the windows. High resolution (modes 5 and 6, and the
// pseudo high resolution of SETINI) has 512 columns, sub screen and main screen in turn; the
// picture stays 256 columns wide, each pixel the average of its two halves, which is what the
// eye sees of them on a television.
#include "superfamicom/full_render.h"

#include <algorithm>
#include <array>

#include "driver/emu.h"
#include "superfamicom/full_ppu.h"
#include "superfamicom/full_window.h"
#include "superfamicom/machine.h"
#include "superfamicom/ppu_registers.h"
#include "superfamicom/render.h"
#include "superfamicom/timing.h"

namespace {

constexpr uint16_t kWordMask = 0x7FFF;
constexpr int kSprites = 128;
constexpr int kSpritesPerLine = 32;
constexpr int kSliversPerLine = 34;

// How a mode draws one background: bits per pixel (0: not drawn) and the depths of its low-
// and high-priority tiles. Sprites of priority 0-3 sit at depths 3, 6, 9 and 12 in between.
struct Layer {
  uint8_t bits;
  uint8_t depthLow;
  uint8_t depthHigh;
};

// Front to back, mode 0: S3 BG1h BG2h S2 BG1l BG2l S1 BG3h BG4h S0 BG3l BG4l; mode 1 is the
// same without BG4, and BG3's high tiles move in front of everything with BGMODE bit 3. Modes
// 2-5 have two backgrounds: S3 BG1h S2 BG2h S1 BG1l S0 BG2l, BG1 of 8 bits in modes 3 and 4;
// mode 6 keeps BG1 alone. Modes 2, 4 and 6 read per-column offsets from BG3's map instead of
// drawing it. Mode 7: S3 S2 S1 BG1 S0, or, with its second background,
// S3 S2 BG2h S1 BG1 S0 BG2l.
constexpr Layer kModeLayers[8][kSfcFullBackgrounds] = {
    {{2, 8, 11}, {2, 7, 10}, {2, 2, 5}, {2, 1, 4}},  // mode 0
    {{4, 8, 11}, {4, 7, 10}, {2, 2, 5}, {0, 0, 0}},  // mode 1
    {{4, 5, 11}, {4, 1, 8}, {0, 0, 0}, {0, 0, 0}},   // mode 2
    {{8, 5, 11}, {4, 1, 8}, {0, 0, 0}, {0, 0, 0}},   // mode 3
    {{8, 5, 11}, {2, 1, 8}, {0, 0, 0}, {0, 0, 0}},   // mode 4
    {{4, 5, 11}, {2, 1, 8}, {0, 0, 0}, {0, 0, 0}},   // mode 5
    {{4, 5, 11}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},   // mode 6
    {{8, 5, 5}, {7, 1, 7}, {0, 0, 0}, {0, 0, 0}},    // mode 7; BG2 with SETINI bit 6 only
};
constexpr uint8_t kBg3OnTop = 13;
constexpr uint8_t kSpriteDepths[4] = {3, 6, 9, 12};

// Sprite sizes (width, height) for OBSEL bits 5-7: the small size, then the large one.
struct SpriteSize {
  uint8_t width;
  uint8_t height;
};
constexpr SpriteSize kSpriteSizes[8][2] = {
    {{8, 8}, {16, 16}},   {{8, 8}, {32, 32}},   {{8, 8}, {64, 64}},   {{16, 16}, {32, 32}},
    {{16, 16}, {64, 64}}, {{32, 32}, {64, 64}}, {{16, 32}, {32, 64}}, {{16, 32}, {32, 32}},
};

struct Line {
  uint16_t colour[kSfcFullWidth] = {};  // 15 bits; the backdrop's is looked up when mixing
  uint8_t depth[kSfcFullWidth] = {};
  uint8_t layer[kSfcFullWidth] = {};  // 0-3 a background, 4 or 5 sprites
};
// Sprites of palettes 4-7 take part in colour math, those of palettes 0-3 never do.
constexpr uint8_t kSpriteLayer = 4;
constexpr uint8_t kSpriteLayerNoMath = 5;
constexpr uint8_t kMathLayers = 0x3F;  // CGADSUB's layer bits, the backdrop's included

// A plane byte spread over the eight bytes of a row, bit 7 (the leftmost pixel) into byte 0:
// a row's colours are then the planes' spreads, each shifted to its bit, ORed together.
constexpr auto kPlaneSpread = [] {
  std::array<uint64_t, 256> spread{};
  for (uint32_t plane = 0; plane < 256; ++plane) {
    for (uint32_t k = 0; k < 8; ++k) spread[plane] |= uint64_t{(plane >> (7 - k)) & 1u} << (8 * k);
  }
  return spread;
}();

// The colours (0 = transparent) of one row of a tile of 2, 4 or 8 bits per pixel, pixel k in
// byte k: the planes go in pairs, one word per row, eight words per pair.
template <uint32_t Pairs>
uint64_t TilePlanes(SfcMachine& m, uint32_t tileWord, uint32_t row) {
  uint64_t colours = 0;
  for (uint32_t pair = 0; pair < Pairs; ++pair) {
    uint32_t word = (tileWord + 8 * pair + row) & kWordMask;
    colours |= kPlaneSpread[m.fullPpu.vram[2 * word]] << (2 * pair);
    colours |= kPlaneSpread[m.fullPpu.vram[2 * word + 1]] << (2 * pair + 1);
  }
  return colours;
}
// Each depth gets its own unrolled loop: the run loop calls this once per tile.
uint64_t TileRow(SfcMachine& m, uint32_t tileWord, uint32_t bits, uint32_t row) {
  switch (bits) {
    case 2:
      return TilePlanes<1>(m, tileWord, row);
    case 4:
      return TilePlanes<2>(m, tileWord, row);
    default:
      return TilePlanes<4>(m, tileWord, row);
  }
}

uint8_t RowPixel(uint64_t colours, uint32_t column) {
  return static_cast<uint8_t>(colours >> (8 * column));
}

// A row turned over, for tiles flipped horizontally: pixel k moves to byte 7 - k.
uint64_t MirrorRow(uint64_t colours) {
  colours = (colours & 0x00FF00FF00FF00FFu) << 8 | ((colours >> 8) & 0x00FF00FF00FF00FFu);
  colours = (colours & 0x0000FFFF0000FFFFu) << 16 | ((colours >> 16) & 0x0000FFFF0000FFFFu);
  return colours << 32 | colours >> 32;
}

// A map is one to four 32 x 32 screens: the right one follows the left, the lower ones follow.
// The row's first word is found once per row, the entry's column once per tile. The map's base
// is the register's upper six bits, in units of one screen.
constexpr uint8_t kMapBaseBits = 0xFC;
constexpr uint32_t kScreenWords = 32 * 32;
uint32_t MapRow(uint8_t screens, uint32_t tileY) {
  uint32_t word = ((screens & kMapBaseBits) << 8) + (tileY & 31) * 32;
  if ((screens & kSfcFullMapTall) != 0 && (tileY & 32) != 0)
    word += (screens & kSfcFullMapWide) != 0 ? 2 * kScreenWords : kScreenWords;
  return word;
}
uint16_t MapEntryInRow(SfcMachine& m, uint8_t screens, uint32_t rowWord, uint32_t tileX) {
  uint32_t word = rowWord + (tileX & 31);
  if ((screens & kSfcFullMapWide) != 0 && (tileX & 32) != 0) word += kScreenWords;
  word &= kWordMask;
  return static_cast<uint16_t>(m.fullPpu.vram[2 * word] | m.fullPpu.vram[2 * word + 1] << 8);
}
uint16_t MapEntry(SfcMachine& m, uint8_t screens, uint32_t tileX, uint32_t tileY) {
  return MapEntryInRow(m, screens, MapRow(screens, tileY), tileX);
}

// Direct colour: an 8-bit pixel is blue 2, green 3, red 3 bits, and the map entry's palette
// number adds one low bit to each component.
constexpr uint16_t DirectColour(uint32_t pixel, uint32_t palette) {
  uint32_t red = (pixel & 7) << 2 | (palette & 1) << 1;
  uint32_t green = ((pixel >> 3) & 7) << 2 | (palette & 2);
  uint32_t blue = ((pixel >> 6) & 3) << 3 | (palette & 4);
  return static_cast<uint16_t>(red | green << 5 | blue << 10);
}
// The pixel's and the palette's bits never share a bit of the colour, so a background looks
// the pixels up here as it looks up CGRAM and ORs in the palette's bits once per tile.
constexpr auto kDirectColours = [] {
  std::array<uint16_t, 256> colours{};
  for (uint32_t pixel = 0; pixel < 256; ++pixel) colours[pixel] = DirectColour(pixel, 0);
  return colours;
}();

// A background's mosaic block size, 1 without mosaic. A block shows its top left pixel; blocks
// run from the screen's left edge, and down from the line the mosaic was set on.
uint32_t MosaicSize(SfcMachine& m, int bg) {
  uint8_t mosaic = SfcFullReg(m.fullPpu, kSfcRegMosaic);
  return (mosaic & (1 << bg)) != 0 ? (mosaic >> kSfcFullMosaicSizeShift) + 1u : 1u;
}
int32_t MosaicLine(SfcMachine& m, int32_t line, uint32_t size) {
  int32_t start = std::min(m.fullPpu.mosaicStart, line);
  auto block = static_cast<int32_t>(size);
  return start + (line - start) / block * block;
}

// A background map entry: the tile number in bits 0-9, the palette in 10-12, the priority in 13,
// the flips in 14 (horizontal) and 15 (vertical).
constexpr uint16_t kMapTile = 0x3FF;
constexpr uint32_t kMapPaletteShift = 10;
constexpr uint16_t kMapPriority = 0x2000;
constexpr uint16_t kMapFlipX = 0x4000;
constexpr uint16_t kMapFlipY = 0x8000;

// Offset per tile (modes 2, 4 and 6): every 8-pixel column but the first takes its offsets from
// BG3's map, read at BG3's own scroll: a row of horizontal offsets and the row below it of
// vertical ones; in mode 4 one row whose bit 15 says which of the two an entry replaces. Bits
// 13 and 14 say whether BG1 and BG2 take the entry. A horizontal offset keeps the background's
// own three low bits.
constexpr uint16_t kOffsetForBg1 = 0x2000;
constexpr uint16_t kOffsetVertical = 0x8000;
constexpr uint16_t kOffsetMask = 0x3FF;
// A background's planes wrap every 1024 pixels both ways, whatever the map size.
constexpr uint32_t kPlaneWrap = 0x3FF;
void TileOffsets(SfcMachine& m, int bg, uint8_t mode, uint32_t column, uint32_t& h, uint32_t& v) {
  if (column == 0) return;
  uint8_t screens = SfcFullReg(m.fullPpu, kSfcRegBg1Map + 2);
  uint32_t tileX = ((m.fullPpu.hScroll[2] & kOffsetMask) >> 3) + column - 1;
  uint32_t tileY = (m.fullPpu.vScroll[2] & kOffsetMask) >> 3;
  auto applies = static_cast<uint16_t>(kOffsetForBg1 << bg);
  auto take = [&](uint16_t entry, bool vertical) {
    if ((entry & applies) == 0) return;
    if (vertical) {
      v = entry & kOffsetMask;
    } else {
      h = (entry & kOffsetMask & ~7u) | (h & 7);
    }
  };
  uint16_t first = MapEntry(m, screens, tileX, tileY);
  if (mode == 4) {
    take(first, (first & kOffsetVertical) != 0);
    return;
  }
  take(first, false);
  take(MapEntry(m, screens, tileX, tileY + 1), true);
}

// What a background needs to draw one line of one screen.
struct BgLine {
  int bg;
  Layer layer;
  uint8_t mode;
  int32_t line;
  uint32_t half;  // in high resolution: 0 the left half of each pixel, 1 the right
};

void DrawBackground(SfcMachine& m, const BgLine& in, const bool* hidden, Line& out) {
  int bg = in.bg;
  uint8_t mode = in.mode;
  uint8_t bits = in.layer.bits;
  uint8_t bgMode = SfcFullReg(m.fullPpu, kSfcRegBgMode);
  uint8_t screens = SfcFullReg(m.fullPpu, kSfcRegBg1Map + static_cast<uint32_t>(bg));
  uint32_t chars =
      ((SfcFullReg(m.fullPpu, kSfcRegBg12Chars + static_cast<uint32_t>(bg / 2)) >> (4 * (bg & 1))) &
       0xFu)
      << 12;
  // High resolution tiles are 16 columns wide whatever the tile size; the size sets the height.
  bool hires = mode == 5 || mode == 6;
  uint32_t tileShiftY = (bgMode & (kSfcFullBg1BigTiles << bg)) != 0 ? 4 : 3;
  uint32_t tileShiftX = hires ? 4 : tileShiftY;
  uint32_t tileMaskX = (1u << tileShiftX) - 1, tileMaskY = (1u << tileShiftY) - 1;
  uint32_t tileWords = 4u * bits;
  // Mode 0 gives each background its own 32 colours; the others share the first palettes.
  // Tiles of 8 bits reach all 256 colours; their palette bits are not used for indices.
  uint32_t paletteBase = mode == 0 ? 32u * static_cast<uint32_t>(bg) : 0;
  uint32_t paletteMask = bits == 8 ? 0 : 7;
  bool direct = bits == 8 && (SfcFullReg(m.fullPpu, kSfcRegMathSelect) & kSfcFullDirectColour) != 0;
  uint8_t depthHigh = in.layer.depthHigh;
  if (mode == 1 && bg == 2 && (bgMode & kSfcFullBg3Priority) != 0) depthHigh = kBg3OnTop;
  bool offsetPerTile = mode == 2 || mode == 4 || mode == 6;
  uint32_t mosaic = MosaicSize(m, bg);
  int32_t line = MosaicLine(m, in.line, mosaic);
  // An interlaced high resolution picture has twice the lines; this field shows every other.
  uint32_t mapLine = static_cast<uint32_t>(line);
  if (hires && (SfcFullReg(m.fullPpu, kSfcRegScreenSetting) & kSfcFullInterlace) != 0)
    mapLine = 2 * mapLine + (m.fullPpu.oddField ? 1 : 0);
  uint32_t hScroll = m.fullPpu.hScroll[bg] & kOffsetMask;
  uint32_t vScroll = m.fullPpu.vScroll[bg] & kOffsetMask;
  uint32_t h = hScroll, y = (vScroll + mapLine) & kPlaneWrap;
  uint32_t mapRow = MapRow(screens, y >> tileShiftY);
  uint32_t column = 0;
  // Pixels go in runs that share one row of one 8 x 8 tile (single pixels under mosaic, whose
  // blocks need not follow the tiles): the map entry and the row are read once per run.
  uint32_t stepShift = hires ? 1 : 0;
  uint32_t step = 1u << stepShift;
  for (uint32_t x = 0; x < kSfcFullWidth;) {
    uint32_t sourceX = mosaic == 1 ? x : x - x % mosaic;
    if (offsetPerTile && (sourceX + (hScroll & 7)) >> 3 != column) {
      column = (sourceX + (hScroll & 7)) >> 3;
      uint32_t v = vScroll;
      h = hScroll;
      TileOffsets(m, bg, mode, column, h, v);
      y = (v + mapLine) & kPlaneWrap;
      mapRow = MapRow(screens, y >> tileShiftY);
    }
    // TODO: unverified that a high resolution background's horizontal offset counts whole
    // (two-half) pixels; it is taken so here.
    uint32_t mapX = hires ? (2 * (h + sourceX) + in.half) & kPlaneWrap
                          : (h + sourceX) & kPlaneWrap;
    uint32_t run = mosaic == 1 ? (8 - (mapX & 7) + step - 1) >> stepShift : 1;
    uint32_t end = std::min(x + run, static_cast<uint32_t>(kSfcFullWidth));
    uint16_t entry = MapEntryInRow(m, screens, mapRow, mapX >> tileShiftX);
    uint8_t depth = (entry & kMapPriority) != 0 ? depthHigh : in.layer.depthLow;
    bool flipX = (entry & kMapFlipX) != 0;
    uint32_t inX = mapX & tileMaskX, inY = y & tileMaskY;
    if (flipX) inX = tileMaskX - inX;
    if ((entry & kMapFlipY) != 0) inY = tileMaskY - inY;
    uint32_t tile = (entry & kMapTile) + (inX >> 3) + ((inY >> 3) << 4);
    uint64_t row = TileRow(m, chars + tile * tileWords, bits, inY & 7);
    if (flipX) row = MirrorRow(row);
    // The run's pixels, the first in the low byte; a run with none to show is passed over.
    uint64_t pixels = row >> (8 * (mapX & 7));
    if (pixels == 0) {
      x = end;
      continue;
    }
    uint32_t palette = (entry >> kMapPaletteShift) & 7u;
    const uint16_t* colours = &m.fullPpu.cgram[paletteBase + ((palette & paletteMask) << bits)];
    uint16_t paletteBits = 0;
    if (direct) {
      colours = kDirectColours.data();
      paletteBits = DirectColour(0, palette);
    }
    for (; x < end; ++x, pixels >>= 8 * step) {
      auto colour = static_cast<uint8_t>(pixels);
      if (colour == 0 || depth <= out.depth[x] || (hidden != nullptr && hidden[x])) continue;
      out.colour[x] = static_cast<uint16_t>(colours[colour] | paletteBits);
      out.depth[x] = depth;
      out.layer[x] = static_cast<uint8_t>(bg);
    }
  }
}

// Mode 7's offsets and centre are 13-bit signed numbers.
int32_t Signed13(uint16_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value << 3)) >> 3;
}

// The hardware keeps ten bits of an offset less the centre, and its sign (bit 13).
constexpr int32_t kMode7ClipSign = 0x2000;
constexpr int32_t kMode7ClipKept = 0x3FF;
int32_t Mode7Clip(int32_t value) {
  return (value & kMode7ClipSign) != 0 ? (value | ~kMode7ClipKept) : (value & kMode7ClipKept);
}

// Mode 7 turns a 1024 x 1024 field of 8-bit pixels by the matrix (A B / C D) around the
// centre. The field lives in VRAM's first 16K words: their low bytes are the 128 x 128 tile
// map, their high bytes 256 tiles of 64 pixels, row after row. The hardware drops the six
// lowest bits of each line's products, so the sums here are rounded the same way.
// The field is 1024 pixels both ways.
constexpr int32_t kMode7FieldMask = 0x3FF;
void DrawMode7(SfcMachine& m, const BgLine& in, const bool* hidden, Line& out) {
  int bg = in.bg;
  const Layer& layer = in.layer;
  uint32_t mosaic = MosaicSize(m, bg);
  int32_t line = MosaicLine(m, in.line, mosaic);
  // Direct colour reaches the first background only: the second keeps bit 7 for its priority.
  bool direct = bg == 0 && (SfcFullReg(m.fullPpu, kSfcRegMathSelect) & kSfcFullDirectColour) != 0;
  const uint16_t* m7 = m.fullPpu.mode7;
  uint8_t select = SfcFullReg(m.fullPpu, kSfcRegMode7Select);
  auto matrix = [m7](int r) { return static_cast<int32_t>(static_cast<int16_t>(m7[r])); };
  int32_t a = matrix(kSfcFullM7A), b = matrix(kSfcFullM7B);
  int32_t c = matrix(kSfcFullM7C), d = matrix(kSfcFullM7D);
  int32_t centreX = Signed13(m7[kSfcFullM7CentreX]);
  int32_t centreY = Signed13(m7[kSfcFullM7CentreY]);
  int32_t offsetX = Mode7Clip(Signed13(m7[kSfcFullM7HOffset]) - centreX);
  int32_t offsetY = Mode7Clip(Signed13(m7[kSfcFullM7VOffset]) - centreY);
  int32_t y = (select & kSfcFullMode7FlipY) != 0 ? 255 - line : line;
  int32_t startX = ((a * offsetX) & ~63) + ((b * offsetY) & ~63) + ((b * y) & ~63) + centreX * 256;
  int32_t startY = ((c * offsetX) & ~63) + ((d * offsetY) & ~63) + ((d * y) & ~63) + centreY * 256;
  uint32_t outside = select >> kSfcFullMode7OutsideShift;
  for (int32_t x = 0; x < kSfcFullWidth; ++x) {
    int32_t sourceX = x - x % static_cast<int32_t>(mosaic);
    int32_t screenX = (select & kSfcFullMode7FlipX) != 0 ? 255 - sourceX : sourceX;
    int32_t fieldX = (startX + a * screenX) >> 8;
    int32_t fieldY = (startY + c * screenX) >> 8;
    bool inField = ((fieldX | fieldY) & ~kMode7FieldMask) == 0;
    if ((hidden != nullptr && hidden[x]) || (!inField && outside == kSfcFullMode7Transparent))
      continue;
    uint32_t tile = 0;  // all that lies outside the field in the tile-0 setting
    if (inField || outside != kSfcFullMode7TileZero) {
      uint32_t mapWord = ((static_cast<uint32_t>(fieldY) >> 3) & 127) * 128 +
                         ((static_cast<uint32_t>(fieldX) >> 3) & 127);
      tile = m.fullPpu.vram[2 * mapWord];
    }
    uint32_t pixelWord =
        tile * 64 + (static_cast<uint32_t>(fieldY) & 7) * 8 + (static_cast<uint32_t>(fieldX) & 7);
    uint8_t pixel = m.fullPpu.vram[2 * pixelWord + 1];
    // The second background reads the same pixels, bit 7 as its priority.
    uint8_t colour = bg == 0 ? pixel : static_cast<uint8_t>(pixel & 0x7F);
    uint8_t depth = bg == 0 || (pixel & 0x80) == 0 ? layer.depthLow : layer.depthHigh;
    if (colour == 0 || depth <= out.depth[x]) continue;
    out.colour[x] = direct ? DirectColour(colour, 0) : m.fullPpu.cgram[colour];
    out.depth[x] = depth;
    out.layer[x] = static_cast<uint8_t>(bg);
  }
}

struct Sprite {
  int32_t index;
  int32_t x;  // -256..255
  SpriteSize size;
};

// `sizes`: the row of kSpriteSizes that OBSEL chooses.
Sprite SpriteAt(SfcMachine& m, int32_t index, const SpriteSize* sizes) {
  const uint8_t* entry = &m.fullPpu.oam[4 * index];
  auto high =
      static_cast<uint8_t>(m.fullPpu.oam[kSfcFullOamHighTable + index / 4] >> (2 * (index % 4)));
  int32_t x = entry[0] | (high & 1) << 8;
  return {index, x >= 256 ? x - 512 : x, sizes[(high >> 1) & 1]};
}

constexpr uint32_t kMathSpritePalettes = 192;  // the first colour of sprite palette 4

// The row of a sprite that a line shows, `offset` lines below its top. Sprites of sizes 6 and
// 7 are twice as tall as wide; flipped vertically, each square half turns over in its place.
uint32_t SpriteRow(SfcMachine& m, const Sprite& sprite, uint32_t offset) {
  if ((m.fullPpu.oam[4 * sprite.index + 3] & 0x80) == 0) return offset;
  uint32_t side = sprite.size.width;
  return (offset & ~(side - 1)) + (side - 1 - (offset & (side - 1)));
}

// One 8-pixel row of a sprite's tile. Sprites drawn later here are the ones in front.
void DrawSliver(SfcMachine& m, const Sprite& sprite, int32_t tileColumn, uint32_t spriteRow,
                Line& sprites) {
  const uint8_t* entry = &m.fullPpu.oam[4 * sprite.index];
  uint8_t attributes = entry[3];
  uint8_t select = SfcFullReg(m.fullPpu, kSfcRegSpriteSelect);
  uint32_t base = (select & 7u) << 13;
  if ((attributes & 1) != 0) base += (((select >> 3) & 3u) + 1) << 12;  // the second table
  bool flipX = (attributes & 0x40) != 0;
  uint32_t columns = sprite.size.width / 8u;
  uint32_t sourceColumn =
      flipX ? columns - 1 - static_cast<uint32_t>(tileColumn) : static_cast<uint32_t>(tileColumn);
  // Tiles of a big sprite are taken from a 16 x 16 grid of tiles that wraps in both ways.
  uint32_t name = entry[2];
  uint32_t tile = ((((name >> 4) + spriteRow / 8) & 15) << 4) | ((name + sourceColumn) & 15);
  uint8_t depth = kSpriteDepths[(attributes >> 4) & 3];
  uint32_t palette = 128u + ((attributes >> 1) & 7u) * 16;
  uint64_t colours = TileRow(m, base + tile * 16, 4, spriteRow & 7);
  if (colours == 0) return;
  for (int32_t k = 0; k < 8; ++k) {
    int32_t x = sprite.x + 8 * tileColumn + k;
    if (x < 0 || x >= kSfcFullWidth) continue;
    uint32_t column = flipX ? 7 - static_cast<uint32_t>(k) : static_cast<uint32_t>(k);
    uint8_t colour = RowPixel(colours, column);
    if (colour == 0) continue;
    sprites.colour[x] = m.fullPpu.cgram[palette + colour];
    sprites.depth[x] = depth;
    sprites.layer[x] = palette >= kMathSpritePalettes ? kSpriteLayer : kSpriteLayerNoMath;
  }
}

// The console finds the first 32 sprites on the line (from the rotation's first sprite on),
// then fetches their tiles from the last found back to the first, 34 at most: on a crowded
// line the first sprites lose their tiles.
void DrawSprites(SfcMachine& m, int32_t row, const bool* hidden, Line& out) {
  bool rotate = (SfcFullReg(m.fullPpu, kSfcRegOamAddressHigh) & kSfcFullOamRotation) != 0;
  int32_t first = rotate ? (m.fullPpu.oamReload >> 1) & 0x7F : 0;
  // Interlaced sprites show every other row of themselves, so they are half as tall.
  uint32_t interlace =
      (SfcFullReg(m.fullPpu, kSfcRegScreenSetting) & kSfcFullObjInterlace) != 0 ? 1 : 0;
  uint32_t field = interlace != 0 && m.fullPpu.oddField ? 1 : 0;
  const SpriteSize* sizes = kSpriteSizes[SfcFullReg(m.fullPpu, kSfcRegSpriteSelect) >> 5];
  Sprite found[kSpritesPerLine];
  int32_t count = 0;
  // Most sprites lie on other lines: the line is tested against the taller size first.
  auto tallest = static_cast<uint32_t>(std::max(sizes[0].height, sizes[1].height) >> interlace);
  for (int32_t i = 0; i < kSprites; ++i) {
    int32_t index = (first + i) & (kSprites - 1);
    auto offset = static_cast<uint32_t>((row - m.fullPpu.oam[4 * index + 1]) & 0xFF);
    if (offset >= tallest) continue;
    Sprite sprite = SpriteAt(m, index, sizes);
    bool onLine = offset < static_cast<uint32_t>(sprite.size.height >> interlace);
    // A sprite at x = -256 still counts against the limit, though nothing of it shows.
    bool onScreen = sprite.x > -sprite.size.width || sprite.x == -256;
    if (!onLine || !onScreen) continue;
    if (count == kSpritesPerLine) {
      m.fullPpu.rangeOver = true;
      break;
    }
    found[count++] = sprite;
  }
  // Most lines show few sprites or none: only the columns their slivers reach are merged.
  if (count == 0) return;
  Line sprites;
  int32_t slivers = 0;
  bool timeOver = false;
  int32_t left = kSfcFullWidth, right = 0;
  for (int32_t n = count - 1; n >= 0 && !timeOver; --n) {
    const Sprite& sprite = found[n];
    auto offset = static_cast<uint32_t>((row - m.fullPpu.oam[4 * sprite.index + 1]) & 0xFF);
    uint32_t spriteRow = SpriteRow(m, sprite, (offset << interlace) | field);
    for (int32_t column = 0; column < sprite.size.width / 8; ++column) {
      int32_t x = sprite.x + 8 * column;
      if (x <= -8 || x >= kSfcFullWidth) continue;
      if (slivers == kSliversPerLine) {
        timeOver = true;
        break;
      }
      ++slivers;
      left = std::min(left, std::max(x, 0));
      right = std::max(right, std::min(x + 8, kSfcFullWidth));
      DrawSliver(m, sprite, column, spriteRow, sprites);
    }
  }
  if (timeOver) m.fullPpu.timeOver = true;
  for (int32_t x = left; x < right; ++x) {
    if (sprites.depth[x] > out.depth[x] && (hidden == nullptr || !hidden[x])) {
      out.colour[x] = sprites.colour[x];
      out.depth[x] = sprites.depth[x];
      out.layer[x] = sprites.layer[x];
    }
  }
}

// One screen's pixels from the layers `layers` (TM or TS) enables; a layer that `windows`
// (TMW or TSW) names is hidden where its windows cover the line. In high resolution `half` says
// which half of each pixel the backgrounds draw.
void ComposeScreen(SfcMachine& m, uint8_t layers, uint8_t windows, int32_t line, uint32_t half,
                   Line& out) {
  uint8_t mode = SfcFullReg(m.fullPpu, kSfcRegBgMode) & kSfcFullModeMask;
  bool extBackground = (SfcFullReg(m.fullPpu, kSfcRegScreenSetting) & kSfcFullExtBackground) != 0;
  // The columns a layer's windows hide; null when the layer has no window on this screen.
  bool hidden[kSfcFullWidth];
  auto mask = [&](int area) -> const bool* {
    if ((windows & (1 << area)) == 0) return nullptr;
    SfcFullWindowMask(m, area, hidden);
    return hidden;
  };
  for (int bg = 0; bg < kSfcFullBackgrounds; ++bg) {
    const Layer& layer = kModeLayers[mode][bg];
    if (layer.bits == 0 || (layers & (1 << bg)) == 0) continue;
    if (mode == 7 && bg != 0 && !extBackground) continue;
    BgLine in{bg, layer, mode, line, half};
    if (mode != 7) {
      DrawBackground(m, in, mask(bg), out);
    } else {
      DrawMode7(m, in, mask(bg), out);
    }
  }
  // Sprites show one line below their y, so screen line 1 is sprite row 0.
  if ((layers & kSfcFullLayerSprites) != 0) {
    DrawSprites(m, line - 1, mask(kSfcFullWindowSprites), out);
  }
}

// A CGWSEL region: never, outside the colour window, inside it, always.
bool InRegion(uint32_t region, bool inColourWindow) {
  switch (region & 3) {
    case 0:
      return false;
    case 1:
      return !inColourWindow;
    case 2:
      return inColourWindow;
    default:
      return true;
  }
}

// Adds or subtracts two 15-bit colours component by component, halved if asked, each clamped
// to 0-31.
uint16_t Mix(uint16_t colour, uint16_t other, bool subtract, bool half) {
  uint32_t result = 0;
  for (uint32_t shift = 0; shift < 15; shift += 5) {
    int32_t a = (colour >> shift) & 0x1F;
    int32_t b = (other >> shift) & 0x1F;
    int32_t mixed = subtract ? std::max(a - b, 0) : a + b;
    if (half) mixed >>= 1;
    result |= static_cast<uint32_t>(std::min(mixed, 31)) << shift;
  }
  return static_cast<uint16_t>(result);
}

// The main screen's 15-bit colours after colour math. A pixel joins the math when CGADSUB
// names the layer it came from; sprites join only with palettes 4-7. Its partner is the
// fixed colour, or the sub screen's pixel (`sub`) where that is not transparent; a transparent
// one gives the fixed colour unhalved. A main pixel forced to black is not halved either.
void MixLine(SfcMachine& m, const Line& main, const Line* sub, uint16_t* out) {
  uint8_t select = SfcFullReg(m.fullPpu, kSfcRegMathSelect);
  uint8_t math = SfcFullReg(m.fullPpu, kSfcRegMathLayers);
  bool subtract = (math & kSfcFullMathSubtract) != 0;
  bool halves = (math & kSfcFullMathHalf) != 0;
  bool colourWindow[kSfcFullWidth];
  SfcFullWindowMask(m, kSfcFullWindowColour, colourWindow);
  // Outside and inside the colour window.
  const bool black[2] = {InRegion(select >> kSfcFullBlackShift, false),
                         InRegion(select >> kSfcFullBlackShift, true)};
  const bool noMath[2] = {InRegion(select >> kSfcFullNoMathShift, false),
                          InRegion(select >> kSfcFullNoMathShift, true)};
  // Whether a pixel joins the math, by where it came from: the backdrop, then layers 0-5.
  bool joins[kSpriteLayerNoMath + 2] = {(math & kSfcFullLayerBackdrop) != 0};
  for (uint32_t layer = 0; layer < kSpriteLayerNoMath; ++layer)
    joins[layer + 1] = (math & (1u << layer)) != 0;
  uint16_t backdrop = m.fullPpu.cgram[0];
  for (int32_t x = 0; x < kSfcFullWidth; ++x) {
    bool inside = colourWindow[x];
    bool isBlack = black[inside ? 1 : 0];
    bool isBackdrop = main.depth[x] == 0;
    uint16_t colour = isBlack ? 0 : isBackdrop ? backdrop : main.colour[x];
    if (noMath[inside ? 1 : 0] || !joins[isBackdrop ? 0 : main.layer[x] + 1]) {
      out[x] = colour;
      continue;
    }
    uint16_t other = m.fullPpu.fixedColour;
    bool half = halves && !isBlack;
    if (sub != nullptr && sub->depth[x] != 0) {
      other = sub->colour[x];
    } else if (sub != nullptr) {
      half = false;
    }
    out[x] = Mix(colour, other, subtract, half);
  }
}

// Brightness b (0-15) fades each component linearly, by (b + 1) / 16; forced blank shows black.
// With `left` (high resolution) each pixel is the average of its left and right halves.
void PutLine(const uint16_t* colours, const uint16_t* left, uint8_t display, uint8_t (*out)[3]) {
  bool blank = (display & kSfcFullForcedBlank) != 0;
  uint32_t scale = blank ? 0 : (display & kSfcFullBrightnessMask) + 1u;
  uint8_t levels[32];  // each 5-bit component at this brightness, in 8 bits
  for (uint32_t c = 0; c < 32; ++c) levels[c] = SfcFullExpand(c * scale / 16);
  auto shade = [&levels](uint16_t colour, uint32_t c) {
    return levels[(colour >> (5 * c)) & 0x1F];
  };
  for (int32_t x = 0; x < kSfcFullWidth; ++x) {
    for (uint32_t c = 0; c < 3; ++c) out[x][c] = shade(colours[x], c);
  }
  if (left == nullptr) return;
  for (int32_t x = 0; x < kSfcFullWidth; ++x) {
    for (uint32_t c = 0; c < 3; ++c)
      out[x][c] = static_cast<uint8_t>((shade(left[x], c) + out[x][c] + 1) / 2);
  }
}

}  // namespace

// In high resolution the main screen draws the right half of each pixel and the sub screen
// the left half, where a transparent pixel shows the fixed colour. The sub screen's half also
// serves the main screen's colour math, and takes none of its own.
void SfcFullDrawLine(SfcMachine& m, int32_t line) {
  uint8_t mode = SfcFullReg(m.fullPpu, kSfcRegBgMode) & kSfcFullModeMask;
  bool interleaved = mode == 5 || mode == 6 ||
                     (SfcFullReg(m.fullPpu, kSfcRegScreenSetting) & kSfcFullPseudoHires) != 0;
  Line mainScreen;
  ComposeScreen(m, SfcFullReg(m.fullPpu, kSfcRegMainScreen),
                SfcFullReg(m.fullPpu, kSfcRegMainWindows), line, 1, mainScreen);
  // The sub screen is composed only when the math can reach it or it is shown.
  bool subMath = (SfcFullReg(m.fullPpu, kSfcRegMathSelect) & kSfcFullMathSubScreen) != 0 &&
                 (SfcFullReg(m.fullPpu, kSfcRegMathLayers) & kMathLayers) != 0;
  Line sub;
  if (subMath || interleaved) {
    ComposeScreen(m, SfcFullReg(m.fullPpu, kSfcRegSubScreen),
                  SfcFullReg(m.fullPpu, kSfcRegSubWindows), line, 0, sub);
  }
  uint16_t colours[kSfcFullWidth];
  MixLine(m, mainScreen, subMath ? &sub : nullptr, colours);
  uint8_t display = SfcFullReg(m.fullPpu, kSfcRegDisplay);
  if (!interleaved) {
    PutLine(colours, nullptr, display, m.fullRenderer.frame[line - 1]);
    return;
  }
  uint16_t left[kSfcFullWidth];
  for (int32_t x = 0; x < kSfcFullWidth; ++x)
    left[x] = sub.depth[x] != 0 ? sub.colour[x] : m.fullPpu.fixedColour;
  PutLine(colours, left, display, m.fullRenderer.frame[line - 1]);
}

void SfcFullLineEnd(SfcMachine& m, int32_t line) {
  bool overscan = (SfcFullReg(m.fullPpu, kSfcRegScreenSetting) & kSfcFullOverscan) != 0;
  int32_t lines = overscan ? kSfcFullLines : kSfcFullShortLines;
  // Vertical blank begins after the last shown line; outside forced blank it reloads OAMADD.
  if (line == lines + 1 && (SfcFullReg(m.fullPpu, kSfcRegDisplay) & kSfcFullForcedBlank) == 0)
    SfcFullPpuVblank(m);
  // A new frame: the other field, vertical mosaic counts from the top again, and the sprite
  // overflow flags start clear.
  if (line == 0) {
    m.fullPpu.oddField = !m.fullPpu.oddField;
    m.fullPpu.mosaicStart = 1;
    m.fullPpu.rangeOver = false;
    m.fullPpu.timeOver = false;
  }
  if (m.renderer.frameCount < m.frameSkip) return;
  // Without overscan the last fifteen lines fall in vertical blank: nothing is drawn there, so
  // a picture that turns overscan on late in the frame shows them black.
  if (line >= 1 && line <= lines) {
    SfcFullDrawLine(m, line);
  } else if (line > lines && line <= kSfcFullLines) {
    std::fill_n(&m.fullRenderer.frame[line - 1][0][0], kSfcFullWidth * 3, uint8_t{0});
  }
  if (line == kSfcVblankLine - 1) {
    m.fullRenderer.height = lines;
    m.fullRenderer.drawn = true;
  }
}
