// Timing and registers of the full picture's LCD (see full_lcd.h). The position moves on at
// ticks; everything the processor reads (LY, STAT's mode and coincidence) is worked out for
// the dot of its access from that position, so the position itself need only be exact at the
// ticks where something happens: line starts, mode switches, the frame end. Quiet ticks between
// them are skipped in one go (GbFullLcdQuietTicks).
#include "gameboy/full_lcd.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "gameboy/machine.h"

namespace {

constexpr int32_t kDotsPerLine = kGbFullDotsPerLine;
constexpr int32_t kLinesPerFrame = kGbFullLinesPerFrame;
constexpr int32_t kLastLine = kLinesPerFrame - 1;
// LY reads 0 from this dot of line 153 on: the last line of the vertical blank already
// counts as line 0 (Pan Docs, "LY: LCD Y coordinate").
constexpr int32_t kLastLineWrapDot = 4;
constexpr uint8_t kStatModeMask = 0x03, kStatCoincidence = 0x04, kStatHBlankIrq = 0x08;
constexpr uint8_t kStatVBlankIrq = 0x10, kStatOamIrq = 0x20, kStatLycIrq = 0x40;
constexpr uint8_t kStatSources = kStatHBlankIrq | kStatVBlankIrq | kStatOamIrq | kStatLycIrq;
constexpr uint8_t kStatUnused = 0x80;  // reads 1
constexpr uint8_t kModeHBlank = 0, kModeVBlank = 1, kModeOam = 2, kModeDrawing = 3;

uint8_t& Reg(GbMachine& m, int index) { return m.lcd.lcdRegs[index]; }
bool LcdOn(GbMachine& m) { return (Reg(m, kGbLcdc) & kGbLcdcOn) != 0; }
// Pixels are drawn only in the frame the plug-in's renderer will hand out.
bool Drawing(GbMachine& m) { return m.renderer.skipCounter >= m.frameSkip && LcdOn(m); }

// The current line's scan, made when first needed.
const GbFullLineScan& Scan(GbMachine& m) {
  GbFullLcdState& lcd = m.fullLcd;
  if (lcd.scannedLine != lcd.line) {
    GbFullScanLine(m, lcd.line, lcd.scan);
    lcd.scannedLine = lcd.line;
  }
  return lcd.scan;
}

// Dot at which mode 0 starts on `line`, a visible one.
int32_t HBlankDot(GbMachine& m, int32_t line) {
  if (line == m.fullLcd.line) return kGbFullMode3Start + Scan(m).mode3Dots;
  GbFullLineScan scan;
  GbFullScanLine(m, line, scan);
  return kGbFullMode3Start + scan.mode3Dots;
}

struct Position {
  int32_t line;
  int32_t dot;
};

// The dot of the processor's bus access in progress, from the position of the current tick.
Position ProcessorPosition(GbMachine& m, bool write) {
  Position at{m.fullLcd.line,
              m.fullLcd.dot + GbBusAccessClocks(m, write) / m.cpu.speedFactor};
  while (at.dot >= kDotsPerLine) {
    at.dot -= kDotsPerLine;
    at.line = at.line == kLastLine ? 0 : at.line + 1;
  }
  return at;
}

uint8_t LyAt(GbMachine& m, Position at) {
  if (!LcdOn(m) || (at.line == kLastLine && at.dot >= kLastLineWrapDot)) return 0;
  return static_cast<uint8_t>(at.line);
}

uint8_t ModeAt(GbMachine& m, Position at) {
  if (!LcdOn(m)) return kModeHBlank;
  if (at.line >= kGbScreenHeight) return kModeVBlank;
  if (at.dot < kGbFullMode3Start) return kModeOam;
  return at.dot < HBlankDot(m, at.line) ? kModeDrawing : kModeHBlank;
}

bool CoincidenceAt(GbMachine& m, Position at) {
  return LcdOn(m) && LyAt(m, at) == Reg(m, kGbLyc);
}

// The STAT interrupt line: the OR of every enabled source. Only its rise requests the
// interrupt, so a source that comes on while another holds the line high requests nothing.
bool StatLineAt(GbMachine& m, Position at) {
  if (!LcdOn(m)) return false;
  uint8_t stat = Reg(m, kGbStat);
  uint8_t mode = ModeAt(m, at);
  return ((stat & kStatLycIrq) != 0 && CoincidenceAt(m, at)) ||
         (mode == kModeHBlank && (stat & kStatHBlankIrq) != 0) ||
         (mode == kModeVBlank && (stat & kStatVBlankIrq) != 0) ||
         (mode == kModeOam && (stat & kStatOamIrq) != 0);
}

// Moves the STAT line to its level at `at`; the interrupt bit when it rose.
uint8_t UpdateStatLine(GbMachine& m, Position at) {
  bool level = StatLineAt(m, at);
  bool rose = level && !m.fullLcd.statLine;
  m.fullLcd.statLine = level;
  // Kept in the register too, for the state file and the plug-in's view.
  Reg(m, kGbStat) = static_cast<uint8_t>((Reg(m, kGbStat) & ~(kStatModeMask | kStatCoincidence)) |
                                         ModeAt(m, at) | (CoincidenceAt(m, at) ? kStatCoincidence : 0));
  return rose ? kGbIrqLcdStat : 0;
}

// Mode 0 has begun on a visible line: its pixels are all out.
void FinishLine(GbMachine& m) {
  if (!Drawing(m)) return;
  GbFullRenderState& r = m.fullRenderer;
  int32_t line = m.fullLcd.line;
  if (r.lastLine != line) GbFullBeginLine(m, line, Scan(m));
  GbFullEndLine(m);
  GbDrawLines(m, line, line);  // the plug-in's picture of the same run
}

void EndFrame(GbMachine& m) {
  GbFullLcdState& lcd = m.fullLcd;
  if (m.renderer.skipCounter >= m.frameSkip) {
    if (lcd.blankFrame || !LcdOn(m)) GbFullBlankFrame(m);
    std::memcpy(lcd.shown, m.fullRenderer.frame, sizeof lcd.shown);
    lcd.shownReady = true;
  }
  GbFrameEnd(m);
}

// The position has reached the start of the next line.
uint8_t StartLine(GbMachine& m) {
  GbFullLcdState& lcd = m.fullLcd;
  lcd.line = lcd.line == kLastLine ? 0 : lcd.line + 1;
  uint8_t raised = 0;
  if (lcd.line == 0) {
    GbFullFrameStart(m);
    lcd.blankFrame = !LcdOn(m);
    m.lcd.windowOffset = Reg(m, kGbWy);
  } else if (lcd.line == kGbScreenHeight) {
    if (LcdOn(m)) raised = kGbIrqVBlank;
    EndFrame(m);
  }
  if (lcd.line < kGbScreenHeight) GbHdmaLineStart(m);
  Reg(m, kGbLy) = LyAt(m, {lcd.line, 0});
  return raised;
}

// Moves the position on by `dots`, through whatever happens on the way.
uint8_t Advance(GbMachine& m, int32_t dots) {
  GbFullLcdState& lcd = m.fullLcd;
  uint8_t raised = 0;
  while (dots > 0) {
    if (lcd.line < kGbScreenHeight && LcdOn(m)) {
      int32_t hblank = HBlankDot(m, lcd.line);
      if (lcd.dot < hblank && lcd.dot + dots >= hblank) {
        dots -= hblank - lcd.dot;
        lcd.dot = hblank;
        FinishLine(m);
        continue;
      }
    }
    int32_t left = kDotsPerLine - lcd.dot;
    if (dots < left) {
      lcd.dot += dots;
      break;
    }
    dots -= left;
    lcd.dot = 0;
    raised |= StartLine(m);
  }
  return raised | UpdateStatLine(m, {lcd.line, lcd.dot});
}

// Dots from the position to the next one where something may happen, `limit` at most. With
// `everyChange`, every change of LY or STAT counts; otherwise only those that may request an
// interrupt, end a line being drawn, start or end a frame, or run an HBlank DMA.
int32_t DotsToEvent(GbMachine& m, int32_t limit, bool everyChange) {
  GbFullLcdState& lcd = m.fullLcd;
  bool on = LcdOn(m);
  bool stat = on && (everyChange || (Reg(m, kGbStat) & kStatSources) != 0);
  bool drawing = Drawing(m);
  bool hdma = (Reg(m, kGbHdma5) & kGbHdmaArmed) != 0;
  int32_t line = lcd.line, dot = lcd.dot, distance = 0;
  for (;;) {
    if (line < kGbScreenHeight && on) {
      if (stat && dot < kGbFullMode3Start) return distance + kGbFullMode3Start - dot;
      if (stat || drawing) {
        int32_t hblank = HBlankDot(m, line);
        if (dot < hblank) return distance + hblank - dot;
      }
    }
    if (line == kLastLine && stat && dot < kLastLineWrapDot)
      return distance + kLastLineWrapDot - dot;
    distance += kDotsPerLine - dot;
    line = line == kLastLine ? 0 : line + 1;
    dot = 0;
    if (distance >= limit) return limit;
    if (stat || line == 0 || line == kGbScreenHeight || (hdma && line < kGbScreenHeight))
      return distance;
  }
}

}  // namespace

uint8_t GbFullLcdTick(GbMachine& m) { return Advance(m, kGbFullDotsPerTick); }

// A tick handles what happens in the four dots after its start, so the event at distance d
// falls in tick ceil(d / 4) and the ticks before it are quiet.
int32_t GbFullLcdQuietTicks(GbMachine& m, int32_t most) {
  int64_t limit = static_cast<int64_t>(most) * kGbFullDotsPerTick + kGbFullDotsPerTick;
  int32_t dots = DotsToEvent(
      m, static_cast<int32_t>(std::min<int64_t>(limit, std::numeric_limits<int32_t>::max())), false);
  return std::min(most, (dots - 1) / kGbFullDotsPerTick);
}

void GbFullLcdSkip(GbMachine& m, int32_t ticks) {
  m.cpu.IF |= Advance(m, ticks * kGbFullDotsPerTick);
}

int32_t GbFullLcdTicksToLyOrStatChange(GbMachine& m) {
  if (!LcdOn(m)) return std::numeric_limits<int32_t>::max();
  int32_t dots = DotsToEvent(m, std::numeric_limits<int32_t>::max(), true);
  return (dots + kGbFullDotsPerTick - 1) / kGbFullDotsPerTick;
}

void GbFullLcdSync(GbMachine& m) {
  GbFullLcdState& lcd = m.fullLcd;
  if (!Drawing(m) || lcd.line >= kGbScreenHeight) return;
  Position at = ProcessorPosition(m, true);
  int32_t dot = at.line == lcd.line ? at.dot : kDotsPerLine;
  if (dot <= kGbFullMode3Start) return;
  GbFullRenderState& r = m.fullRenderer;
  if (r.lastLine != lcd.line) {
    lcd.scannedLine = -1;  // the scan of mode 3's start, with the registers of now
    GbFullBeginLine(m, lcd.line, Scan(m));
  }
  GbFullDrawUpTo(m, dot);
}

bool GbFullLcdRead(GbMachine& m, int index, uint8_t& value) {
  if (index == kGbLy) {
    value = LyAt(m, ProcessorPosition(m, false));
    return true;
  }
  if (index == kGbStat) {
    Position at = ProcessorPosition(m, false);
    value = static_cast<uint8_t>(kStatUnused | (Reg(m, kGbStat) & kStatSources) |
                                 (CoincidenceAt(m, at) ? kStatCoincidence : 0) | ModeAt(m, at));
    return true;
  }
  return false;
}

bool GbFullLcdWrite(GbMachine& m, int index, uint8_t value) {
  GbFullLcdState& lcd = m.fullLcd;
  switch (index) {
    case kGbLy:  // read-only
      return true;
    case kGbLcdc: {
      bool wasOn = LcdOn(m);
      Reg(m, kGbLcdc) = value;
      if (wasOn && !LcdOn(m)) {
        lcd.blankFrame = true;
        m.fullRenderer.line = -1;
      } else if (!wasOn && LcdOn(m)) {
        // The LCD starts again at the top; its first frame is not shown.
        GbFullLcdPlace(m, 0, 0);
        lcd.blankFrame = true;
      }
      break;
    }
    case kGbStat:
      Reg(m, kGbStat) =
          static_cast<uint8_t>((Reg(m, kGbStat) & (kStatModeMask | kStatCoincidence)) |
                               (value & kStatSources));
      break;
    case kGbLyc:
      Reg(m, kGbLyc) = value;
      break;
    default:
      return false;
  }
  m.cpu.IF |= UpdateStatLine(m, ProcessorPosition(m, true));
  return true;
}

void GbFullLcdPlace(GbMachine& m, int32_t line, int32_t dot) {
  GbFullLcdState& lcd = m.fullLcd;
  lcd.line = line;
  lcd.dot = dot;
  lcd.scannedLine = -1;
  GbFullFrameStart(m);
  Reg(m, kGbLy) = LyAt(m, {line, dot});
  lcd.statLine = StatLineAt(m, {line, dot});
}

bool GbFullPicture(GbMachine& m, EmuFullFrame* frame) {
  if (!m.fullLcd.shownReady) return false;
  frame->width = kGbScreenWidth;
  frame->height = kGbScreenHeight;
  const uint8_t* rgb = &m.fullLcd.shown[0][0][0];
  frame->rgb.assign(rgb, rgb + sizeof m.fullLcd.shown);
  return true;
}
