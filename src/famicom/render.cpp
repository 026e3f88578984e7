// Catch-up drawing and the frame blit. Drawing happens only in the frame the renderer will
// show: a skipped frame costs nothing but its register bookkeeping. Left out on purpose: the
// left-column masks of the mask register, colour emphasis and greyscale, and the limit of
// eight sprites a line.
#include "famicom/render.h"

#include <cstdlib>
#include <cstring>

#include "driver/emu.h"
#include "famicom/bus.h"
#include "famicom/full_bus.h"
#include "famicom/machine.h"
#include "famicom/video.h"

namespace {

constexpr int32_t kTilesPerLine = 33;  // 32 plus one for the fine scroll

// The 64 colours as red, green, blue levels 0..5 of the plug-in's colour cube, indexed by
// palette value & 0x3F; each entry reads as three digits r g b.
// clang-format off
constexpr uint16_t kColourLevels[64] = {
    0x222, 0x013, 0x003, 0x103, 0x303, 0x301, 0x300, 0x100,  // 0x00
    0x110, 0x110, 0x010, 0x010, 0x011, 0x000, 0x000, 0x000,  // 0x08
    0x333, 0x034, 0x114, 0x304, 0x404, 0x403, 0x412, 0x411,  // 0x10
    0x330, 0x130, 0x030, 0x131, 0x033, 0x000, 0x000, 0x000,  // 0x18
    0x444, 0x145, 0x335, 0x415, 0x505, 0x514, 0x522, 0x531,  // 0x20
    0x440, 0x340, 0x040, 0x141, 0x044, 0x111, 0x000, 0x000,  // 0x28
    0x555, 0x355, 0x445, 0x535, 0x515, 0x535, 0x544, 0x543,  // 0x30
    0x551, 0x451, 0x353, 0x454, 0x155, 0x333, 0x000, 0x000,  // 0x38
};
// clang-format on

uint8_t* LineCodes(const FcRenderState& renderer, int32_t line) {
  return renderer.lineBuffer + line * kFcLinePitch + kFcLineMargin;
}

void DrawBackgroundLine(FcMachine& m, uint8_t* codes) {
  int32_t y = m.ppu.PpuScrollYCounter % kFcVisibleLines;
  int32_t verticalTable = (m.ppu.PpuScrollYCounter / kFcVisibleLines) % 2;
  int32_t tableBase = m.ppu.PpuNameTableSelect ^ (verticalTable << 1);
  uint8_t* out = codes - (m.ppu.PpuScrollX & 7);
  const uint8_t* patterns = m.memory.patternPages[m.ppu.PpuBgPatternTable];
  for (int32_t t = 0; t < kTilesPerLine; ++t) {
    int32_t column = (m.ppu.PpuScrollX >> 3) + t;
    const uint8_t* table = m.ppu.nameTables[((column / 32) ^ tableBase) & 3];
    int32_t tile = table[(y / 8) * 32 + column % 32];
    int32_t shift = (column & 2) + ((y / 16) % 2) * 4;
    int32_t attribute = (table[0x3C0 + (y / 32) * 8 + (column % 32) / 4] >> shift) & 3;
    uint8_t low = patterns[tile * 16 + y % 8];
    uint8_t high = patterns[tile * 16 + y % 8 + 8];
    for (int32_t k = 0; k < 8; ++k) {
      int32_t colour = ((high >> (7 - k)) & 1) * 2 + ((low >> (7 - k)) & 1);
      *out++ = static_cast<uint8_t>(attribute << 6 | colour << 4);
    }
  }
}

// One row of a sprite onto the code line. A sprite behind the background always takes over
// the sprite palette bits, even where the background hides its colour; that is what lets a
// hidden low-numbered sprite mask a higher-numbered one.
void DrawSpriteRow(uint8_t* codes, const uint8_t* pattern, int32_t x, uint8_t attributes) {
  uint8_t palette = static_cast<uint8_t>((attributes & 3) << 2);
  bool mirrored = (attributes & 0x40) != 0;
  bool behind = (attributes & 0x20) != 0;
  for (int32_t k = 0; k < 8; ++k) {
    int32_t colour = ((pattern[8] >> (7 - k)) & 1) * 2 + ((pattern[0] >> (7 - k)) & 1);
    if (colour == 0) continue;
    uint8_t& code = codes[x + (mirrored ? 7 - k : k)];
    code = static_cast<uint8_t>((code & 0xF0) | palette);
    if (!behind || (code & kFcCodeBackground) == 0) code = static_cast<uint8_t>(code | colour);
  }
}

// Lines first..last (inclusive) of the part of a sprite that starts below line `top`.
void DrawSpritePart(FcMachine& m, int32_t first, int32_t last, int32_t top, const uint8_t* base,
                    int32_t x, uint8_t attributes) {
  bool flipped = (attributes & 0x80) != 0;
  int32_t from = first > top + 1 ? first : top + 1;
  int32_t to = last < top + 8 ? last : top + 8;
  for (int32_t line = from; line <= to; ++line) {
    int32_t row = (line - top - 1) & 7;
    if (flipped) row = 7 - row;
    DrawSpriteRow(LineCodes(m.renderer, line), base + row, x, attributes);
  }
}

struct BlitContext {
  const FcRenderState* renderer;
  uint32_t pixel[256];
};

void CodeRow(void* context, int32_t y, int32_t x, int32_t count, uint32_t* out) {
  const auto* blit = static_cast<const BlitContext*>(context);
  const uint8_t* codes = LineCodes(*blit->renderer, y) + x;
  for (int32_t i = 0; i < count; ++i) out[i] = blit->pixel[codes[i]];
}

// Sprite colour first, then background colour, else the backdrop (entry 0).
uint8_t PaletteValueOfCode(FcPpuState& ppu, int32_t code) {
  if ((code & kFcCodeSprite) != 0) return FcPalette(ppu)[0x10 + (code & 15)];
  if ((code & kFcCodeBackground) != 0) return FcPalette(ppu)[code >> 4];
  return FcPalette(ppu)[0];
}

// The full picture's screen holds palette values (and emphasis bits, which the plug-in's colour
// cube leaves out).
struct FullBlitContext {
  const uint16_t* screen;
  uint32_t pixel[64];
};

void FullScreenRow(void* context, int32_t y, int32_t x, int32_t count, uint32_t* out) {
  const auto* blit = static_cast<const FullBlitContext*>(context);
  const uint16_t* values = blit->screen + y * kFcScreenWidth + x;
  for (int32_t i = 0; i < count; ++i) out[i] = blit->pixel[values[i] & 0x3F];
}

uint32_t CubePixel(const SurfaceDesc& surface, uint8_t value) {
  uint16_t levels = kColourLevels[value & 0x3F];
  uint32_t r = levels >> 8, g = (levels >> 4) & 15, b = levels & 15;
  return surface.bitsPerPixel == 8 ? FrameCubeIndex(surface, r, g, b)
                                   : FrameMaskPixel(surface, r * 6, g * 6, b * 6, 5);
}

int32_t BlitFullScreen(FcMachine& m, SurfaceDesc& surface) {
  FullBlitContext blit;
  blit.screen = m.fullPpu.screen;
  for (int32_t value = 0; value < 64; ++value)
    blit.pixel[value] = CubePixel(surface, static_cast<uint8_t>(value));
  return FrameBlit(surface, kFcScreenWidth, kFcVisibleLines, FullScreenRow, &blit);
}

}  // namespace

int32_t FcLineBufferAllocate(FcRenderState& renderer) {
  FcLineBufferFree(renderer);
  renderer.lineBuffer = static_cast<uint8_t*>(std::calloc(kFcVisibleLines * kFcLinePitch, 1));
  return renderer.lineBuffer != nullptr ? 0 : -1;
}

void FcLineBufferFree(FcRenderState& renderer) {
  std::free(renderer.lineBuffer);
  renderer.lineBuffer = nullptr;
}

void FcPpuCatchUp(FcMachine& m) {
  if (m.fullPicture) return FcFullCatchUp(m);
  if (m.renderer.lineBuffer == nullptr || m.renderer.frameCount < m.frameSkip ||
      m.ppu.PpuNextLine > m.ppu.PpuCurLine) {
    return;
  }
  FcDrawBackground(m, m.ppu.PpuNextLine, m.ppu.PpuCurLine);
  FcDrawSprites(m, m.ppu.PpuNextLine, m.ppu.PpuCurLine);
  m.ppu.PpuNextLine = m.ppu.PpuCurLine + 1;
}

void FcDrawBackground(FcMachine& m, int32_t first, int32_t last) {
  for (int32_t line = first; line <= last; ++line) {
    uint8_t* codes = LineCodes(m.renderer, line);
    if ((m.ppu.PpuMask & kFcMaskBackground) == 0) {
      std::memset(codes, 0, kFcScreenWidth);
      continue;
    }
    DrawBackgroundLine(m, codes);
    ++m.ppu.PpuScrollYCounter;
  }
}

// Sprites from 63 down to 0, so lower numbers end on top; no per-line limit.
void FcDrawSprites(FcMachine& m, int32_t first, int32_t last) {
  if ((m.ppu.PpuMask & kFcMaskSprites) == 0) return;
  bool tall = (m.ppu.PpuCtrl & kFcCtrlSprites8x16) != 0;
  for (int32_t i = 63; i >= 0; --i) {
    const uint8_t* sprite = m.ppu.oam + 4 * i;
    int32_t y = sprite[0], tile = sprite[1], x = sprite[3];
    uint8_t attributes = sprite[2];
    if (!tall) {
      const uint8_t* base = m.memory.patternPages[m.ppu.PpuSpritePatternTable] + tile * 16;
      DrawSpritePart(m, first, last, y, base, x, attributes);
      continue;
    }
    const uint8_t* top = m.memory.patternPages[tile & 1] + (tile & 0xFE) * 16;
    const uint8_t* bottom = top + 16;
    bool flipped = (attributes & 0x80) != 0;
    DrawSpritePart(m, first, last, y, flipped ? bottom : top, x, attributes);
    DrawSpritePart(m, first, last, y + 8, flipped ? top : bottom, x, attributes);
  }
}

int32_t FcRender(FcMachine& m, SurfaceDesc* surface) {
  if (++m.renderer.frameCount <= m.frameSkip) return -1;
  m.renderer.frameCount = 0;
  if (!FrameDepthSupported(*surface)) return 0;
  if (m.fullPicture) return BlitFullScreen(m, *surface);
  BlitContext blit;
  blit.renderer = &m.renderer;
  for (int32_t code = 0; code < 256; ++code)
    blit.pixel[code] = CubePixel(*surface, PaletteValueOfCode(m.ppu, code));
  return FrameBlit(*surface, kFcScreenWidth, kFcVisibleLines, CodeRow, &blit);
}
