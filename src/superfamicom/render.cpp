// Renderer. The picture model is deliberately small: background 1 alone, 16-colour 8 x 8 tiles
// from a 32 x 32 map with both scroll offsets, whatever mode 0x2105 selects; no priorities,
// flips, windows, colour math or brightness; every sprite drawn as an 8 x 8 box that ORs 9 into
// the colour indices under it. The whole frame is drawn at once when vertical blank begins.
#include "superfamicom/render.h"

#include "driver/emu.h"
#include "superfamicom/timing.h"
#include "superfamicom/video.h"

SfcRenderState SfcRenderer;

namespace {

constexpr int kSfcMapColumns = 32;
constexpr int kSfcSprites = 128;
constexpr uint8_t kSfcSpriteBoxBits = 9;

// Cube level (0..5) of a 5-bit colour component.
constexpr uint8_t kSfcCubeLevels[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                        3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5};

uint8_t* SfcBufferAt(int32_t line, int32_t column) {
  return SfcPpu.SfcLineBuffer + line * kSfcLineBufferPitch + kSfcLineBufferMargin + column;
}

uint8_t SfcVramByte(uint32_t byteAddress) { return SfcPpu.SfcVram[byteAddress & 0xFFFF]; }

void SfcDrawBackgroundLine(int32_t line) {
  uint32_t h = SfcPpu.SfcBgHScroll[0];
  uint32_t y = (SfcPpu.SfcBgVScroll[0] + static_cast<uint32_t>(line)) & 0xFF;
  uint32_t row = 2 * ((y / 8) * kSfcMapColumns + SfcPpu.SfcBgMapBase[0]);
  uint8_t* out = SfcBufferAt(line, -static_cast<int32_t>(h & 7));
  for (uint32_t column = 0; column < kSfcMapColumns; ++column, out += 8) {
    uint32_t tileColumn = ((h / 8) + column) & 31;
    uint32_t entry =
        SfcVramByte(row + 2 * tileColumn) | (SfcVramByte(row + 2 * tileColumn + 1) << 8);
    uint32_t tile = entry & 0x3FF;
    uint8_t palette = static_cast<uint8_t>(((entry >> 10) & 7) * 16);
    uint32_t planes = 2 * (SfcPpu.SfcBgCharBase[0] + 16 * tile + (y & 7));
    uint8_t p0 = SfcVramByte(planes), p1 = SfcVramByte(planes + 1);
    uint8_t p2 = SfcVramByte(planes + 16), p3 = SfcVramByte(planes + 17);
    for (int k = 0; k < 8; ++k) {
      int bit = 7 - k;
      out[k] = static_cast<uint8_t>(palette | ((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) |
                                    (((p2 >> bit) & 1) << 2) | (((p3 >> bit) & 1) << 3));
    }
  }
}

struct SfcBlitContext {
  uint32_t colours[256];
};

void SfcBlitRow(void* context, int32_t y, int32_t x, int32_t count, uint32_t* out) {
  const auto* blit = static_cast<const SfcBlitContext*>(context);
  const uint8_t* in = SfcBufferAt(y, x);
  for (int32_t i = 0; i < count; ++i) out[i] = blit->colours[in[i]];
}

uint32_t SfcSurfaceColour(const SurfaceDesc& surface, uint16_t colour) {
  uint32_t r = colour & 0x1F, g = (colour >> 5) & 0x1F, b = (colour >> 10) & 0x1F;
  if (surface.bitsPerPixel == 8) {
    return FrameCubeIndex(surface, kSfcCubeLevels[r], kSfcCubeLevels[g], kSfcCubeLevels[b]);
  }
  return FrameMaskPixel(surface, r, g, b, 5);
}

}  // namespace

void SfcDrawBackground(int32_t first, int32_t last) {
  for (int32_t line = first; line <= last; ++line) SfcDrawBackgroundLine(line);
}

void SfcDrawSpriteBoxes(int32_t first, int32_t last) {
  for (int sprite = kSfcSprites - 1; sprite >= 0; --sprite) {
    int32_t x = SfcPpu.SfcOam[4 * sprite];
    int32_t y = SfcPpu.SfcOam[4 * sprite + 1] + 1;
    int32_t from = first > y ? first : y;
    int32_t to = last < y + 7 ? last : y + 7;
    for (int32_t line = from; line <= to; ++line) {
      uint8_t* out = SfcBufferAt(line, x);
      for (int k = 0; k < 8; ++k) out[k] |= kSfcSpriteBoxBits;
    }
  }
}

void SfcRenderLines() {
  int32_t first = SfcTiming.SfcRenderFirstLine;
  int32_t last = SfcTiming.SfcRenderLastLine;
  if (SfcRenderer.SfcFrameCount < FrameSkip || first > last) return;
  SfcDrawBackground(first, last);
  SfcDrawSpriteBoxes(first, last);
  SfcTiming.SfcRenderFirstLine = last + 1;
}

int32_t SfcRender(SurfaceDesc* surface) {
  if (++SfcRenderer.SfcFrameCount <= FrameSkip) return -1;
  SfcRenderer.SfcFrameCount = 0;
  if (!FrameDepthSupported(*surface)) return 0;
  SfcBlitContext context;
  for (int i = 0; i < kSfcCgramColours; ++i)
    context.colours[i] = SfcSurfaceColour(*surface, SfcPpu.SfcCgram[i]);
  return FrameBlit(*surface, kSfcScreenWidth, kSfcScreenHeight, SfcBlitRow, &context);
}
