// Renderer. The picture model is deliberately small: background 1 alone, 16-colour 8 x 8 tiles
// from a 32 x 32 map with both scroll offsets, whatever mode 0x2105 selects; no priorities,
// flips, windows, colour math or brightness; every sprite drawn as an 8 x 8 box that ORs 9 into
// the colour indices under it. The whole frame is drawn at once when vertical blank begins.
#include "superfamicom/render.h"

#include "driver/emu.h"
#include "superfamicom/machine.h"
#include "superfamicom/timing.h"
#include "superfamicom/video.h"

namespace {

constexpr int kSfcMapColumns = 32;
constexpr int kSfcSprites = 128;
constexpr uint8_t kSfcSpriteBoxBits = 9;

// Cube level (0..5) of a 5-bit colour component.
constexpr uint8_t kSfcCubeLevels[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                        3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5};

uint8_t* SfcBufferAt(SfcMachine& m, int32_t line, int32_t column) {
  return m.ppu.lineBuffer + line * kSfcLineBufferPitch + kSfcLineBufferMargin + column;
}

uint8_t SfcVramByte(SfcMachine& m, uint32_t byteAddress) {
  return m.ppu.vram[byteAddress & 0xFFFF];
}

void SfcDrawBackgroundLine(SfcMachine& m, int32_t line) {
  uint32_t h = m.ppu.bgHScroll[0];
  uint32_t y = (m.ppu.bgVScroll[0] + static_cast<uint32_t>(line)) & 0xFF;
  uint32_t row = 2 * ((y / 8) * kSfcMapColumns + m.ppu.bgMapBase[0]);
  uint8_t* out = SfcBufferAt(m, line, -static_cast<int32_t>(h & 7));
  for (uint32_t column = 0; column < kSfcMapColumns; ++column, out += 8) {
    uint32_t tileColumn = ((h / 8) + column) & 31;
    uint32_t entry =
        SfcVramByte(m, row + 2 * tileColumn) | (SfcVramByte(m, row + 2 * tileColumn + 1) << 8);
    uint32_t tile = entry & 0x3FF;
    uint8_t palette = static_cast<uint8_t>(((entry >> 10) & 7) * 16);
    uint32_t planes = 2 * (m.ppu.bgCharBase[0] + 16 * tile + (y & 7));
    uint8_t p0 = SfcVramByte(m, planes), p1 = SfcVramByte(m, planes + 1);
    uint8_t p2 = SfcVramByte(m, planes + 16), p3 = SfcVramByte(m, planes + 17);
    for (int k = 0; k < 8; ++k) {
      int bit = 7 - k;
      out[k] = static_cast<uint8_t>(palette | ((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) |
                                    (((p2 >> bit) & 1) << 2) | (((p3 >> bit) & 1) << 3));
    }
  }
}

struct SfcBlitContext {
  SfcMachine* machine;
  uint32_t colours[256];
};

void SfcBlitRow(void* context, int32_t y, int32_t x, int32_t count, uint32_t* out) {
  const auto* blit = static_cast<const SfcBlitContext*>(context);
  const uint8_t* in = SfcBufferAt(*blit->machine, y, x);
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

void SfcDrawBackground(SfcMachine& m, int32_t first, int32_t last) {
  for (int32_t line = first; line <= last; ++line) SfcDrawBackgroundLine(m, line);
}

void SfcDrawSpriteBoxes(SfcMachine& m, int32_t first, int32_t last) {
  for (int sprite = kSfcSprites - 1; sprite >= 0; --sprite) {
    int32_t x = m.ppu.oam[4 * sprite];
    int32_t y = m.ppu.oam[4 * sprite + 1] + 1;
    int32_t from = first > y ? first : y;
    int32_t to = last < y + 7 ? last : y + 7;
    for (int32_t line = from; line <= to; ++line) {
      uint8_t* out = SfcBufferAt(m, line, x);
      for (int k = 0; k < 8; ++k) out[k] |= kSfcSpriteBoxBits;
    }
  }
}

void SfcRenderLines(SfcMachine& m) {
  int32_t first = m.timing.renderFirstLine;
  int32_t last = m.timing.renderLastLine;
  // A machine of the full picture has no plug-in picture processor to draw with.
  if (m.fullPicture || m.renderer.frameCount < m.frameSkip || first > last) return;
  SfcDrawBackground(m, first, last);
  SfcDrawSpriteBoxes(m, first, last);
  m.timing.renderFirstLine = last + 1;
}

int32_t SfcRender(SfcMachine& m, SurfaceDesc* surface) {
  if (++m.renderer.frameCount <= m.frameSkip) return -1;
  m.renderer.frameCount = 0;
  if (m.fullPicture || !FrameDepthSupported(*surface)) return 0;
  SfcBlitContext context;
  context.machine = &m;
  for (int i = 0; i < kSfcCgramColours; ++i)
    context.colours[i] = SfcSurfaceColour(*surface, m.ppu.cgram[i]);
  return FrameBlit(*surface, kSfcScreenWidth, kSfcScreenHeight, SfcBlitRow, &context);
}
