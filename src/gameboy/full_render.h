// The pixel pipeline of the GAMEBOY's full picture: the objects a line shows, how long its
// drawing period (mode 3) lasts, and its pixels one at a time, each with the registers in force
// at the dot it is put out, into a 160 x 144 picture in 24-bit colour. The LCD timing that
// decides when a pixel is due lives in full_lcd.cpp.
//
// Left out: the fetcher's own steps (a pixel's dot comes from the documented mode-3 penalties,
// not from a simulated FIFO) and the object fetch's mid-line reads of OAM and video RAM, which
// are taken once, when the line's drawing begins.
#pragma once

#include <cstdint>

struct GbMachine;

constexpr int kGbFullObjectsPerLine = 10;
constexpr int32_t kGbFullMode3Start = 80;  // dots of the OAM scan (mode 2) before drawing
constexpr int32_t kGbFullMode3Dots = 172;  // mode 3 with no scroll, window or object

// What the OAM scan found on a line and what it makes mode 3 cost.
struct GbFullLineScan {
  uint8_t objects[kGbFullObjectsPerLine] = {};  // OAM indices, in OAM order
  int32_t objectCount = 0;
  int32_t mode3Dots = kGbFullMode3Dots;
};

struct GbFullRenderState {
  // The line being drawn: its scan, the dot each pixel is put out at (counted from the line's
  // start), the next pixel, the fine scroll latched at its start, and the window on it.
  GbFullLineScan scan;
  uint16_t pixelDot[160] = {};
  int32_t line = -1;      // -1 once the line has ended
  int32_t lastLine = -1;  // the last line begun in this frame
  int32_t nextX = 0;
  int32_t fineScroll = 0;
  int32_t windowStartX = 0;  // screen x of the window's first column (WX - 7)
  bool windowOnLine = false;
  // The window's own line counter: it advances only after lines the window was drawn on.
  int32_t windowLine = 0;
  bool windowYReached = false;  // WY matched LY earlier in this frame
  // The objects' pixels on the line: colour number (0: none) and attribute byte, the winner
  // of the objects' own priority already chosen.
  // The background tiles fetched so far on the line (fetch positions 0..20, counted from the
  // tile the fine scroll starts in): their two bit planes and attribute byte.
  uint8_t tileLow[21] = {}, tileHigh[21] = {}, tileAttr[21] = {};
  int32_t fetchedTiles = 0;
  uint8_t objectColour[160] = {};
  uint8_t objectAttr[160] = {};
  uint8_t frame[144][160][3] = {};  // the picture being drawn, red, green and blue
};

// The OAM scan of `line` (ten objects at most, in OAM order) and mode 3's length.
void GbFullScanLine(GbMachine& m, int32_t line, GbFullLineScan& scan);
// Starts drawing `line`: its scan (taken from `scan`), pixel dots and object pixels.
void GbFullBeginLine(GbMachine& m, int32_t line, const GbFullLineScan& scan);
// Puts out the pixels of the line begun whose dots come before `dot`.
void GbFullDrawUpTo(GbMachine& m, int32_t dot);
// Ends the line begun: its remaining pixels, and the window's line counter.
void GbFullEndLine(GbMachine& m);
// A new frame: the window starts again from its first line.
void GbFullFrameStart(GbMachine& m);
// Fills the picture with the colour of an LCD that is off.
void GbFullBlankFrame(GbMachine& m);
