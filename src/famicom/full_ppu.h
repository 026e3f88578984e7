// The full picture's video chip: the PPU stepped dot by dot in lockstep with the processor (three
// dots a processor cycle, 341 dots a line, 262 lines, one dot less on odd frames while it
// renders), with the real scroll registers (t, v, fine X and the write toggle), the read buffer
// of 0x2007, the register mirrors through 0x3FFF, and the vertical blank with its read race.
// The machine catches the PPU up to the processor's cycle whenever the processor touches it and
// at every slice end, so a register write lands on the dot it happens at.
//
// Memories are the plug-in model's: name tables, palette and OAM in `FcPpuState`, pattern pages in
// the memory map; only the palette's mirrors differ (0x3F10/14/18/1C are 0x3F00/04/08/0C here).
// The pixels are drawn by full_render.cpp.
#pragma once

#include <cstdint>

#include "driver/emu.h"
#include "famicom/video.h"

constexpr int32_t kFcFullDotsPerLine = 341;
constexpr int32_t kFcFullLines = 262;
constexpr int32_t kFcFullPreRenderLine = 261;
constexpr int32_t kFcFullVblankLine = 241;
constexpr int32_t kFcFullDotsPerCycle = 3;
constexpr int32_t kFcFullScreenPixels = kFcScreenWidth * kFcVisibleLines;
// The dot that draws a line's last pixel and ends its tile fetches (v steps Y there).
constexpr int32_t kFcFullLastPixelDot = 256;

constexpr uint8_t kFcMaskGreyscale = 0x01;
constexpr uint8_t kFcMaskBackgroundLeft = 0x02;
constexpr uint8_t kFcMaskSpritesLeft = 0x04;
constexpr uint8_t kFcStatusOverflow = 0x20;

// A sprite of the line being drawn: its pattern row, already mirrored when the sprite is.
struct FcFullSprite {
  uint8_t x = 0;
  uint8_t attributes = 0;
  uint8_t low = 0, high = 0;
  bool zero = false;  // sprite 0 of OAM
};

struct FcFullPpuState {
  // The next dot to run: dot 0..340 of line 0..261 (261 is the pre-render line).
  int32_t line = 0;
  int32_t dot = 0;
  int64_t dotClock = 0;  // dots run since power-on; three per processor cycle
  bool oddFrame = false;

  // Registers.
  uint8_t ctrl = 0, mask = 0, status = 0, oamAddr = 0;
  uint8_t readBuffer = 0;  // what the next 0x2007 read below the palette returns
  uint8_t latch = 0;       // the last value on the register bus (unused bits read it back)
  uint16_t v = 0, t = 0;   // the VRAM address and its temporary (yyy NN YYYYY XXXXX)
  uint8_t fineX = 0;
  bool w = false;           // the write toggle shared by 0x2005 and 0x2006
  bool vblankSuppressed = false;  // a status read just before the flag rose: no flag, no NMI

  // Background pipeline: the tile being fetched and the 16-bit shifters.
  uint8_t nameByte = 0, attributeBits = 0, patternLow = 0, patternHigh = 0;
  uint16_t shiftLow = 0, shiftHigh = 0, shiftAttributeLow = 0, shiftAttributeHigh = 0;

  // Sprites: those of the line being drawn, and those evaluated for the next one.
  FcFullSprite sprites[8];
  int32_t spriteCount = 0;
  FcFullSprite nextSprites[8];
  int32_t nextSpriteCount = 0;
  uint16_t spriteFetches[8] = {};  // the pattern addresses the eight slots fetch from

  // The address line A12 as a board's counter sees it; watched only for a board that counts.
  bool watchA12 = false;
  bool a12 = false;
  int64_t a12LowSince = 0;

  // Output: one entry a pixel (palette value | emphasis bits << 6), allocated by the load.
  uint16_t* screen = nullptr;
  bool frameEnded = false;  // the vertical blank began since the last slice end
  bool drawn = false;       // the screen holds a whole frame
  // Pixels are worked out only where something shows them: in the frame the renderer will show
  // (`drawing`), and on lines where sprite 0 may still hit.
  bool drawing = false;
  bool pixelsNeeded = false;
};

struct FcMachine;

// Allocates the screen and sets the power-up palette; -1 when out of memory.
int32_t FcFullPpuInit(FcMachine& m);
void FcFullPpuFree(FcMachine& m);
// Runs the PPU until its dot clock reaches `dot`.
void FcFullPpuRunTo(FcMachine& m, int64_t dot);
// Registers 0x2000-0x3FFF (mirrored every 8 bytes).
uint8_t FcFullPpuRead(FcMachine& m, uint16_t address);
void FcFullPpuWrite(FcMachine& m, uint16_t address, uint8_t value);
// The PPU address space: pattern pages, name tables (mirrored at 0x3000), palette.
uint8_t FcFullPpuMemRead(FcMachine& m, uint16_t address);
void FcFullPpuMemWrite(FcMachine& m, uint16_t address, uint8_t value);
// Whether the background or the sprites are shown (the PPU then fetches and steps v).
inline bool FcFullRendering(const FcFullPpuState& ppu) {
  return (ppu.mask & (kFcMaskBackground | kFcMaskSprites)) != 0;
}
// The PPU's address bus as the board sees it: rising edges of A12 after a low stretch clock the
// board's line counter.
void FcFullWatchA12(FcMachine& m, uint16_t address);
// The whole screen of the last frame, in colour.
bool FcFullPicture(FcMachine& m, EmuFullFrame* frame);
