// The drawing target handed to a console's renderer, the pad record handed to its pad, and the
// shared blit that turns a console's picture into surface pixels. Every renderer builds its own
// colours, then lets `FrameBlit` do placement, pixel depth, row order and double size, so those
// rules live in one place.
#pragma once

#include <cstdint>

struct SurfaceDesc {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;  // bytes from one memory row to the next
  int32_t bitsPerPixel;
  uint32_t paletteBase;  // first entry of the colour cube, 8 bits per pixel only
  uint32_t redMask;
  uint32_t greenMask;
  uint32_t blueMask;
  uint32_t flags;
};

constexpr uint32_t kSurfaceBottomUp = 0x1;    // picture's top line goes to the last row
constexpr uint32_t kSurfaceDoubleSize = 0x2;  // each source pixel becomes 2 x 2
// With double size: write only the first row of each pair.
constexpr uint32_t kSurfaceSkipOddRows = 0x4;

// One 32-bit word per pad; a set bit is a held button.
struct PadState {
  uint32_t buttons[4];
};

constexpr int kPadFirstButton = 0x1;

// True for the depths a renderer draws (8, 16, 24, 32 bits per pixel).
bool FrameDepthSupported(const SurfaceDesc& surface);

// 8 bits per pixel: the palette index of cube levels r, g, b (each 0..5).
uint32_t FrameCubeIndex(const SurfaceDesc& surface, uint32_t r, uint32_t g, uint32_t b);

// 16, 24, 32 bits per pixel: components of `bits` bits each, shifted so their top bit lands on
// the top bit of the matching mask and ORed; bits below a mask are kept as they fall.
uint32_t FrameMaskPixel(const SurfaceDesc& surface, uint32_t r, uint32_t g, uint32_t b, int bits);

// Where a picture lands on a surface of width x height: centred when the surface is larger,
// its middle part when it is smaller (each axis on its own, divisions truncating to zero).
struct FramePlacement {
  int32_t srcX, srcY;  // first picture column and line shown
  int32_t dstX, dstY;  // where they go on the surface (in source pixels when doubled)
  int32_t width, height;
};
FramePlacement FramePlace(int32_t pictureWidth, int32_t pictureHeight, int32_t surfaceWidth,
                          int32_t surfaceHeight);

// Supplies one line of the picture as final surface pixel values (from `FrameCubeIndex` or
// `FrameMaskPixel`): picture line y, columns x .. x + count - 1, into out[0 .. count - 1].
using FrameRowSource = void (*)(void* context, int32_t y, int32_t x, int32_t count, uint32_t* out);

// Writes a pictureWidth x pictureHeight picture onto the surface with placement, depth and all
// flags. Returns 0 (drawn); a depth the renderers do not draw writes nothing and also returns 0.
int FrameBlit(const SurfaceDesc& surface, int32_t pictureWidth, int32_t pictureHeight,
              FrameRowSource source, void* context);
