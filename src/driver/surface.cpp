// Colour packing, placement and the shared blit.
#include "driver/surface.h"

#include <algorithm>
#include <vector>

namespace {

int HighestBit(uint32_t mask) {
  int bit = -1;
  while (mask != 0) {
    mask >>= 1;
    ++bit;
  }
  return bit;
}

uint32_t PlaceComponent(uint32_t value, int bits, uint32_t mask) {
  int shift = HighestBit(mask) - (bits - 1);
  if (mask == 0) return 0;
  return shift >= 0 ? value << shift : value >> -shift;
}

// One row of pixels, each stored `kScale` times, low byte first. Depth and scale are constants
// of each copy of the loop: the pictures are large enough for a test per pixel to show.
template <int kBytes, int kScale>
void StoreRow(uint8_t* out, const uint32_t* line, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    for (int s = 0; s < kScale; ++s) {
      for (int b = 0; b < kBytes; ++b) out[b] = static_cast<uint8_t>(line[i] >> (8 * b));
      out += kBytes;
    }
  }
}

using RowStore = void (*)(uint8_t* out, const uint32_t* line, int32_t count);
// By bytes per pixel less one, then by scale less one.
constexpr RowStore kRowStores[4][2] = {{StoreRow<1, 1>, StoreRow<1, 2>},
                                       {StoreRow<2, 1>, StoreRow<2, 2>},
                                       {StoreRow<3, 1>, StoreRow<3, 2>},
                                       {StoreRow<4, 1>, StoreRow<4, 2>}};

// Placement on one axis: first source pixel, first destination pixel, count.
void PlaceAxis(int32_t picture, int32_t surface, int32_t& src, int32_t& dst, int32_t& count) {
  count = std::max<int32_t>(0, std::min(picture, surface));
  src = (picture - count) / 2;
  dst = surface > picture ? (surface - picture) / 2 : 0;
}

}  // namespace

bool FrameDepthSupported(const SurfaceDesc& surface) {
  int bpp = surface.bitsPerPixel;
  return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

uint32_t FrameCubeIndex(const SurfaceDesc& surface, uint32_t r, uint32_t g, uint32_t b) {
  return surface.paletteBase + r + 6 * g + 36 * b;
}

uint32_t FrameMaskPixel(const SurfaceDesc& surface, uint32_t r, uint32_t g, uint32_t b, int bits) {
  return PlaceComponent(r, bits, surface.redMask) | PlaceComponent(g, bits, surface.greenMask) |
         PlaceComponent(b, bits, surface.blueMask);
}

FramePlacement FramePlace(int32_t pictureWidth, int32_t pictureHeight, int32_t surfaceWidth,
                          int32_t surfaceHeight) {
  FramePlacement place{};
  PlaceAxis(pictureWidth, surfaceWidth, place.srcX, place.dstX, place.width);
  PlaceAxis(pictureHeight, surfaceHeight, place.srcY, place.dstY, place.height);
  return place;
}

int FrameBlit(const SurfaceDesc& surface, int32_t pictureWidth, int32_t pictureHeight,
              FrameRowSource source, void* context) {
  if (!FrameDepthSupported(surface) || surface.pixels == nullptr) return 0;
  bool doubled = (surface.flags & kSurfaceDoubleSize) != 0;
  bool bothRows = doubled && (surface.flags & kSurfaceSkipOddRows) == 0;
  int scale = doubled ? 2 : 1;
  FramePlacement place =
      FramePlace(pictureWidth, pictureHeight, surface.width / scale, surface.height / scale);
  if (place.width <= 0 || place.height <= 0) return 0;

  int bytesPerPixel = surface.bitsPerPixel / 8;
  RowStore store = kRowStores[bytesPerPixel - 1][scale - 1];
  std::vector<uint32_t> line(static_cast<std::size_t>(place.width));
  for (int32_t row = 0; row < place.height; ++row) {
    source(context, place.srcY + row, place.srcX, place.width, line.data());
    int32_t shown = (surface.flags & kSurfaceBottomUp) != 0 ? place.height - 1 - row : row;
    int32_t firstRow = (place.dstY + shown) * scale;
    for (int copy = 0; copy < (bothRows ? 2 : 1); ++copy) {
      uint8_t* out = surface.pixels + static_cast<std::ptrdiff_t>(firstRow + copy) * surface.pitch +
                     static_cast<std::ptrdiff_t>(place.dstX) * scale * bytesPerPixel;
      store(out, line.data(), place.width);
    }
  }
  return 0;
}
