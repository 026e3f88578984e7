// The full picture's pixel pipeline, one dot at a time: the background's tile fetches into
// 16-bit shifters read at fine X, the coarse X/Y steps and the reloads of v from t, sprite
// evaluation (eight a line, with the hardware's overflow scan), sprite-0 hit, priority, the
// left-column clipping, and the palette looked up as each pixel is drawn (greyscale and emphasis
// included; with rendering off, the backdrop comes from the palette entry v points at).
#pragma once

#include <cstdint>

struct FcMachine;

// One dot of a line that fetches (0-239 and the pre-render line) while rendering is on.
void FcFullFetchDot(FcMachine& m, int32_t line, int32_t dot);
// `count` dots of one tile's eight from the PPU's position (dots 1-256 and 321-336 of a line
// that fetches, see InTileGroup in full_ppu.cpp), drawing their pixels when `draw` is set; steps
// the position past them.
void FcFullFetchGroup(FcMachine& m, int32_t line, bool draw, int32_t count);
// Dots from the PPU's position (1-256) up to `end` (at most 257) of a line that fetches but
// whose pixels nobody sees: only what outlives the line happens (v's steps, and the fetches as
// A12 sees them). The shifters and latches are left alone: the next line's first tiles are
// fetched again at dots 321-336, which push out whatever they held.
void FcFullSkipTiles(FcMachine& m, int32_t end);
// Dots from the PPU's position (258-320) up to `end` (at most 321) of a line that fetches, in one
// go: the sprite slots' fetches as A12 sees them and, on the pre-render line, the vertical scroll
// copied from t. Steps the position to `end`.
void FcFullSpriteFetchStretch(FcMachine& m, int32_t line, int32_t end);
// Draws pixel x (0..255) of a visible line into the screen.
void FcFullDrawPixel(FcMachine& m, int32_t line, int32_t x);
