// Writing a picture to disk: 8-bit indexed PNG with the plug-in palette, or the DIB itself
// behind a BMP file header; a 24-bit picture as an RGB PNG or a 24-bit BMP. (Reading the DIB
// and scaling for thumbnails: pixels.h.)
#pragma once

#include <string>

#include "picture.h"

// Both return an empty string on success, else what went wrong.
std::string ToolWritePng(const ToolPicture& picture, const std::string& path);
std::string ToolWriteBmp(const ToolPicture& picture, const std::string& path);
// Writes PNG or BMP by the file name's ending (PNG unless it ends in ".bmp").
std::string ToolWritePicture(const ToolPicture& picture, const std::string& path);

// The size of a PNG or BMP picture file, from its header; false when it is neither.
bool ToolReadPictureSize(const std::string& path, int& width, int& height);
