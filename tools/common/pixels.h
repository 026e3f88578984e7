// A picture as the tools hold it: palette indices with the plug-in palette, or 24-bit colour,
// top line first; read from the two blocks the library hands over, and scaled for thumbnails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ToolPicture {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t palette[256][3] = {};           // red, green, blue
  std::vector<uint8_t> pixels;            // width x height indices, top line first
  std::vector<uint8_t> dibInfo, dibBits;  // the two blocks exactly as the host gets them
  std::vector<uint8_t> rgb;  // a 24-bit picture instead: red, green, blue, top line first

  bool IsRgb() const { return !rgb.empty(); }
};

// 3 for a 24-bit picture, 1 for an indexed one.
int32_t ToolBytesPerPixel(const ToolPicture& picture);

// Reads the DIB of GetPicture or KivoGetFullPicture: an 8-bit picture with its palette, or a
// 24-bit one. False, with `picture` untouched, when the blocks do not hold a whole picture.
bool ToolPictureOfDib(const uint8_t* info, std::size_t infoSize, const uint8_t* bits,
                      std::size_t bitsSize, ToolPicture& picture);
// The same from the two handles as the library hands them over (HLOCAL), which it frees,
// read or not.
bool ToolTakeDib(void* infoHandle, void* bitsHandle, ToolPicture& picture);

// The picture scaled by nearest neighbour to fit within size x size, keeping its aspect ratio.
ToolPicture ToolScaleToFit(const ToolPicture& picture, int32_t size);
