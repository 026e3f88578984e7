// The FAMICOM's video chip as the processor sees it: registers 0x2000-0x2007, sprite DMA, the
// PPU address space (pattern pages, name tables, palette), name-table mirroring, and the line
// timing that drives the console (262 lines a frame, the frame hook and the NMI at line 245).
#pragma once

#include <cstdint>

#include "driver/state.h"

constexpr uint16_t kFcPpuFirst = 0x2000;
constexpr uint16_t kFcPpuLast = 0x2007;

constexpr uint8_t kFcCtrlIncrement32 = 0x04;
constexpr uint8_t kFcCtrlSpriteTable = 0x08;
constexpr uint8_t kFcCtrlBackgroundTable = 0x10;
constexpr uint8_t kFcCtrlSprites8x16 = 0x20;
constexpr uint8_t kFcCtrlNmiEnable = 0x80;
constexpr uint8_t kFcMaskBackground = 0x08;
constexpr uint8_t kFcMaskSprites = 0x10;
constexpr uint8_t kFcStatusVblank = 0x80;
constexpr uint8_t kFcStatusSprite0Hit = 0x40;

constexpr int32_t kFcVisibleLines = 240;
constexpr int32_t kFcScreenWidth = 256;
constexpr int32_t kFcFrameHookLine = 245;
constexpr int32_t kFcIdleLine = 299;      // PpuCurLine outside the visible lines
constexpr int32_t kFcIdleNextLine = 300;  // PpuNextLine once the frame is drawn

constexpr int32_t kFcPpuRamSize = 0x2000;
constexpr int32_t kFcPaletteOffset = 0x1F00;

struct FcPpuState {
  // Timing.
  int32_t line = -1;  // -1..260
  int32_t PpuCurLine = kFcIdleLine;
  int32_t PpuNextLine = kFcIdleNextLine;
  int32_t PpuRendering = 0;
  int32_t PpuVblankHold = 0;
  int32_t PpuScrollYCounter = 0;

  // Registers.
  uint8_t PpuCtrl = 0, PpuMask = 0, PpuStatus = 0, OamAddr = 0, PpuScrollX = 0, PpuScrollY = 0;
  uint16_t PpuVramAddr = 0;
  int32_t PpuScrollLatch = -1;
  int32_t PpuAddrLatch = 0;
  int32_t PpuReadNoAdvance = 0;
  int32_t PpuNameTableSelect = 0;
  int32_t PpuAddrIncrement = 1;
  int32_t PpuSpritePatternTable = 0;
  int32_t PpuBgPatternTable = 0;
  int32_t PpuMirroring = 0;  // 1 vertical, 0 horizontal (with two screens)
  int32_t PpuScreens = 2;    // 1, 2 or 4

  // Memory.
  uint8_t ppuRam[kFcPpuRamSize] = {};  // PPU 0x2000-0x3FFF: name tables A-D, palette
  uint8_t* nameTables[8] = {};         // 1 KB pieces of ppuRam, set at init
  uint8_t oam[256] = {};
};

// The 32 palette entries, inside the video memory.
inline uint8_t* FcPalette(FcPpuState& ppu) { return ppu.ppuRam + kFcPaletteOffset; }

struct FcMachine;

int32_t FcLineStep(FcMachine& m);
uint8_t FcPpuRead(FcMachine& m, uint16_t address);
void FcPpuWrite(FcMachine& m, uint16_t address, uint8_t value);
void FcSpriteDma(FcPpuState& ppu, const uint8_t* source);
uint8_t FcPpuMemRead(FcMachine& m, uint16_t address);
void FcPpuMemWrite(FcMachine& m, uint16_t address, uint8_t value);
void FcSetMirroring(FcPpuState& ppu, int32_t value);
void FcSetScreens(FcPpuState& ppu, int32_t count);

int32_t FcPpuInit(FcMachine& m);
void FcPpuReset(FcPpuState& ppu);
void FcPpuFree(FcMachine& m);

// The "FAMICOM Video" chunk.
void FcPpuSerialize(FcPpuState& ppu, StateIo& io);

// Defined by the renderer: draws the lines passed since the last catch-up.
void FcPpuCatchUp(FcMachine& m);
