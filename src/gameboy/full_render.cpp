// The full picture's pixels. Each pixel is worked out alone, when its dot has come, from the
// registers as they stand then: a palette, window or LCDC write in the middle of a line
// changes the pixels from its dot on. The background's fine scroll (SCX mod 8) is taken when
// the line starts, as the hardware drops those pixels before the first one shows; a background
// tile is fetched, with the scroll, map and tile-data registers of that moment, eight dots
// before its first pixel shows, so a scroll write changes the picture a tile or two later.
//
// Mode 3 lasts 172 dots, plus SCX mod 8, plus 6 when the window starts on the line, plus 6 to
// 11 for each object (Pan Docs, "Rendering", mode 3 length): an object costs 6, and, the
// first time one falls into a background tile, as many more as the tile has pixels to the
// right of the object's left edge, less 2; an object at OAM X 0 costs 11.
#include "gameboy/full_render.h"

#include <algorithm>
#include <cstring>

#include "gameboy/machine.h"

namespace {

constexpr int kMapLow = 0x1800, kMapHigh = 0x1C00;  // tile maps, as video-RAM offsets
constexpr int kBank1 = kGbVramBankSize;
constexpr int kOamEntries = 40;
constexpr int kWindowMaxX = 166;
constexpr int32_t kFetchDelay = kGbFullMode3Dots - kGbScreenWidth;  // the first tile's fetch
constexpr int32_t kFetchLead = 8;  // dots from a background tile's fetch to its first pixel
constexpr int kFetchTiles = 21;
constexpr int32_t kWindowPenalty = 6, kObjectPenalty = 6, kObjectAtZeroPenalty = 11;
constexpr uint8_t kAttrPalette = 0x07, kAttrBank = 0x08, kAttrObp1 = 0x10, kAttrFlipX = 0x20;
constexpr uint8_t kAttrFlipY = 0x40, kAttrBehind = 0x80;
// The monochrome shades as 8-bit grey levels: white, light grey, dark grey, black.
constexpr uint8_t kGreys[4] = {255, 170, 85, 0};
constexpr uint8_t kWhite[3] = {255, 255, 255};

uint8_t Reg(const GbMachine& m, int index) { return m.lcd.lcdRegs[index]; }
bool LcdcHas(const GbMachine& m, uint8_t bit) { return (Reg(m, kGbLcdc) & bit) != 0; }
bool Colour(const GbMachine& m) { return (m.cartridge.cartFlags & kGbCartColour) != 0; }

int PixelColour(uint8_t low, uint8_t high, int k, bool flipX) {
  int bit = flipX ? k : 7 - k;
  return ((high >> bit) & 1) << 1 | ((low >> bit) & 1);
}

// A 5-bit colour component widened to 8 bits, the top bits repeated below (no colour
// correction: the picture shows the palette's own values).
uint8_t Widen(int component) { return static_cast<uint8_t>(component << 3 | component >> 2); }

bool WindowShows(const GbMachine& m, int32_t line) {
  return LcdcHas(m, kGbLcdcWindowOn) && Reg(m, kGbWx) <= kWindowMaxX &&
         (m.fullRenderer.windowYReached || Reg(m, kGbWy) <= line) &&
         (Colour(m) || LcdcHas(m, kGbLcdcBgOn));
}

// Monochrome: the object with the smaller X, then the lower OAM index, is in front; colour:
// the lower OAM index alone.
void PriorityOrder(const GbMachine& m, const GbFullLineScan& scan, uint8_t order[]) {
  std::copy(scan.objects, scan.objects + scan.objectCount, order);
  if (Colour(m)) return;
  std::stable_sort(order, order + scan.objectCount,
                   [&](uint8_t a, uint8_t b) { return m.lcd.oam[4 * a + 1] < m.lcd.oam[4 * b + 1]; });
}

// The extra dots that pixel x waits for: window and object penalties where they fall.
void Penalties(const GbMachine& m, const GbFullLineScan& scan, int32_t line, int32_t extra[]) {
  std::fill(extra, extra + kGbScreenWidth, 0);
  int fine = Reg(m, kGbScx) & 7;
  if (WindowShows(m, line)) extra[std::max(0, Reg(m, kGbWx) - 7)] += kWindowPenalty;
  bool tileSeen[kGbScreenWidth / 8 + 3] = {};
  for (int i = 0; i < scan.objectCount; ++i) {
    int oamX = m.lcd.oam[4 * scan.objects[i] + 1];
    if (oamX >= kGbScreenWidth + 8) continue;  // off the right edge: never fetched
    int at = std::max(0, oamX - 8);
    if (oamX == 0) {
      extra[at] += kObjectAtZeroPenalty;
      continue;
    }
    int fetched = oamX + fine;  // the edge in fetch positions, one tile ahead of the screen
    extra[at] += kObjectPenalty;
    if (!tileSeen[fetched >> 3]) {
      tileSeen[fetched >> 3] = true;
      extra[at] += std::max(0, 7 - (fetched & 7) - 2);
    }
  }
}

// Objects' own pixels on the line, the winner among them chosen in front-to-back order: a
// pixel of colour 0 lets the next object show through.
void ObjectPixels(GbMachine& m, int32_t line, const GbFullLineScan& scan) {
  GbFullRenderState& r = m.fullRenderer;
  std::memset(r.objectColour, 0, sizeof r.objectColour);
  uint8_t order[kGbFullObjectsPerLine];
  PriorityOrder(m, scan, order);
  bool tall = LcdcHas(m, kGbLcdcTallObjects);
  int height = tall ? 16 : 8;
  for (int i = 0; i < scan.objectCount; ++i) {
    const uint8_t* object = m.lcd.oam + 4 * order[i];
    int top = object[0] - 16, left = object[1] - 8;
    uint8_t attr = object[3];
    uint8_t tile = tall ? object[2] & 0xFE : object[2];
    int row = (attr & kAttrFlipY) != 0 ? height - 1 - (line - top) : line - top;
    int bank = Colour(m) && (attr & kAttrBank) != 0 ? kBank1 : 0;
    int data = bank + 16 * (tile + (row >> 3)) + 2 * (row & 7);
    uint8_t low = m.cartridge.vram[data], high = m.cartridge.vram[data + 1];
    for (int k = 0; k < 8; ++k) {
      int x = left + k;
      if (x < 0 || x >= kGbScreenWidth || r.objectColour[x] != 0) continue;
      int c = PixelColour(low, high, k, (attr & kAttrFlipX) != 0);
      if (c == 0) continue;
      r.objectColour[x] = static_cast<uint8_t>(c);
      r.objectAttr[x] = attr;
    }
  }
}

struct MapPixel {
  int colour;
  uint8_t attr;  // the tile's attribute byte (colour mode), else 0
};

// Pixel `column` of map row `row` (both in map pixels) of the map at `map`.
MapPixel FetchMapPixel(const GbMachine& m, int map, int column, int row) {
  int mapIndex = map + ((row >> 3) & 31) * 32 + ((column >> 3) & 31);
  uint8_t tile = m.cartridge.vram[mapIndex];
  uint8_t attr = Colour(m) ? m.cartridge.vram[kBank1 + mapIndex] : 0;
  int tileRow = (attr & kAttrFlipY) != 0 ? 7 - (row & 7) : row & 7;
  int data = LcdcHas(m, kGbLcdcTiles8000) ? 16 * tile : 0x1000 + 16 * static_cast<int8_t>(tile);
  data += ((attr & kAttrBank) != 0 ? kBank1 : 0) + 2 * tileRow;
  uint8_t low = m.cartridge.vram[data], high = m.cartridge.vram[data + 1];
  return {PixelColour(low, high, column & 7, (attr & kAttrFlipX) != 0), attr};
}

// Fetches the background tiles whose fetch comes before `dot`.
void FetchTilesBefore(GbMachine& m, int32_t dot) {
  GbFullRenderState& r = m.fullRenderer;
  int map = LcdcHas(m, kGbLcdcBgMap) ? kMapHigh : kMapLow;
  while (r.fetchedTiles < kFetchTiles) {
    int j = r.fetchedTiles;
    int firstPixel = std::clamp(8 * j - r.fineScroll, 0, kGbScreenWidth - 1);
    if (r.pixelDot[firstPixel] - kFetchLead >= dot) return;
    int row = (r.line + Reg(m, kGbScy)) & 255;
    int column = ((Reg(m, kGbScx) >> 3) + j) & 31;
    int mapIndex = map + (row >> 3) * 32 + column;
    uint8_t tile = m.cartridge.vram[mapIndex];
    uint8_t attr = Colour(m) ? m.cartridge.vram[kBank1 + mapIndex] : 0;
    int tileRow = (attr & kAttrFlipY) != 0 ? 7 - (row & 7) : row & 7;
    int data =
        LcdcHas(m, kGbLcdcTiles8000) ? 16 * tile : 0x1000 + 16 * static_cast<int8_t>(tile);
    data += ((attr & kAttrBank) != 0 ? kBank1 : 0) + 2 * tileRow;
    r.tileLow[j] = m.cartridge.vram[data];
    r.tileHigh[j] = m.cartridge.vram[data + 1];
    r.tileAttr[j] = attr;
    ++r.fetchedTiles;
  }
}

void PutColour(uint8_t* out, uint16_t colour) {
  out[0] = Widen(colour & 31);
  out[1] = Widen((colour >> 5) & 31);
  out[2] = Widen((colour >> 10) & 31);
}

void DrawPixel(GbMachine& m, int32_t line, int x) {
  GbFullRenderState& r = m.fullRenderer;
  bool colour = Colour(m);
  // The window takes over at its first column and keeps the rest of the line; turning it off
  // in LCDC hands the line back to the background.
  if (!r.windowOnLine && x == std::max(0, Reg(m, kGbWx) - 7) && WindowShows(m, line) &&
      (r.windowYReached || Reg(m, kGbWy) == line)) {
    r.windowOnLine = true;
    r.windowStartX = Reg(m, kGbWx) - 7;
  }
  MapPixel back{0, 0};
  bool backOn = colour || LcdcHas(m, kGbLcdcBgOn);
  if (r.windowOnLine && LcdcHas(m, kGbLcdcWindowOn) && backOn) {
    int map = LcdcHas(m, kGbLcdcWindowMap) ? kMapHigh : kMapLow;
    back = FetchMapPixel(m, map, x - r.windowStartX, r.windowLine);
  } else if (backOn) {
    FetchTilesBefore(m, r.pixelDot[x] + 1);
    int j = (x + r.fineScroll) >> 3;
    uint8_t attr = r.tileAttr[j];
    back = {PixelColour(r.tileLow[j], r.tileHigh[j], (x + r.fineScroll) & 7,
                        (attr & kAttrFlipX) != 0),
            attr};
  }
  int objectColour = LcdcHas(m, kGbLcdcObjectsOn) ? r.objectColour[x] : 0;
  uint8_t objectAttr = r.objectAttr[x];
  bool objectShows = objectColour != 0;
  if (objectShows && back.colour != 0) {
    // Colour mode: LCDC bit 0 clear puts every object in front; otherwise the tile's own
    // priority bit or the object's behind bit lets background colours 1..3 cover it.
    bool behind = (objectAttr & kAttrBehind) != 0 || (colour && (back.attr & kAttrBehind) != 0);
    if (colour && !LcdcHas(m, kGbLcdcBgOn)) behind = false;
    objectShows = !behind;
  }
  uint8_t* out = r.frame[line][x];
  if (colour) {
    int entry = objectShows ? 32 + (objectAttr & kAttrPalette) * 4 + objectColour
                            : (back.attr & kAttrPalette) * 4 + back.colour;
    PutColour(out, m.lcd.paletteRam[entry]);
    return;
  }
  uint8_t palette = objectShows ? Reg(m, (objectAttr & kAttrObp1) != 0 ? kGbObp1 : kGbObp0)
                                : Reg(m, kGbBgp);
  int c = objectShows ? objectColour : back.colour;
  std::memset(out, kGreys[(palette >> (2 * c)) & 3], 3);
}

}  // namespace

// Objects switched off in LCDC are not fetched, and cost nothing.
void GbFullScanLine(GbMachine& m, int32_t line, GbFullLineScan& scan) {
  scan.objectCount = 0;
  int height = LcdcHas(m, kGbLcdcTallObjects) ? 16 : 8;
  int entries = LcdcHas(m, kGbLcdcObjectsOn) ? kOamEntries : 0;
  for (int entry = 0; entry < entries && scan.objectCount < kGbFullObjectsPerLine; ++entry) {
    int top = m.lcd.oam[4 * entry] - 16;
    if (line >= top && line < top + height) scan.objects[scan.objectCount++] = static_cast<uint8_t>(entry);
  }
  int32_t extra[kGbScreenWidth];
  Penalties(m, scan, line, extra);
  int32_t total = Reg(m, kGbScx) & 7;
  for (int32_t dots : extra) total += dots;
  scan.mode3Dots = kGbFullMode3Dots + total;
}

void GbFullBeginLine(GbMachine& m, int32_t line, const GbFullLineScan& scan) {
  GbFullRenderState& r = m.fullRenderer;
  r.scan = scan;
  r.line = line;
  r.lastLine = line;
  r.nextX = 0;
  r.fetchedTiles = 0;
  r.fineScroll = Reg(m, kGbScx) & 7;
  r.windowOnLine = false;
  if (Reg(m, kGbWy) == line) r.windowYReached = true;
  int32_t extra[kGbScreenWidth];
  Penalties(m, scan, line, extra);
  int32_t dot = kGbFullMode3Start + kFetchDelay + r.fineScroll;
  for (int x = 0; x < kGbScreenWidth; ++x) {
    dot += extra[x];
    r.pixelDot[x] = static_cast<uint16_t>(dot++);
  }
  ObjectPixels(m, line, scan);
}

void GbFullDrawUpTo(GbMachine& m, int32_t dot) {
  GbFullRenderState& r = m.fullRenderer;
  if (r.line < 0) return;
  FetchTilesBefore(m, dot);
  while (r.nextX < kGbScreenWidth && r.pixelDot[r.nextX] < dot) DrawPixel(m, r.line, r.nextX++);
}

void GbFullEndLine(GbMachine& m) {
  GbFullRenderState& r = m.fullRenderer;
  if (r.line < 0) return;
  while (r.nextX < kGbScreenWidth) DrawPixel(m, r.line, r.nextX++);
  if (r.windowOnLine) ++r.windowLine;
  r.line = -1;
}

void GbFullFrameStart(GbMachine& m) {
  m.fullRenderer.windowLine = 0;
  m.fullRenderer.windowYReached = false;
  m.fullRenderer.line = -1;
  m.fullRenderer.lastLine = -1;
}

void GbFullBlankFrame(GbMachine& m) {
  for (auto& row : m.fullRenderer.frame)
    for (auto& pixel : row) std::memcpy(pixel, kWhite, 3);
}
