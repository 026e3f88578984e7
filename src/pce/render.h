// The PC-Engine renderer: background and sprite lines into two line buffers of palette
// indices while the frame runs, per-line sprite lists built before a drawn frame, and the blit
// that turns the buffers into the caller's surface.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "driver/surface.h"

struct PceMachine;

constexpr int kPceLineCount = 400;
constexpr int kPceSpriteLineCount = 403;
// 1024 columns for the widest picture plus a margin for the fine scroll's extra tile and for
// sprites at the far right (columns up to 1054).
constexpr int kPceLineStride = 1088;
constexpr int kPceTileCount = 4096;
constexpr int kPceSpritesPerLine = 64;

struct PceSpriteEntry {
  uint16_t patternRow = 0;  // word address of the row's plane-0 word
  uint16_t x = 0;
  uint8_t flip = 0;      // 1: mirrored
  uint8_t palette = 0;   // palette x 16
  uint8_t priority = 0;  // 0x80: in front of the background
};

// The four blocks are allocated by PceRenderAllocate and freed by PceRenderRelease.
struct PceRenderState {
  uint8_t* BgLineBuffer = nullptr;      // (palette x 16) + colour, line n = the controller's line n
  uint8_t* SpriteLineBuffer = nullptr;  // same, 0 = no sprite
  uint8_t* TileCache = nullptr;         // 64 4-bit pixels per background tile
  uint8_t* TileValid = nullptr;         // non-zero while a tile's cache entry matches video RAM
  int32_t SpriteLineCount[kPceLineCount] = {};
  PceSpriteEntry SpriteLineList[kPceLineCount][kPceSpritesPerLine] = {};
  int32_t RenderSkipCounter = 0;
};

int32_t PceRenderAllocate(PceMachine& m);
void PceRenderRelease(PceMachine& m);
// True when the frame that runs now will be drawn.
bool PceRenderThisFrame(PceMachine& m);
void PceRenderMarkTileStale(PceMachine& m, uint16_t vramAddress);
void PceRenderMarkAllTilesStale(PceMachine& m);

void PceRenderBackground(PceMachine& m, int first, int last);
void PceRenderSprites(PceMachine& m, int first, int last);
void PceBuildSpriteLists(PceMachine& m);
int32_t PceRender(PceMachine& m, SurfaceDesc* surface);

// The sprite line lists within the "PC-Engine Video" chunk.
void PceRenderSerialize(PceMachine& m, StateIo& io);
