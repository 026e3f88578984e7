// The GAMEBOY's LCD as the full picture runs it: 456 dots a line, 154 lines a frame, mode 2
// for the first 80 dots of a visible line, mode 3 for as long as its pixels take
// (full_render.cpp), mode 0 for the rest; the STAT interrupt line with its edge rule, LY and
// the LY = LYC coincidence at the dot the processor reads them, and the picture catching up to
// the processor's dot whenever it touches an LCD register.
//
// In the full model a tick is one machine cycle, four dots, at either processor speed (see
// GbClocksPerTick). The registers themselves stay in the plug-in LCD's lcdRegs, so that both
// models share the palettes, DMA and state-file code; this file takes over what the full model
// does differently: the timing, the interrupts, LY, STAT and LCDC.
//
// Left out: the first line after the LCD is switched on (it runs as an ordinary line 0), the
// OAM and video-RAM lock-out during modes 2 and 3, and the monochrome console's STAT-write
// interrupt.
#pragma once

#include <cstdint>

#include "driver/emu.h"
#include "gameboy/full_render.h"

struct GbMachine;

constexpr int32_t kGbFullDotsPerLine = 456;
constexpr int32_t kGbFullLinesPerFrame = 154;
constexpr int32_t kGbFullDotsPerTick = 4;

struct GbFullLcdState {
  int32_t line = 0;  // the LCD's line, 0..153, at the current tick's start
  int32_t dot = 0;   // dots into the line at the current tick's start, 0..455
  GbFullLineScan scan;          // the current line's OAM scan and mode-3 length
  int32_t scannedLine = -1;     // the line `scan` belongs to
  bool statLine = false;        // the STAT interrupt line as last worked out
  bool blankFrame = false;      // the LCD was off during this frame: it shows white
  bool shownReady = false;      // `shown` holds the frame the plug-in showed
  uint8_t shown[144][160][3] = {};
};

// A tick: the LCD moves on four dots; the interrupt bits (cpu.h) it raised.
uint8_t GbFullLcdTick(GbMachine& m);
// The full model's forms of GbLcdQuietTicks, GbLcdSkip and GbLcdTicksToLyOrStatChange.
int32_t GbFullLcdQuietTicks(GbMachine& m, int32_t most);
void GbFullLcdSkip(GbMachine& m, int32_t ticks);
int32_t GbFullLcdTicksToLyOrStatChange(GbMachine& m);

// Draws the pixels due before the processor's current bus access; called before anything
// that shapes the picture changes.
void GbFullLcdSync(GbMachine& m);
// The registers whose reads or writes the full model works out itself: true when it did.
bool GbFullLcdRead(GbMachine& m, int index, uint8_t& value);
bool GbFullLcdWrite(GbMachine& m, int index, uint8_t value);
// Places the LCD at `line` and `dot`, on, as a boot program leaves it.
void GbFullLcdPlace(GbMachine& m, int32_t line, int32_t dot);
// The screen of the frame the plug-in showed; false when no such frame was drawn.
bool GbFullPicture(GbMachine& m, EmuFullFrame* frame);
