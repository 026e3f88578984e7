// The full picture's PPU: its dot clock, the registers as the processor sees them, and the PPU
// address space. A line of 341 dots: 1-256 draw (on lines 0-239), 257-320 fetch the next line's
// sprites, 321-336 the next line's first two tiles. Line 241 dot 1 raises the vertical blank
// (and the NMI when enabled); the pre-render line 261 clears the flags at dot 1 and copies the
// vertical scroll from t at dots 280-304.
//
// Left out: the OAM corruption and glitchy OAM address steps of writes to 0x2004 while the chip
// renders; a 0x2007 access while rendering steps v by 1 or 32 as outside rendering (the chip
// steps coarse X and Y then); the decay of the register bus.
#include "famicom/full_ppu.h"

#include <algorithm>
#include <cstdlib>

#include "famicom/banks.h"
#include "famicom/full_bus.h"
#include "famicom/full_palette.h"
#include "famicom/full_render.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"
#include "famicom/video.h"

namespace {

constexpr int32_t kLastVisibleLine = 239;
constexpr int32_t kPostRenderLine = kFcVisibleLines;
constexpr int32_t kVblankDot = 1;
constexpr uint16_t kA12 = 0x1000;
// The board's counter takes a rising A12 only after A12 stayed low for some processor cycles:
// the short low stretches between one line's fetches (4 dots, and 9 from the last name-table
// fetches of a line to the next line's first pattern fetch) do not count, the long one before
// the first fetch from the other pattern table does.
constexpr int64_t kA12LowDots = 10;
constexpr uint16_t kPaletteFirst = 0x3F00;
constexpr uint16_t kNameTableFirst = 0x2000;

enum Register : uint16_t {
  kCtrl = 0,
  kMask = 1,
  kStatus = 2,
  kOamAddress = 3,
  kOamData = 4,
  kScroll = 5,
  kAddress = 6,
  kData = 7,
};

// What the palette holds at power-on: the chip's memory is not cleared, and a console reads back
// these values (measured on hardware) until a program writes its own.
constexpr uint8_t kPowerUpPalette[32] = {
    0x09, 0x01, 0x00, 0x01, 0x00, 0x02, 0x02, 0x0D, 0x08, 0x10, 0x08, 0x24, 0x00, 0x00, 0x04, 0x2C,
    0x09, 0x01, 0x34, 0x03, 0x00, 0x04, 0x00, 0x14, 0x08, 0x3A, 0x00, 0x02, 0x00, 0x20, 0x2C, 0x08,
};

int32_t PaletteIndex(uint16_t address) {
  int32_t index = address & 0x1F;
  return (index & 0x13) == 0x10 ? index & 0x0F : index;
}

bool NmiLine(const FcFullPpuState& p) {
  return (p.status & kFcStatusVblank) != 0 && (p.ctrl & kFcCtrlNmiEnable) != 0;
}

void StartVblank(FcMachine& m) {
  FcFullPpuState& p = m.fullPpu;
  p.frameEnded = true;
  if (p.drawing) p.drawn = true;
  if (p.vblankSuppressed) {
    p.vblankSuppressed = false;
    return;
  }
  p.status |= kFcStatusVblank;
  if (NmiLine(p)) FcFullRaiseNmi(m);
}

void NextLine(FcMachine& m) {
  FcFullPpuState& p = m.fullPpu;
  p.dot = 0;
  if (++p.line == kFcFullLines) {
    p.line = 0;
    p.oddFrame = !p.oddFrame;
    p.drawing = m.renderer.frameCount >= m.frameSkip;
  }
  p.spriteCount = p.nextSpriteCount;
  std::copy(p.nextSprites, p.nextSprites + p.nextSpriteCount, p.sprites);
  p.nextSpriteCount = 0;
  p.pixelsNeeded = p.drawing || (p.spriteCount > 0 && p.sprites[0].zero &&
                                 (p.status & kFcStatusSprite0Hit) == 0);
  FcFullLineStart(m, p.line);
}

void StepDot(FcMachine& m) {
  FcFullPpuState& p = m.fullPpu;
  int32_t line = p.line, dot = p.dot;
  bool rendering = FcFullRendering(p);
  if (line <= kLastVisibleLine) {
    if (rendering) FcFullFetchDot(m, line, dot);
    if (dot >= 1 && dot <= kFcFullLastPixelDot && p.pixelsNeeded) FcFullDrawPixel(m, line, dot - 1);
  } else if (line == kFcFullPreRenderLine) {
    if (dot == 1)
      p.status &= static_cast<uint8_t>(~(kFcStatusVblank | kFcStatusSprite0Hit | kFcStatusOverflow));
    if (rendering) FcFullFetchDot(m, line, dot);
  } else if (line == kFcFullVblankLine && dot == kVblankDot) {
    StartVblank(m);
  }
  ++p.dotClock;
  ++p.dot;
  // Odd frames that render skip the pre-render line's last dot.
  bool skip = line == kFcFullPreRenderLine && p.dot == kFcFullDotsPerLine - 1 && p.oddFrame &&
              rendering;
  if (p.dot == kFcFullDotsPerLine || skip) NextLine(m);
}

// The lines after the picture and before the pre-render line do nothing but the vertical blank's
// start, and nor do the picture's lines while rendering is off in a frame nobody sees, so the
// clock runs through them in one step.
bool Idle(const FcFullPpuState& p) {
  if (p.line <= kLastVisibleLine) return !p.drawing && !FcFullRendering(p);
  return p.line >= kPostRenderLine && p.line < kFcFullPreRenderLine &&
         !(p.line == kFcFullVblankLine && p.dot <= kVblankDot);
}

// Where the sprite slots' fetches (dots 258-320) can run in one go.
constexpr int32_t kSpriteFetchEnd = 321;
constexpr int32_t kFirstSpriteDot = 257;
bool AtSpriteFetches(const FcFullPpuState& p) {
  return p.dot >= 258 && p.dot < kSpriteFetchEnd && FcFullRendering(p) &&
         (p.line <= kLastVisibleLine || p.line == kFcFullPreRenderLine);
}

// Where the dots of a tile's fetches run as a group: dots 1-256 and 321-336 of a line that
// fetches, but for the pre-render line's dot 1, which clears the flags.
bool InTileGroup(const FcFullPpuState& p) {
  return FcFullRendering(p) && (p.line <= kLastVisibleLine || p.line == kFcFullPreRenderLine) &&
         ((p.dot >= 1 && p.dot <= kFcFullLastPixelDot) || (p.dot >= 321 && p.dot <= 336)) &&
         !(p.line == kFcFullPreRenderLine && p.dot == 1);
}

void StepAddress(FcMachine& m) {
  FcFullPpuState& p = m.fullPpu;
  p.v = static_cast<uint16_t>((p.v + ((p.ctrl & kFcCtrlIncrement32) != 0 ? 32 : 1)) & 0x7FFF);
  if (p.watchA12) FcFullWatchA12(m, p.v);
}

uint8_t ReadStatus(FcMachine& m) {
  FcFullPpuState& p = m.fullPpu;
  uint8_t result = static_cast<uint8_t>((p.status & 0xE0) | (p.latch & 0x1F));
  // The read race: just before the flag rises the read sees it clear and keeps it from rising
  // (no NMI either); on the dots right after, it sees it set but the NMI does not happen.
  if (p.line == kFcFullVblankLine && p.dot == kVblankDot) p.vblankSuppressed = true;
  if (p.line == kFcFullVblankLine && (p.dot == kVblankDot + 1 || p.dot == kVblankDot + 2))
    FcFullCancelNmi(m);
  p.status &= static_cast<uint8_t>(~kFcStatusVblank);
  p.w = false;
  return result;
}

uint8_t ReadData(FcMachine& m) {
  FcFullPpuState& p = m.fullPpu;
  uint16_t address = p.v & 0x3FFF;
  uint8_t result;
  if (address >= kPaletteFirst) {
    // Palette reads come at once; the buffer takes the name-table byte underneath.
    result = static_cast<uint8_t>((FcFullPpuMemRead(m, address) & 0x3F) | (p.latch & 0xC0));
    p.readBuffer = FcFullPpuMemRead(m, static_cast<uint16_t>(address - 0x1000));
  } else {
    result = p.readBuffer;
    p.readBuffer = FcFullPpuMemRead(m, address);
  }
  StepAddress(m);
  return result;
}

}  // namespace

int32_t FcFullPpuInit(FcMachine& m) {
  FcFullPpuFree(m);
  FcFullPpuState& p = m.fullPpu;
  p.screen = static_cast<uint16_t*>(std::calloc(kFcFullScreenPixels, sizeof *p.screen));
  if (p.screen == nullptr) return -1;
  std::copy(kPowerUpPalette, kPowerUpPalette + 32, FcPalette(m.ppu));
  p.watchA12 = m.mapper.Loaded != nullptr && m.mapper.Loaded->countA12 != nullptr;
  return 0;
}

void FcFullPpuFree(FcMachine& m) {
  std::free(m.fullPpu.screen);
  m.fullPpu.screen = nullptr;
}

void FcFullPpuRunTo(FcMachine& m, int64_t dot) {
  FcFullPpuState& p = m.fullPpu;
  while (p.dotClock < dot) {
    if (InTileGroup(p) && !p.pixelsNeeded && p.dot <= kFcFullLastPixelDot) {
      int64_t end = std::min<int64_t>(kFirstSpriteDot, p.dot + (dot - p.dotClock));
      FcFullSkipTiles(m, static_cast<int32_t>(end));
      continue;
    }
    if (InTileGroup(p)) {
      int64_t count = std::min<int64_t>(8 - ((p.dot - 1) & 7), dot - p.dotClock);
      bool draw = p.pixelsNeeded && p.line <= kLastVisibleLine && p.dot <= kFcFullLastPixelDot;
      FcFullFetchGroup(m, p.line, draw, static_cast<int32_t>(count));
      continue;
    }
    if (AtSpriteFetches(p)) {
      int64_t end = std::min<int64_t>(kSpriteFetchEnd, p.dot + (dot - p.dotClock));
      FcFullSpriteFetchStretch(m, p.line, static_cast<int32_t>(end));
      continue;
    }
    if (!Idle(p)) {
      StepDot(m);
      continue;
    }
    int64_t step = std::min<int64_t>(dot - p.dotClock, kFcFullDotsPerLine - p.dot);
    p.dotClock += step;
    p.dot += static_cast<int32_t>(step);
    if (p.dot == kFcFullDotsPerLine) NextLine(m);
  }
}

uint8_t FcFullPpuRead(FcMachine& m, uint16_t address) {
  FcFullPpuState& p = m.fullPpu;
  switch (address & 7) {
    case kStatus:
      p.latch = ReadStatus(m);
      break;
    case kOamData:
      // The attribute byte has no bits 2-4.
      p.latch = m.ppu.oam[p.oamAddr];
      if ((p.oamAddr & 3) == 2) p.latch &= 0xE3;
      break;
    case kData:
      p.latch = ReadData(m);
      break;
    default:  // the write-only registers read back what was last on the bus
      break;
  }
  return p.latch;
}

void FcFullPpuWrite(FcMachine& m, uint16_t address, uint8_t value) {
  FcFullPpuState& p = m.fullPpu;
  p.latch = value;
  switch (address & 7) {
    case kCtrl: {
      bool before = NmiLine(p);
      p.ctrl = value;
      p.t = static_cast<uint16_t>((p.t & 0xF3FF) | (value & 3) << 10);
      // Enabling the NMI inside the vertical blank raises it at once.
      if (!before && NmiLine(p)) FcFullRaiseNmi(m);
      break;
    }
    case kMask:
      p.mask = value;
      break;
    case kStatus:
      break;
    case kOamAddress:
      p.oamAddr = value;
      break;
    case kOamData:
      m.ppu.oam[p.oamAddr++] = value;
      break;
    case kScroll:
      if (!p.w) {
        p.t = static_cast<uint16_t>((p.t & ~0x001F) | value >> 3);
        p.fineX = value & 7;
      } else {
        p.t = static_cast<uint16_t>((p.t & 0x0C1F) | (value & 7) << 12 | (value & 0xF8) << 2);
      }
      p.w = !p.w;
      break;
    case kAddress:
      if (!p.w) {
        p.t = static_cast<uint16_t>((p.t & 0x00FF) | (value & 0x3F) << 8);
      } else {
        p.t = static_cast<uint16_t>((p.t & 0xFF00) | value);
        p.v = p.t;
        if (p.watchA12) FcFullWatchA12(m, p.v);
      }
      p.w = !p.w;
      break;
    default:  // kData
      FcFullPpuMemWrite(m, p.v & 0x3FFF, value);
      StepAddress(m);
      break;
  }
}

uint8_t FcFullPpuMemRead(FcMachine& m, uint16_t address) {
  address &= 0x3FFF;
  if (address < kNameTableFirst) return m.memory.patternPages[(address >> 12) & 1][address & 0xFFF];
  if (address < kPaletteFirst) return m.ppu.nameTables[(address >> 10) & 3][address & 0x3FF];
  return FcPalette(m.ppu)[PaletteIndex(address)];
}

void FcFullPpuMemWrite(FcMachine& m, uint16_t address, uint8_t value) {
  address &= 0x3FFF;
  if (address < kNameTableFirst) {
    uint8_t* page = m.memory.patternPages[(address >> 12) & 1];
    if (FcPatternPageWritable(m.memory, page)) page[address & 0xFFF] = value;
  } else if (address < kPaletteFirst) {
    m.ppu.nameTables[(address >> 10) & 3][address & 0x3FF] = value;
  } else {
    FcPalette(m.ppu)[PaletteIndex(address)] = value & 0x3F;
  }
}

void FcFullWatchA12(FcMachine& m, uint16_t address) {
  FcFullPpuState& p = m.fullPpu;
  bool high = (address & kA12) != 0;
  if (high == p.a12) return;
  p.a12 = high;
  if (!high) {
    p.a12LowSince = p.dotClock;
    return;
  }
  if (p.dotClock - p.a12LowSince >= kA12LowDots && m.mapper.Loaded->countA12(m) != 0)
    FcFullRaiseIrq(m);
}

bool FcFullPicture(FcMachine& m, EmuFullFrame* frame) {
  const FcFullPpuState& p = m.fullPpu;
  if (!p.drawn || p.screen == nullptr) return false;
  frame->width = kFcScreenWidth;
  frame->height = kFcVisibleLines;
  frame->rgb.resize(static_cast<std::size_t>(kFcFullScreenPixels) * 3);
  const FcFullPalette& palette = FcFullPaletteTable();
  for (int32_t i = 0; i < kFcFullScreenPixels; ++i) {
    const uint8_t* colour = palette.rgb[p.screen[i] & 0x1FF];
    std::copy(colour, colour + 3, &frame->rgb[static_cast<std::size_t>(i) * 3]);
  }
  return true;
}
