// DIB reading and thumbnail scaling.
#include "pixels.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kivo.h"

namespace {

// The DIB as the library writes it: a 40-byte header (width at 4, height at 8, bits per pixel
// at 14, little-endian; rows bottom line first, each padded to four bytes), then for 8 bits a
// palette of 256 entries of blue, green, red and a reserved byte.
constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kPaletteSize = 4 * 256;
// Far beyond any console's screen; a header claiming more is not one of ours.
constexpr int32_t kLargestSide = 4096;

int32_t Little32(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 |
                              static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace

int32_t ToolBytesPerPixel(const ToolPicture& picture) { return picture.IsRgb() ? 3 : 1; }

bool ToolPictureOfDib(const uint8_t* info, std::size_t infoSize, const uint8_t* bits,
                      std::size_t bitsSize, ToolPicture& picture) {
  if (info == nullptr || bits == nullptr || infoSize < kHeaderSize) return false;
  int32_t width = Little32(info + 4);
  int32_t height = Little32(info + 8);
  int32_t depth = info[14] | info[15] << 8;
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return false;
  if (depth != 8 && depth != 24) return false;
  if (depth == 8 && infoSize < kHeaderSize + kPaletteSize) return false;
  std::size_t bytes = static_cast<std::size_t>(depth / 8);
  std::size_t rowBytes = static_cast<std::size_t>(width) * bytes;
  std::size_t stride = (rowBytes + 3) & ~std::size_t{3};
  if (bitsSize < stride * static_cast<std::size_t>(height)) return false;

  ToolPicture read;
  read.width = width;
  read.height = height;
  read.dibInfo.assign(info, info + infoSize);
  read.dibBits.assign(bits, bits + bitsSize);
  std::vector<uint8_t>& out = depth == 8 ? read.pixels : read.rgb;
  out.resize(rowBytes * static_cast<std::size_t>(height));
  for (int32_t y = 0; y < height; ++y) {  // the DIB is bottom line first
    const uint8_t* in = bits + static_cast<std::size_t>(height - 1 - y) * stride;
    uint8_t* row = &out[static_cast<std::size_t>(y) * rowBytes];
    if (depth == 8) {
      std::memcpy(row, in, rowBytes);
      continue;
    }
    for (std::size_t x = 0; x < rowBytes; x += 3) {  // blue, green, red
      row[x] = in[x + 2];
      row[x + 1] = in[x + 1];
      row[x + 2] = in[x];
    }
  }
  if (depth == 8) {
    for (std::size_t i = 0; i < 256; ++i) {
      const uint8_t* entry = info + kHeaderSize + 4 * i;
      read.palette[i][0] = entry[2];
      read.palette[i][1] = entry[1];
      read.palette[i][2] = entry[0];
    }
  }
  picture = std::move(read);
  return true;
}

bool ToolTakeDib(void* infoHandle, void* bitsHandle, ToolPicture& picture) {
  bool read = ToolPictureOfDib(static_cast<const uint8_t*>(LocalLock(infoHandle)),
                               LocalSize(infoHandle),
                               static_cast<const uint8_t*>(LocalLock(bitsHandle)),
                               LocalSize(bitsHandle), picture);
  LocalUnlock(bitsHandle);
  LocalFree(bitsHandle);
  LocalUnlock(infoHandle);
  LocalFree(infoHandle);
  return read;
}

ToolPicture ToolScaleToFit(const ToolPicture& picture, int32_t size) {
  ToolPicture scaled;
  std::memcpy(scaled.palette, picture.palette, sizeof scaled.palette);
  if (picture.width <= 0 || picture.height <= 0 || size <= 0) return scaled;
  // Like other thumbnailers we never enlarge: a picture that fits is kept at its own size.
  int32_t longer = std::max({picture.width, picture.height, size});
  scaled.width = std::max<int32_t>(1, static_cast<int32_t>(int64_t{picture.width} * size / longer));
  scaled.height =
      std::max<int32_t>(1, static_cast<int32_t>(int64_t{picture.height} * size / longer));
  std::size_t bytes = static_cast<std::size_t>(ToolBytesPerPixel(picture));
  const std::vector<uint8_t>& in = picture.IsRgb() ? picture.rgb : picture.pixels;
  std::vector<uint8_t>& out = picture.IsRgb() ? scaled.rgb : scaled.pixels;
  out.resize(static_cast<std::size_t>(scaled.width) * scaled.height * bytes);
  for (int32_t y = 0; y < scaled.height; ++y) {
    int32_t sourceY = static_cast<int32_t>(int64_t{y} * picture.height / scaled.height);
    for (int32_t x = 0; x < scaled.width; ++x) {
      int32_t sourceX = static_cast<int32_t>(int64_t{x} * picture.width / scaled.width);
      std::memcpy(&out[(static_cast<std::size_t>(y) * scaled.width + x) * bytes],
                  &in[(static_cast<std::size_t>(sourceY) * picture.width + sourceX) * bytes],
                  bytes);
    }
  }
  return scaled;
}
