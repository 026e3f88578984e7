// The full picture's fetches and pixels. The background runs as the chip does: every 8 dots a
// tile's name, attribute and two pattern bytes are fetched, and the shifters reload from them;
// the pixel is the shifters' bit at fine X, so a mid-line write shows from the dot it lands on.
// Sprites are evaluated in one go at dot 257 for the next line (the chip spreads that over dots
// 65-256), which gives the same list unless OAM changes during those dots.
#include "famicom/full_render.h"

#include <algorithm>

#include "famicom/full_ppu.h"
#include "famicom/machine.h"
#include "famicom/video.h"

namespace {

constexpr uint16_t kNameTableBase = 0x2000;
constexpr uint16_t kAttributeBase = 0x23C0;
constexpr uint16_t kHighPatternTable = 0x1000;
constexpr uint16_t kCoarseX = 0x001F;
constexpr uint16_t kCoarseY = 0x03E0;
constexpr uint16_t kFineY = 0x7000;
constexpr uint16_t kTableX = 0x0400;
constexpr uint16_t kTableY = 0x0800;
constexpr uint16_t kHorizontalBits = kCoarseX | kTableX;
constexpr uint16_t kVerticalBits = kFineY | kTableY | kCoarseY;
constexpr int32_t kLastTableRow = 29;  // rows 30 and 31 hold the attributes
constexpr uint8_t kSpriteFlipV = 0x80;
constexpr uint8_t kSpriteFlipH = 0x40;
constexpr uint8_t kSpriteBehind = 0x20;
constexpr uint8_t kEmptySlotTile = 0xFF;  // what the chip fetches for a slot no sprite filled
constexpr int32_t kSpriteFetchFirst = 257;
constexpr int32_t kSpriteFetchLast = 320;
constexpr int32_t kVerticalCopyFirst = 280;
constexpr int32_t kVerticalCopyLast = 304;

uint8_t PatternByte(const FcMachine& m, uint16_t address) {
  return m.memory.patternPages[(address >> 12) & 1][address & 0xFFF];
}

void IncrementX(FcFullPpuState& p) {
  if ((p.v & kCoarseX) == kCoarseX)
    p.v = static_cast<uint16_t>((p.v & ~kCoarseX) ^ kTableX);
  else
    ++p.v;
}

// Row 29 wraps into the other table; rows 30 and 31 (attribute bytes, reached only through a
// write) wrap within the same table.
void IncrementY(FcFullPpuState& p) {
  if ((p.v & kFineY) != kFineY) {
    p.v = static_cast<uint16_t>(p.v + 0x1000);
    return;
  }
  int32_t row = (p.v & kCoarseY) >> 5;
  uint16_t v = p.v & static_cast<uint16_t>(~(kFineY | kCoarseY));
  if (row == kLastTableRow) {
    row = 0;
    v ^= kTableY;
  } else {
    row = (row + 1) & 31;
  }
  p.v = static_cast<uint16_t>(v | row << 5);
}

void Shift(FcFullPpuState& p, int32_t dots = 1) {
  p.shiftLow = static_cast<uint16_t>(p.shiftLow << dots);
  p.shiftHigh = static_cast<uint16_t>(p.shiftHigh << dots);
  p.shiftAttributeLow = static_cast<uint16_t>(p.shiftAttributeLow << dots);
  p.shiftAttributeHigh = static_cast<uint16_t>(p.shiftAttributeHigh << dots);
}

void Reload(FcFullPpuState& p) {
  p.shiftLow = static_cast<uint16_t>((p.shiftLow & 0xFF00) | p.patternLow);
  p.shiftHigh = static_cast<uint16_t>((p.shiftHigh & 0xFF00) | p.patternHigh);
  p.shiftAttributeLow =
      static_cast<uint16_t>((p.shiftAttributeLow & 0xFF00) | ((p.attributeBits & 1) ? 0xFF : 0));
  p.shiftAttributeHigh =
      static_cast<uint16_t>((p.shiftAttributeHigh & 0xFF00) | ((p.attributeBits & 2) ? 0xFF : 0));
}

uint16_t BackgroundPatternAddress(const FcFullPpuState& p) {
  uint16_t table = (p.ctrl & kFcCtrlBackgroundTable) != 0 ? kHighPatternTable : 0;
  return static_cast<uint16_t>(table + p.nameByte * 16 + ((p.v >> 12) & 7));
}

void FetchName(FcMachine& m) {
  FcFullPpuState& p = m.fullPpu;
  p.nameByte = m.ppu.nameTables[(p.v >> 10) & 3][p.v & 0x3FF];
  if (p.watchA12) FcFullWatchA12(m, static_cast<uint16_t>(kNameTableBase | (p.v & 0xFFF)));
}

void FetchAttribute(FcMachine& m) {
  FcFullPpuState& p = m.fullPpu;
  uint16_t at = static_cast<uint16_t>(kAttributeBase | (p.v & 0x0C00) | ((p.v >> 4) & 0x38) |
                                      ((p.v >> 2) & 0x07));
  int32_t shift = ((p.v >> 4) & 4) | (p.v & 2);
  p.attributeBits = static_cast<uint8_t>((m.ppu.nameTables[(at >> 10) & 3][at & 0x3FF] >> shift) & 3);
}

void FetchPattern(FcMachine& m, int32_t plane) {
  FcFullPpuState& p = m.fullPpu;
  uint16_t address = static_cast<uint16_t>(BackgroundPatternAddress(p) + plane * 8);
  (plane == 0 ? p.patternLow : p.patternHigh) = PatternByte(m, address);
  if (p.watchA12) FcFullWatchA12(m, address);
}

uint8_t Reverse(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// The pattern address of a sprite's row (`row` counted from its top, before any flip).
uint16_t SpritePatternAddress(const FcFullPpuState& p, uint8_t tile, int32_t row) {
  if ((p.ctrl & kFcCtrlSprites8x16) == 0) {
    uint16_t table = (p.ctrl & kFcCtrlSpriteTable) != 0 ? kHighPatternTable : 0;
    return static_cast<uint16_t>(table + tile * 16 + row);
  }
  uint16_t table = (tile & 1) != 0 ? kHighPatternTable : 0;
  int32_t half = row >= 8 ? 1 : 0;
  return static_cast<uint16_t>(table + ((tile & 0xFE) + half) * 16 + (row & 7));
}

// The sprites of line `line` + 1: the first eight in OAM order whose rows cover it. Past the
// eighth, the chip goes on looking for a ninth but steps the byte it compares as well as the
// sprite, so the overflow flag is set by the hardware's own (faulty) scan. The pre-render line
// finds none, but fetches for its eight empty slots all the same.
void EvaluateSprites(FcMachine& m, int32_t line) {
  FcFullPpuState& p = m.fullPpu;
  int32_t height = (p.ctrl & kFcCtrlSprites8x16) != 0 ? 16 : 8;
  int32_t count = 0;
  int32_t n = line == kFcFullPreRenderLine ? 64 : 0;
  for (; n < 64 && count < 8; ++n) {
    const uint8_t* sprite = m.ppu.oam + 4 * n;
    int32_t row = line - sprite[0];
    if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(height)) continue;
    uint8_t attributes = sprite[2];
    if ((attributes & kSpriteFlipV) != 0) row = height - 1 - row;
    uint16_t address = SpritePatternAddress(p, sprite[1], row);
    FcFullSprite& slot = p.nextSprites[count];
    slot.x = sprite[3];
    slot.attributes = attributes;
    slot.low = PatternByte(m, address);
    slot.high = PatternByte(m, static_cast<uint16_t>(address + 8));
    if ((attributes & kSpriteFlipH) != 0) {
      slot.low = Reverse(slot.low);
      slot.high = Reverse(slot.high);
    }
    slot.zero = n == 0;
    p.spriteFetches[count] = address;
    ++count;
  }
  for (int32_t k = count; k < 8; ++k) p.spriteFetches[k] = SpritePatternAddress(p, kEmptySlotTile, 0);
  p.nextSpriteCount = count;
  if (count < 8) return;
  for (int32_t byte = 0; n < 64; ++n) {
    int32_t row = line - m.ppu.oam[4 * n + byte];
    if (row >= 0 && row < height) {
      p.status |= kFcStatusOverflow;
      return;
    }
    byte = (byte + 1) & 3;
  }
}

// What a tile-fetch dot (1-256, 321-336) fetches or steps, by its place in the tile's 8 dots:
// name, attribute, pattern low and high bytes on the odd dots, coarse X (and at dot 256 Y) on
// the last.
void TileDot(FcMachine& m, int32_t dot) {
  switch (dot & 7) {
    case 1:
      FetchName(m);
      break;
    case 3:
      FetchAttribute(m);
      break;
    case 5:
      FetchPattern(m, 0);
      break;
    case 7:
      FetchPattern(m, 1);
      break;
    case 0:
      IncrementX(m.fullPpu);
      if (dot == kFcFullLastPixelDot) IncrementY(m.fullPpu);
      break;
    default:
      break;
  }
}

// The palette entry of an address: 0x3F10, 0x14, 0x18 and 0x1C are the entries below them.
uint8_t PaletteAt(FcMachine& m, int32_t index) {
  index &= 0x1F;
  if ((index & 0x13) == 0x10) index &= 0x0F;
  return FcPalette(m.ppu)[index];
}

}  // namespace

void FcFullFetchDot(FcMachine& m, int32_t line, int32_t dot) {
  FcFullPpuState& p = m.fullPpu;
  if ((dot >= 2 && dot <= 257) || (dot >= 322 && dot <= 337)) Shift(p);
  if ((dot & 7) == 1 && ((dot >= 9 && dot <= 257) || dot >= 329)) Reload(p);
  if ((dot >= 1 && dot <= kFcFullLastPixelDot) || (dot >= 321 && dot <= 336)) {
    TileDot(m, dot);
    return;
  }
  if (dot == kSpriteFetchFirst) {
    p.v = static_cast<uint16_t>((p.v & ~kHorizontalBits) | (p.t & kHorizontalBits));
    EvaluateSprites(m, line);
  }
  if (line == kFcFullPreRenderLine && dot >= kVerticalCopyFirst && dot <= kVerticalCopyLast)
    p.v = static_cast<uint16_t>((p.v & ~kVerticalBits) | (p.t & kVerticalBits));
  if (!p.watchA12) return;
  // The sprite slots' fetches: a name-table fetch (A12 low), then the pattern bytes.
  if (dot >= kSpriteFetchFirst && dot <= kSpriteFetchLast) {
    int32_t phase = (dot - kSpriteFetchFirst) & 7;
    if (phase == 0) FcFullWatchA12(m, kNameTableBase);
    if (phase == 4) FcFullWatchA12(m, p.spriteFetches[(dot - kSpriteFetchFirst) >> 3]);
  } else if (dot == 337 || dot == 339) {
    FcFullWatchA12(m, kNameTableBase);
  }
}

// The same steps as FcFullFetchDot's for these dots, without its range checks. A tile's first
// dot shifts and reloads the shifters, except at dots 1 and 321, where the line's fetches begin.
// A whole tile without pixels moves the shifters by 8 at once around their reload, and its
// fetches come in a row (A12 sees each at its own dot).
void FcFullFetchGroup(FcMachine& m, int32_t line, bool draw, int32_t count) {
  FcFullPpuState& p = m.fullPpu;
  int32_t tileX = (p.dot - 1) & ~7;  // the tile's first dot less one (its first pixel's x)
  bool leads = tileX != 0 && tileX != 320;
  if (!draw && count == 8 && p.dot == tileX + 1) {
    if (leads) {
      Shift(p);
      Reload(p);
    }
    Shift(p, 7);
    FetchName(m);
    FetchAttribute(m);
    p.dotClock += 4;
    FetchPattern(m, 0);
    p.dotClock += 2;
    FetchPattern(m, 1);
    p.dotClock += 2;
    IncrementX(p);
    if (tileX + 8 == kFcFullLastPixelDot) IncrementY(p);
    p.dot += 8;
    return;
  }
  for (int32_t i = p.dot - tileX - 1, end = i + count; i < end; ++i) {
    if (i != 0 || leads) Shift(p);
    if (i == 0 && leads) Reload(p);
    TileDot(m, tileX + 1 + i);
    if (draw) FcFullDrawPixel(m, line, tileX + i);
    ++p.dot;
    ++p.dotClock;
  }
}

void FcFullSkipTiles(FcMachine& m, int32_t end) {
  FcFullPpuState& p = m.fullPpu;
  int32_t from = p.dot;
  int64_t lineStart = p.dotClock - from;
  // Coarse X steps at dots 8k, wrapping into the other table.
  int32_t steps = std::max(0, (end + 7) / 8 - (from + 7) / 8);
  int32_t coarse = (p.v & kCoarseX) + steps;
  if (coarse > kCoarseX) p.v ^= kTableX;
  p.v = static_cast<uint16_t>((p.v & ~kCoarseX) | (coarse & kCoarseX));
  if (end > kFcFullLastPixelDot) IncrementY(p);
  // With the background below A12, A12 stays low through these fetches.
  if (p.watchA12 && ((p.ctrl & kFcCtrlBackgroundTable) != 0 || p.a12)) {
    uint16_t pattern = (p.ctrl & kFcCtrlBackgroundTable) != 0 ? kHighPatternTable : 0;
    for (int32_t name = ((from - 1) & ~7) + 1; name < end; name += 8) {
      if (name >= from) {
        p.dotClock = lineStart + name;
        FcFullWatchA12(m, kNameTableBase);
      }
      if (name + 4 >= from && name + 4 < end) {
        p.dotClock = lineStart + name + 4;
        FcFullWatchA12(m, pattern);
      }
    }
  }
  p.dot = end;
  p.dotClock = lineStart + end;
}

void FcFullSpriteFetchStretch(FcMachine& m, int32_t line, int32_t end) {
  FcFullPpuState& p = m.fullPpu;
  int64_t lineStart = p.dotClock - p.dot;
  if (line == kFcFullPreRenderLine && p.dot <= kVerticalCopyLast && end > kVerticalCopyFirst)
    p.v = static_cast<uint16_t>((p.v & ~kVerticalBits) | (p.t & kVerticalBits));
  if (p.watchA12) {
    for (int32_t slot = 0; slot < 8; ++slot) {
      int32_t nameDot = kSpriteFetchFirst + 8 * slot;
      for (int32_t dot : {nameDot, nameDot + 4}) {
        if (dot < p.dot || dot >= end) continue;
        p.dotClock = lineStart + dot;
        FcFullWatchA12(m, dot == nameDot ? kNameTableBase : p.spriteFetches[slot]);
      }
    }
  }
  p.dot = end;
  p.dotClock = lineStart + end;
}

void FcFullDrawPixel(FcMachine& m, int32_t line, int32_t x) {
  FcFullPpuState& p = m.fullPpu;
  uint8_t value;
  if (!FcFullRendering(p)) {
    // With rendering off the chip shows the palette entry v points at, when it points there.
    value = (p.v & 0x3F00) == 0x3F00 ? PaletteAt(m, p.v) : PaletteAt(m, 0);
  } else {
    int32_t background = 0, backgroundPalette = 0;
    if ((p.mask & kFcMaskBackground) != 0 && (x >= 8 || (p.mask & kFcMaskBackgroundLeft) != 0)) {
      int32_t bit = 15 - p.fineX;
      background = ((p.shiftHigh >> bit) & 1) << 1 | ((p.shiftLow >> bit) & 1);
      backgroundPalette = ((p.shiftAttributeHigh >> bit) & 1) << 1 | ((p.shiftAttributeLow >> bit) & 1);
    }
    int32_t sprite = 0;
    const FcFullSprite* shown = nullptr;
    if ((p.mask & kFcMaskSprites) != 0 && (x >= 8 || (p.mask & kFcMaskSpritesLeft) != 0)) {
      for (int32_t i = 0; i < p.spriteCount; ++i) {
        const FcFullSprite& s = p.sprites[i];
        uint32_t offset = static_cast<uint32_t>(x - s.x);
        if (offset >= 8) continue;
        sprite = ((s.high >> (7 - offset)) & 1) << 1 | ((s.low >> (7 - offset)) & 1);
        if (sprite == 0) continue;
        shown = &s;
        break;
      }
    }
    // Sprite 0 is first in its line's list, so its opaque pixel is the one found.
    if (shown != nullptr && shown->zero && background != 0 && x != 255)
      p.status |= kFcStatusSprite0Hit;
    if (sprite != 0 && (background == 0 || (shown->attributes & kSpriteBehind) == 0))
      value = PaletteAt(m, 0x10 | (shown->attributes & 3) << 2 | sprite);
    else if (background != 0)
      value = PaletteAt(m, backgroundPalette << 2 | background);
    else
      value = PaletteAt(m, 0);
  }
  if ((p.mask & kFcMaskGreyscale) != 0) value &= 0x30;
  p.screen[line * kFcScreenWidth + x] = static_cast<uint16_t>((value & 0x3F) | (p.mask >> 5) << 6);
}
