// The GAMEBOY LCD controller: its registers and OAM, the line and mode timing driven by the
// processor's tick, the status and vertical-blank requests, OAM DMA, and for colour mode the
// video-RAM bank register, the colour palettes and VRAM DMA. It decides when lines are drawn;
// the drawing itself is in render.cpp.
#pragma once

#include <cstdint>

#include "driver/state.h"

constexpr int kGbLineBufferWidth = 288;
constexpr int kGbLineBufferHeight = 176;
constexpr int kGbLineBufferMargin = 16;  // left and top margins before screen pixel (0, 0)
constexpr int kGbScreenWidth = 160;
constexpr int kGbScreenHeight = 144;

// Register indices into lcdRegs (address & 63).
constexpr int kGbLcdc = 0x00, kGbStat = 0x01, kGbScy = 0x02, kGbScx = 0x03, kGbLy = 0x04;
constexpr int kGbLyc = 0x05, kGbDma = 0x06, kGbBgp = 0x07, kGbObp0 = 0x08, kGbObp1 = 0x09;
constexpr int kGbWy = 0x0A, kGbWx = 0x0B, kGbVbk = 0x0F;
constexpr int kGbHdma1 = 0x11, kGbHdma2 = 0x12, kGbHdma3 = 0x13, kGbHdma4 = 0x14;
constexpr int kGbHdma5 = 0x15;
constexpr int kGbBcps = 0x28, kGbBcpd = 0x29, kGbOcps = 0x2A, kGbOcpd = 0x2B;

// HDMA5 bit 7: a transfer armed for the next visible line's start.
constexpr uint8_t kGbHdmaArmed = 0x80;

// LCDC bits.
constexpr uint8_t kGbLcdcOn = 0x80, kGbLcdcWindowMap = 0x40, kGbLcdcWindowOn = 0x20;
constexpr uint8_t kGbLcdcTiles8000 = 0x10, kGbLcdcBgMap = 0x08, kGbLcdcTallObjects = 0x04;
constexpr uint8_t kGbLcdcObjectsOn = 0x02, kGbLcdcBgOn = 0x01;

struct GbMachine;

struct GbLcdState {
  uint8_t lcdRegs[64] = {};
  uint8_t oam[256] = {};
  uint16_t paletteRam[64] = {};     // 0..31 background, 32..63 objects; 5-bit R, G, B
  uint16_t framePalette[256] = {};  // the colours of the frame being built, by slot
  int32_t paletteSlot[64] = {};     // each palette entry's slot in framePalette
  int32_t nextSlot = 0;
  int32_t lineTick = 0;
  // Quiet ticks that follow lineTick before the next event tick. Only the event tick sets
  // it (from kGbLcdQuietTicks and the line), so a quiet tick costs a count down instead of a
  // mask test and a line compare; anything else that moves the line position sets it to 0,
  // which is always safe: an event tick on a quiet tick changes nothing.
  int32_t lcdQuietLeft = 0;
  int32_t latchedLine = 0;
  int32_t firstPendingLine = 0;
  int32_t windowOffset = 0;
  int32_t frameRestarted = 0;  // LY was written since the last frame end
  uint8_t* lineBuffer = nullptr;
  uint8_t* lineAttr = nullptr;
};

// The full tick and the frame end, for the ticks where something happens.
int32_t GbLcdEventTick(GbMachine& m);
int32_t GbVBlankFrameEnd(GbMachine& m);
// Frame end: frame hook, sound frame step, cartridge clock. Called from the vertical-blank check.
void GbFrameEnd(GbMachine& m);

constexpr int32_t kGbTicksPerLine = 12;
// Ticks of a visible line at which nothing changes: modes switch at 0, 4 and 7 and LYC is
// compared at 2; in the vertical blank every tick sets the mode, so no tick there is quiet.
constexpr uint32_t kGbLcdQuietTicks =
    1u << 1 | 1u << 3 | 1u << 5 | 1u << 6 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 11;

// When the next tick is a quiet one, moves the line position on and returns true.
inline bool GbLcdQuietStep(GbLcdState& lcd) {
  if (lcd.lcdQuietLeft == 0) return false;
  --lcd.lcdQuietLeft;
  ++lcd.lineTick;
  return true;
}

// The per-tick steps below are inline, in machine.h: they run every tick and mostly only move
// the line position on (eight ticks in twelve).
// Once per tick; non-zero when an LCD status interrupt is due.
inline int32_t GbLcdTick(GbMachine& m);
// Once per tick, after GbLcdTick; runs the frame end at line 144, tick 2, and is non-zero
// when the vertical-blank interrupt is due then.
inline int32_t GbVBlankCheck(GbMachine& m);
// The LCD's share of the processor's tick: GbLcdTick and then GbVBlankCheck, as the IF bits
// they raise (the interrupt bits of cpu.h). The vertical-blank check can only succeed on
// tick 2, never a quiet tick, so a quiet tick leaves it out.
uint8_t GbLcdEventRequests(GbMachine& m);
inline uint8_t GbLcdTickRequests(GbMachine& m);

// How many of the coming ticks, up to `most`, change nothing but what the LCD registers read
// back: no status or vertical-blank request can come from them, no frame starts or ends, no
// line is drawn and no HBlank DMA runs. Such ticks can be run late, in one go, by GbLcdSkip,
// as long as that happens before the LCD registers are next read or written.
int32_t GbLcdQuietTicks(GbMachine& m, int32_t most);
// Ticks from the LCD's position to the next one that may change LY or STAT: a line start, the
// LYC comparison, or a mode switch.
int32_t GbLcdTicksToLyOrStatChange(GbMachine& m);
void GbLcdSkip(GbMachine& m, int32_t ticks);

uint8_t GbLcdRead(GbMachine& m, uint16_t address);
void GbLcdWrite(GbMachine& m, uint16_t address, uint8_t value);
void GbRenderUpTo(GbMachine& m);
void GbHdmaTransfer(GbMachine& m);
// A visible line's start: runs the transfer HDMA5 armed, whole, and disarms it.
void GbHdmaLineStart(GbMachine& m);

int32_t GbLcdInit(GbMachine& m);
void GbLcdReset(GbMachine& m);
void GbLcdFree(GbLcdState& lcd);
// The "GAMEBOY Video" chunk.
void GbLcdSerialize(GbLcdState& lcd, StateIo& io);
