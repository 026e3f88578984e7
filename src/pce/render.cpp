// PC-Engine renderer.
//
// Video RAM formats (16-bit words):
//   background tile t   words 16t..16t+15; row r has planes 0/1 in the low/high byte of word
//                       16t + r and planes 2/3 in word 16t + 8 + r; bit 7 is the left pixel
//   background map      from word 0, MapWidthTiles entries a row: bits 0..11 tile, 12..15 palette
//   sprite pattern      16x16 cells of 64 words; row r has planes 0..3 in words r, r+16, r+32,
//                       r+48; bit 15 is the left pixel
//   sprite table        64 entries of 4 words at register 19: Y, X, pattern, attributes
// Work is done only for the frame that will be drawn: skipped frames build no sprite lists and
// render no lines.
#include "pce/render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/emu.h"
#include "pce/machine.h"
#include "pce/vce.h"
#include "pce/video.h"

namespace {

constexpr int kTilePixels = 64;
constexpr int kSpriteCount = 64;

// Sprite attribute word bits.
constexpr uint16_t kSpritePalette = 0x000F;
constexpr uint16_t kSpritePriority = 0x0080;
constexpr uint16_t kSpriteWide = 0x0100;
constexpr uint16_t kSpriteMirrorX = 0x0800;
constexpr uint16_t kSpriteHeight = 0x3000;
constexpr uint16_t kSpriteMirrorY = 0x8000;
constexpr uint16_t kSpriteCoordinate = 0x3FF;

// 3-bit colour levels reduced to the six levels of the palette's colour cube.
constexpr uint32_t kCubeLevel[8] = {0, 1, 2, 2, 3, 4, 4, 5};

uint8_t* BgLine(PceMachine& m, int line) { return m.renderer.BgLineBuffer + line * kPceLineStride; }
uint8_t* SpriteLine(PceMachine& m, int line) {
  return m.renderer.SpriteLineBuffer + line * kPceLineStride;
}
const uint16_t* Regs(PceMachine& m) { return m.vdc.VdcRegisters; }

const uint8_t* Tile(PceMachine& m, uint32_t tile) {
  uint8_t* pixels = m.renderer.TileCache + tile * kTilePixels;
  if (m.renderer.TileValid[tile]) return pixels;
  const uint16_t* words = m.vdc.Vram + tile * 16;
  for (int row = 0; row < 8; ++row) {
    uint16_t low = words[row], high = words[8 + row];
    for (int x = 0; x < 8; ++x) {
      int bit = 7 - x;
      pixels[row * 8 + x] =
          static_cast<uint8_t>(((low >> bit) & 1) | ((low >> (bit + 8)) & 1) << 1 |
                               ((high >> bit) & 1) << 2 | ((high >> (bit + 8)) & 1) << 3);
    }
  }
  m.renderer.TileValid[tile] = 1;
  return pixels;
}

void ClearLines(PceMachine& m, uint8_t* (*line)(PceMachine&, int), int first, int last) {
  for (int n = first; n <= last; ++n)
    std::memset(line(m, n) + m.vdc.LineBufferLeft, 0, m.vdc.DisplayWidth);
}

uint32_t ColourValue(const SurfaceDesc& surface, uint16_t colour) {
  uint32_t blue = colour & 7, red = (colour >> 3) & 7, green = (colour >> 6) & 7;
  if (surface.bitsPerPixel == 8) {
    return FrameCubeIndex(surface, kCubeLevel[red], kCubeLevel[green], kCubeLevel[blue]);
  }
  return FrameMaskPixel(surface, red, green, blue, 3);
}

struct BlitSource {
  PceMachine* machine;
  uint32_t background[256];
  uint32_t sprite[256];
};

void BlitRow(void* context, int32_t y, int32_t x, int32_t count, uint32_t* out) {
  const BlitSource& colours = *static_cast<const BlitSource*>(context);
  PceMachine& m = *colours.machine;
  int line = kPcePictureFirstLine + m.vdc.PictureTopOffset + y;
  const uint8_t* bg = BgLine(m, line) + m.vdc.LineBufferLeft + x;
  const uint8_t* sprite = SpriteLine(m, line) + m.vdc.LineBufferLeft + x;
  for (int32_t i = 0; i < count; ++i) {
    out[i] = sprite[i] != 0 ? colours.sprite[sprite[i]] : colours.background[bg[i]];
  }
}

}  // namespace

int32_t PceRenderAllocate(PceMachine& m) {
  m.renderer.BgLineBuffer = static_cast<uint8_t*>(std::calloc(kPceLineCount, kPceLineStride));
  m.renderer.SpriteLineBuffer =
      static_cast<uint8_t*>(std::calloc(kPceSpriteLineCount, kPceLineStride));
  m.renderer.TileCache = static_cast<uint8_t*>(std::calloc(kPceTileCount, kTilePixels));
  // An all-zero cache matches all-zero video RAM: every tile starts valid.
  m.renderer.TileValid = static_cast<uint8_t*>(std::malloc(2 * kPceTileCount));
  if (m.renderer.TileValid != nullptr) std::memset(m.renderer.TileValid, 1, 2 * kPceTileCount);
  bool ok = m.renderer.BgLineBuffer && m.renderer.SpriteLineBuffer && m.renderer.TileCache &&
            m.renderer.TileValid;
  return ok ? 0 : -1;
}

void PceRenderRelease(PceMachine& m) {
  for (uint8_t** block : {&m.renderer.BgLineBuffer, &m.renderer.SpriteLineBuffer,
                          &m.renderer.TileCache, &m.renderer.TileValid}) {
    std::free(*block);
    *block = nullptr;
  }
}

bool PceRenderThisFrame(PceMachine& m) { return m.renderer.RenderSkipCounter >= m.frameSkip; }

void PceRenderMarkTileStale(PceMachine& m, uint16_t vramAddress) {
  if (m.renderer.TileValid != nullptr) m.renderer.TileValid[vramAddress / 16] = 0;
}

void PceRenderMarkAllTilesStale(PceMachine& m) {
  std::memset(m.renderer.TileValid, 0, 2 * kPceTileCount);
}

void PceRenderBackground(PceMachine& m, int first, int last) {
  if ((Regs(m)[kVdcControl] & kVdcControlBackground) == 0) {
    ClearLines(m, BgLine, first, last);
    return;
  }
  uint32_t mapWidth = static_cast<uint32_t>(m.vdc.MapWidthTiles);
  uint32_t mapHeight = static_cast<uint32_t>(m.vdc.MapHeightPixels);
  uint32_t scrollX = Regs(m)[kVdcScrollX];
  uint32_t y = Regs(m)[kVdcScrollY] + 2 * mapHeight;
  int columns = m.vdc.DisplayWidth / 8;
  int left = m.vdc.LineBufferLeft - static_cast<int>(scrollX & 7);
  for (int line = first; line <= last;) {
    uint32_t py = (y + 1) % mapHeight;
    int fineY = static_cast<int>(py % 8);
    uint32_t mapRow = py / 8;
    // The lines up to the end of this tile row or of the span.
    int rows = std::min(7, fineY + (last - line)) - fineY + 1;
    uint32_t tx = ((scrollX >> 3) & 127) + mapWidth - 1;
    for (int column = 0; column <= columns; ++column) {
      tx = (tx + 1) % mapWidth;
      uint16_t entry = m.vdc.Vram[mapRow * mapWidth + tx];
      const uint8_t* tile = Tile(m, entry & 0xFFF);
      uint8_t palette = static_cast<uint8_t>((entry >> 12) << 4);
      for (int k = 0; k < rows; ++k) {
        uint8_t* out = BgLine(m, line + k) + left + 8 * column;
        const uint8_t* pixels = tile + (fineY + k) * 8;
        for (int x = 0; x < 8; ++x) out[x] = palette | pixels[x];
      }
    }
    y = py + static_cast<uint32_t>(rows) - 1;
    line += rows;
  }
}

void PceRenderSprites(PceMachine& m, int first, int last) {
  ClearLines(m, SpriteLine, first, last);
  if ((Regs(m)[kVdcControl] & kVdcControlSprites) == 0) return;
  for (int line = first; line <= last; ++line) {
    uint8_t* out = SpriteLine(m, line);
    const uint8_t* bg = BgLine(m, line);
    for (int e = 0; e < m.renderer.SpriteLineCount[line]; ++e) {
      const PceSpriteEntry& entry = m.renderer.SpriteLineList[line][e];
      uint16_t planes[4];
      for (int p = 0; p < 4; ++p)
        planes[p] = m.vdc.Vram[static_cast<uint16_t>(entry.patternRow + 16 * p)];
      for (int i = 0; i < 16; ++i) {
        int colour = ((planes[0] >> i) & 1) | ((planes[1] >> i) & 1) << 1 |
                     ((planes[2] >> i) & 1) << 2 | ((planes[3] >> i) & 1) << 3;
        if (colour == 0) continue;
        int column = entry.x + (entry.flip ? i : 15 - i);
        if (entry.priority || (bg[column] & 0x0F) == 0)
          out[column] = static_cast<uint8_t>(entry.palette + colour);
      }
    }
  }
}

void PceBuildSpriteLists(PceMachine& m) {
  std::memset(m.renderer.SpriteLineCount, 0, sizeof m.renderer.SpriteLineCount);
  uint16_t table = Regs(m)[kVdcSpriteTable];
  // From the last sprite to the first, so the lowest-numbered sprite is drawn last and wins.
  for (int s = kSpriteCount - 1; s >= 0; --s) {
    uint16_t word[4];
    for (int k = 0; k < 4; ++k) word[k] = m.vdc.Vram[static_cast<uint16_t>(table + 4 * s + k)];
    uint32_t x = word[1] & kSpriteCoordinate;
    if (x >= static_cast<uint32_t>(m.vdc.DisplayWidth) + 64) continue;
    uint16_t attributes = word[3];
    int width = attributes & kSpriteWide ? 2 : 1;
    int heightCode = (attributes & kSpriteHeight) >> 12;
    int height = heightCode == 0 ? 1 : heightCode == 1 ? 2 : 4;
    uint16_t base = static_cast<uint16_t>((word[2] & 0xFFFE) << 5);
    // Larger sprites start at cell addresses aligned to their size.
    if (height == 2) base &= 0xFF40;
    if (height == 4) base &= 0xFE40;
    if (width == 2) base &= 0xFF80;
    uint32_t top = static_cast<uint16_t>((word[0] & kSpriteCoordinate) - 1);
    bool mirrorX = attributes & kSpriteMirrorX, mirrorY = attributes & kSpriteMirrorY;
    for (int cy = 0; cy < height; ++cy) {
      for (int cx = 0; cx < width; ++cx) {
        for (int r = 0; r < 16; ++r) {
          uint32_t line = top + 16 * cy + r;
          if (line >= kPceLineCount || m.renderer.SpriteLineCount[line] >= kPceSpritesPerLine)
            continue;
          int cellX = mirrorX ? width - 1 - cx : cx;
          int cellY = mirrorY ? height - 1 - cy : cy;
          int row = mirrorY ? 15 - r : r;
          m.renderer.SpriteLineList[line][m.renderer.SpriteLineCount[line]++] = {
              static_cast<uint16_t>(base + 64 * (cellX + 2 * cellY) + row),
              static_cast<uint16_t>(x + 16 * cx), static_cast<uint8_t>(mirrorX ? 1 : 0),
              static_cast<uint8_t>((attributes & kSpritePalette) * 16),
              static_cast<uint8_t>(attributes & kSpritePriority)};
        }
      }
    }
  }
}

int32_t PceRender(PceMachine& m, SurfaceDesc* surface) {
  if (!FrameDepthSupported(*surface)) return 0;
  if (m.renderer.RenderSkipCounter < m.frameSkip) {
    ++m.renderer.RenderSkipCounter;
    return -1;
  }
  m.renderer.RenderSkipCounter = 0;
  if (m.renderer.BgLineBuffer == nullptr) return 0;
  BlitSource colours;
  colours.machine = &m;
  // Colour 0 of every background palette shows the backdrop, entry 0.
  for (int i = 0; i < 256; ++i) {
    colours.background[i] = ColourValue(*surface, m.vce.ColourTable[i % 16 == 0 ? 0 : i]);
    colours.sprite[i] = ColourValue(*surface, m.vce.ColourTable[256 + i]);
  }
  return FrameBlit(*surface, m.vdc.DisplayWidth, PceVdcPictureLines(m), BlitRow, &colours);
}

// Entries come from outside: a count above 64 or an X the sprite table could never give would
// draw outside the line buffers, so they refuse the file.
void PceRenderSerialize(PceMachine& m, StateIo& io) {
  constexpr uint16_t kMaxEntryX = kSpriteCoordinate + 16;
  for (int line = 0; line < kPceLineCount; ++line) {
    for (PceSpriteEntry& entry : m.renderer.SpriteLineList[line]) {
      io.U16(entry.patternRow);
      io.U16(entry.x);
      io.U8(entry.flip);
      io.U8(entry.palette);
      io.U8(entry.priority);
    }
    int32_t& count = m.renderer.SpriteLineCount[line];
    io.U32(count);
    if (!io.Loading() || !io.Ok()) continue;
    if (static_cast<uint32_t>(count) > kPceSpritesPerLine) {
      count = kPceSpritesPerLine;
      io.Refuse();
      continue;
    }
    for (int e = 0; e < count; ++e) {
      if (m.renderer.SpriteLineList[line][e].x > kMaxEntryX) {
        count = 0;
        io.Refuse();
        break;
      }
    }
  }
}
