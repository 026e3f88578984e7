// Line renderers and the frame blit of the GAMEBOY.
//
// The line buffer holds the 160 x 144 screen with margins (16 pixels left and above, 112 on
// the right), so tiles and objects that stick out of the screen are drawn whole and never
// clipped. What a byte means depends on the mode:
// - monochrome: bits 6..7 background shade, 4..5 background colour number, 2..3 object shade,
//   0..1 object colour number (0: no object pixel);
// - colour: the byte is a slot of the frame palette, and the attribute buffer keeps per pixel
//   the background colour number (bits 0..1), window (0x20), window priority (0x40),
//   background priority (0x80) and "an object was drawn here" (0x10).
// Each renderer exists once as a template over the mode; the monochrome form reads only
// video-RAM bank 0 and the three monochrome palettes.
#include "gameboy/render.h"

#include <cstring>

#include "driver/emu.h"
#include "gameboy/machine.h"

namespace {

constexpr int kMapLow = 0x1800, kMapHigh = 0x1C00;  // tile maps, as video-RAM offsets
constexpr int kBank1 = kGbVramBankSize;
constexpr int kBackgroundTiles = 21;
constexpr int kWindowMaxX = 166;
constexpr uint8_t kAttrPalette = 0x07, kAttrBank = 0x08, kAttrObp1 = 0x10, kAttrFlipX = 0x20;
constexpr uint8_t kAttrFlipY = 0x40, kAttrBehind = 0x80;
// Attribute-buffer bits in colour mode.
constexpr uint8_t kPixelColour = 0x03, kPixelObject = 0x10, kPixelWindow = 0x20;
constexpr uint8_t kPixelWindowPriority = 0x40, kPixelBackgroundPriority = 0x80;

// Green shades or grey shades, as (red, green, blue) cube levels 0..5.
struct Shade {
  uint8_t r, g, b;
};
constexpr Shade kGreenShades[4] = {{4, 5, 3}, {2, 3, 2}, {1, 2, 1}, {0, 0, 0}};
constexpr Shade kGreyShades[4] = {{5, 5, 5}, {3, 3, 3}, {2, 2, 2}, {0, 0, 0}};
constexpr uint32_t kMonoLevelScale = 6;  // a cube level as a 5-bit component

uint8_t Lcdc(GbMachine& m) { return m.lcd.lcdRegs[kGbLcdc]; }
bool LcdcHas(GbMachine& m, uint8_t bit) { return (Lcdc(m) & bit) != 0; }

int Index(int x, int y) {
  return (kGbLineBufferMargin + y) * kGbLineBufferWidth + kGbLineBufferMargin + x;
}

uint8_t ShadeOf(uint8_t palette, int colour) { return (palette >> (2 * colour)) & 3; }

// Video-RAM offset of a background or window tile's data.
int MapTileOffset(GbMachine& m, uint8_t tile) {
  if (LcdcHas(m, kGbLcdcTiles8000)) return 16 * tile;
  return 0x1000 + 16 * static_cast<int8_t>(tile);
}

int PixelColour(uint8_t low, uint8_t high, int k, bool flipX) {
  int bit = flipX ? k : 7 - k;
  return ((high >> bit) & 1) << 1 | ((low >> bit) & 1);
}

// One line of background or window: `tiles` tiles from map columns firstColumn.. (wrapping
// at 32), the first at screen x = startX. Window pixels carry their own attribute flags.
template <bool Colour>
void DrawMapLine(GbMachine& m, int y, int map, int mapY, int firstColumn, int tiles, int startX,
                 bool window) {
  int mapRow = map + (mapY >> 3) * 32;
  int out = Index(startX, y);
  for (int i = 0; i < tiles; ++i, out += 8) {
    int mapIndex = mapRow + ((firstColumn + i) & 31);
    uint8_t tile = m.cartridge.vram[mapIndex];
    uint8_t attr = Colour ? m.cartridge.vram[kBank1 + mapIndex] : 0;
    int row = (attr & kAttrFlipY) != 0 ? 7 - (mapY & 7) : mapY & 7;
    int data = ((attr & kAttrBank) != 0 ? kBank1 : 0) + MapTileOffset(m, tile) + 2 * row;
    uint8_t low = m.cartridge.vram[data], high = m.cartridge.vram[data + 1];
    for (int k = 0; k < 8; ++k) {
      int c = PixelColour(low, high, k, (attr & kAttrFlipX) != 0);
      if constexpr (Colour) {
        m.lcd.lineBuffer[out + k] =
            static_cast<uint8_t>(m.lcd.paletteSlot[(attr & kAttrPalette) * 4 + c]);
        bool priority = (attr & kAttrBehind) != 0;
        m.lcd.lineAttr[out + k] =
            static_cast<uint8_t>(c | (window ? kPixelWindow | (priority ? kPixelWindowPriority : 0)
                                             : (priority ? kPixelBackgroundPriority : 0)));
      } else {
        m.lcd.lineBuffer[out + k] =
            static_cast<uint8_t>(ShadeOf(m.lcd.lcdRegs[kGbBgp], c) << 6 | c << 4);
      }
    }
  }
}

template <bool Colour>
void DrawBackground(GbMachine& m, int32_t first, int32_t last) {
  if (!LcdcHas(m, kGbLcdcBgOn) || !LcdcHas(m, kGbLcdcOn)) {
    for (int32_t y = first; y <= last; ++y) {
      std::memset(m.lcd.lineBuffer + Index(0, y), 0, 8 * kBackgroundTiles);
      if (Colour) std::memset(m.lcd.lineAttr + Index(0, y), 0, 8 * kBackgroundTiles);
    }
    return;
  }
  uint8_t scx = m.lcd.lcdRegs[kGbScx], scy = m.lcd.lcdRegs[kGbScy];
  int map = LcdcHas(m, kGbLcdcBgMap) ? kMapHigh : kMapLow;
  for (int32_t y = first; y <= last; ++y) {
    DrawMapLine<Colour>(m, y, map, (y + scy) & 255, scx >> 3, kBackgroundTiles, -(scx & 7), false);
  }
}

// A window that is hidden by its position counts the lines it skips, so it resumes with the
// line after the last one it showed. In colour mode a window turned off by LCDC does not
// count them, and resumes at the line its screen line gives.
template <bool Colour>
void DrawWindow(GbMachine& m, int32_t first, int32_t last) {
  int wx = m.lcd.lcdRegs[kGbWx];
  bool enabled = LcdcHas(m, kGbLcdcWindowOn) && LcdcHas(m, kGbLcdcOn);
  if (wx > kWindowMaxX || (!Colour && !enabled)) {
    m.lcd.windowOffset += last - first + 1;
    return;
  }
  if (!enabled) return;
  int map = LcdcHas(m, kGbLcdcWindowMap) ? kMapHigh : kMapLow;
  int columns = kBackgroundTiles - (wx >> 3);
  for (int32_t y = first; y <= last; ++y) {
    int w = y - m.lcd.windowOffset;
    if (w < 0 || w >= kGbScreenHeight) continue;
    DrawMapLine<Colour>(m, y, map, w, 0, columns, wx - 7, true);
  }
}

// Monochrome: an object behind the background shows only over background colour 0, and
// there it also hides object pixels drawn before it.
void PutObjectPixelMono(GbMachine& m, int at, int c, uint8_t attr) {
  uint8_t palette = m.lcd.lcdRegs[(attr & kAttrObp1) != 0 ? kGbObp1 : kGbObp0];
  uint8_t old = m.lcd.lineBuffer[at];
  uint8_t pixel = static_cast<uint8_t>((old & 0xF0) | ShadeOf(palette, c) << 2);
  if ((attr & kAttrBehind) == 0 || (old & 0x30) == 0) pixel = static_cast<uint8_t>(pixel | c);
  m.lcd.lineBuffer[at] = pixel;
}

void PutObjectPixelColour(GbMachine& m, int at, int c, uint8_t attr) {
  uint8_t under = m.lcd.lineAttr[at];
  bool drawn;
  if ((attr & kAttrBehind) == 0) {
    drawn = (under & kPixelColour) == 0 || under < kPixelWindowPriority;
  } else {
    drawn = (under & (kPixelColour | kPixelWindow)) == 0 || (under & kPixelObject) != 0;
  }
  if (!drawn) return;
  m.lcd.lineBuffer[at] =
      static_cast<uint8_t>(m.lcd.paletteSlot[32 + (attr & kAttrPalette) * 4 + c]);
  if ((attr & kAttrBehind) == 0) m.lcd.lineAttr[at] = kPixelObject;
}

// Entries are drawn from 39 down to 0 so that the lower entry ends on top; no per-line limit.
template <bool Colour>
void DrawObjects(GbMachine& m, int32_t first, int32_t last) {
  if (!LcdcHas(m, kGbLcdcObjectsOn) || !LcdcHas(m, kGbLcdcOn)) return;
  bool tall = LcdcHas(m, kGbLcdcTallObjects);
  int height = tall ? 16 : 8;
  for (int entry = 39; entry >= 0; --entry) {
    const uint8_t* object = m.lcd.oam + 4 * entry;
    int top = object[0] - 16, left = object[1] - 8;
    uint8_t tile = tall ? object[2] & 0xFE : object[2];
    uint8_t attr = object[3];
    int bank = Colour && (attr & kAttrBank) != 0 ? kBank1 : 0;
    int from = top > first ? top : first;
    int to = top + height - 1 < last ? top + height - 1 : last;
    for (int y = from; y <= to; ++y) {
      int row = (attr & kAttrFlipY) != 0 ? height - 1 - (y - top) : y - top;
      int data = bank + 16 * (tile + (row >> 3)) + 2 * (row & 7);
      uint8_t low = m.cartridge.vram[data], high = m.cartridge.vram[data + 1];
      int out = Index(left, y);
      for (int k = 0; k < 8; ++k) {
        int c = PixelColour(low, high, k, (attr & kAttrFlipX) != 0);
        if (c == 0) continue;
        if constexpr (Colour)
          PutObjectPixelColour(m, out + k, c, attr);
        else
          PutObjectPixelMono(m, out + k, c, attr);
      }
    }
  }
}

// Colour table of the frame being handed out, indexed by line-buffer byte, and the buffer.
struct BlitContext {
  uint32_t table[256];
  const uint8_t* lineBuffer;
};

void RowSource(void* context, int32_t y, int32_t x, int32_t count, uint32_t* out) {
  const auto* blit = static_cast<const BlitContext*>(context);
  const uint8_t* line = blit->lineBuffer + Index(x, y);
  for (int32_t i = 0; i < count; ++i) out[i] = blit->table[line[i]];
}

uint32_t SurfaceColour(const SurfaceDesc& surface, uint32_t r, uint32_t g, uint32_t b) {
  if (surface.bitsPerPixel == 8) return FrameCubeIndex(surface, r / 6, g / 6, b / 6);
  return FrameMaskPixel(surface, r, g, b, 5);
}

void BuildColourTable(GbMachine& m, const SurfaceDesc& surface, BlitContext& blit) {
  if ((m.cartridge.cartFlags & kGbCartColour) != 0) {
    for (int slot = 0; slot < 256; ++slot) {
      uint16_t colour = m.lcd.framePalette[slot];
      blit.table[slot] =
          SurfaceColour(surface, colour & 31, (colour >> 5) & 31, (colour >> 10) & 31);
    }
    return;
  }
  const Shade* shades = (m.cartridge.cartFlags & kGbCartGrey) != 0 ? kGreyShades : kGreenShades;
  for (int pixel = 0; pixel < 256; ++pixel) {
    const Shade& shade = shades[(pixel & 3) == 0 ? pixel >> 6 : (pixel >> 2) & 3];
    blit.table[pixel] = SurfaceColour(surface, shade.r * kMonoLevelScale, shade.g * kMonoLevelScale,
                                      shade.b * kMonoLevelScale);
  }
}

}  // namespace

void GbDrawBackground(GbMachine& m, int32_t first, int32_t last) {
  DrawBackground<false>(m, first, last);
}
void GbDrawWindow(GbMachine& m, int32_t first, int32_t last) { DrawWindow<false>(m, first, last); }
void GbDrawObjects(GbMachine& m, int32_t first, int32_t last) {
  DrawObjects<false>(m, first, last);
}
void GbDrawBackgroundColour(GbMachine& m, int32_t first, int32_t last) {
  DrawBackground<true>(m, first, last);
}
void GbDrawWindowColour(GbMachine& m, int32_t first, int32_t last) {
  DrawWindow<true>(m, first, last);
}
void GbDrawObjectsColour(GbMachine& m, int32_t first, int32_t last) {
  DrawObjects<true>(m, first, last);
}

void GbDrawLines(GbMachine& m, int32_t first, int32_t last) {
  if ((m.cartridge.cartFlags & kGbCartColour) != 0) {
    GbDrawBackgroundColour(m, first, last);
    GbDrawWindowColour(m, first, last);
    GbDrawObjectsColour(m, first, last);
  } else {
    GbDrawBackground(m, first, last);
    GbDrawWindow(m, first, last);
    GbDrawObjects(m, first, last);
  }
}

int32_t GbRender(GbMachine& m, SurfaceDesc* surface) {
  if (++m.renderer.skipCounter <= m.frameSkip) return -1;
  m.renderer.skipCounter = 0;
  if (m.lcd.lineBuffer == nullptr) return 0;
  if (!LcdcHas(m, kGbLcdcOn)) {
    std::memset(m.lcd.lineBuffer, 0,
                static_cast<std::size_t>(kGbLineBufferWidth) * kGbLineBufferHeight);
  }
  if (!FrameDepthSupported(*surface)) return 0;
  BlitContext blit;
  blit.lineBuffer = m.lcd.lineBuffer;
  BuildColourTable(m, *surface, blit);
  return FrameBlit(*surface, kGbScreenWidth, kGbScreenHeight, RowSource, &blit);
}
