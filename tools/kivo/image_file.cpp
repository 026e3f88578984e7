// PNG and BMP output.
#include "image_file.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/emu.h"

namespace {

// The reason comes from errno, so call this before anything else can change it. As an argument to
// Discard it is evaluated before the file is examined and removed.
std::string OpenError(const std::string& path) {
  return "cannot write " + path + " (" + std::strerror(errno) + ")";
}

// A picture that could not be written whole is removed: a file manager or script would take a
// half-written file for the picture. Only a plain file: the output may be a device.
std::string Discard(const std::string& path, const std::string& error) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) std::remove(path.c_str());
  return error;
}

// Writes the low byte first whatever the machine's own order: 0x0136 becomes 36 01.
void Put16(std::FILE* file, uint32_t value) {
  std::fputc(static_cast<int>(value & 0xFF), file);
  std::fputc(static_cast<int>((value >> 8) & 0xFF), file);
}

void Put32(std::FILE* file, uint32_t value) {
  Put16(file, value & 0xFFFF);
  Put16(file, value >> 16);
}

// Fixed by the BMP format; without a palette the pixels start at byte 54, the sum of the two.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// The offset counts from the start of the file to the first pixel byte, so it must include both
// headers and any palette. Write errors are not checked here: they stay set on the stream until
// the caller asks.
void PutFileHeader(std::FILE* file, uint32_t offset, uint32_t bitsSize) {
  std::fputc('B', file);
  std::fputc('M', file);
  Put32(file, offset + bitsSize);
  Put32(file, 0);
  Put32(file, offset);
}

// A 24-bit BMP: no palette, rows bottom line first, blue-green-red, padded to four bytes.
std::string WriteRgbBmp(const ToolPicture& picture, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return OpenError(path);
  uint32_t width = static_cast<uint32_t>(picture.width);
  uint32_t height = static_cast<uint32_t>(picture.height);
  // Rounds a row up to a multiple of four: 5 pixels are 15 bytes, plus 3 is 18, and clearing the
  // low two bits gives 16.
  uint32_t stride = (width * 3 + 3) & ~3u;
  PutFileHeader(file, kFileHeaderSize + kInfoHeaderSize, stride * height);
  for (uint32_t value : {kInfoHeaderSize, width, height}) Put32(file, value);
  Put16(file, 1);   // planes
  Put16(file, 24);  // bits per pixel
  // Six values of four bytes complete the header: 16 bytes are already written, and 24 more make
  // 40.
  for (uint32_t value : {0u, stride * height, 2835u, 2835u, 0u, 0u}) Put32(file, value);
  // One buffer serves all rows. The loop touches only the pixel bytes, so the padding stays zero.
  std::vector<uint8_t> row(stride, 0);
  // Counts from height - 1 down to 0. The test comes before the decrement because an unsigned y is
  // never below zero.
  for (uint32_t y = height; y-- > 0;) {
    const uint8_t* in = &picture.rgb[static_cast<std::size_t>(y) * width * 3];
    for (uint32_t x = 0; x < width; ++x) {
      row[3 * x] = in[3 * x + 2];
      row[3 * x + 1] = in[3 * x + 1];
      row[3 * x + 2] = in[3 * x];
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  bool ok = !std::ferror(file);
  // Closing flushes the last buffered bytes, so a full disk may show only here. The call stands
  // first in the expression so that the file is closed even after an earlier error.
  ok = std::fclose(file) == 0 && ok;
  return ok ? "" : Discard(path, OpenError(path));
}

}  // namespace

// libpng reports an error by jumping back to the setjmp below, so the calls after it need no
// checks of their own and share one cleanup path.
std::string ToolWritePng(const ToolPicture& picture, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return OpenError(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // The null test must come first: without a write structure there is no jump buffer to set.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return Discard(path, "cannot write " + path + " (PNG encoder failed)");
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8,
               picture.IsRgb() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] = {picture.palette[i][0], picture.palette[i][1], picture.palette[i][2]};
  }
  // An indexed PNG needs its palette ahead of the pixel data, so it is set before the header is
  // written.
  if (!picture.IsRgb()) png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  const uint8_t* rows = picture.IsRgb() ? picture.rgb.data() : picture.pixels.data();
  // Rows lie top first without padding: at 256 pixels wide, a row takes 256 bytes indexed and 768
  // in RGB.
  std::size_t stride = static_cast<std::size_t>(picture.width) * ToolBytesPerPixel(picture);
  for (int32_t y = 0; y < picture.height; ++y) {
    png_write_row(png, rows + static_cast<std::size_t>(y) * stride);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  bool closed = std::fclose(file) == 0;
  return closed ? "" : Discard(path, OpenError(path));
}

std::string ToolWriteBmp(const ToolPicture& picture, const std::string& path) {
  if (picture.IsRgb()) return WriteRgbBmp(picture, path);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return OpenError(path);
  // The info block goes out unchanged between file header and pixels, so its size moves the
  // pixels: 1064 bytes of header and colours put them at 1078.
  uint32_t offset = kFileHeaderSize + static_cast<uint32_t>(picture.dibInfo.size());
  PutFileHeader(file, offset, static_cast<uint32_t>(picture.dibBits.size()));
  std::fwrite(picture.dibInfo.data(), 1, picture.dibInfo.size(), file);
  std::fwrite(picture.dibBits.data(), 1, picture.dibBits.size(), file);
  bool ok = !std::ferror(file);
  ok = std::fclose(file) == 0 && ok;
  return ok ? "" : Discard(path, OpenError(path));
}

std::string ToolWritePicture(const ToolPicture& picture, const std::string& path) {
  return EmuNameEndsWith(path.c_str(), ".bmp") ? ToolWriteBmp(picture, path)
                                               : ToolWritePng(picture, path);
}

// The 26 bytes read reach just past the BMP height at 22; the PNG height at 20 ends at 24. When
// this returns false, width and height are left as they were.
bool ToolReadPictureSize(const std::string& path, int& width, int& height) {
  unsigned char head[26] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  auto big32 = [&](int at) {
    return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
  };
  auto little32 = [&](int at) {
    return head[at] | head[at + 1] << 8 | head[at + 2] << 16 | head[at + 3] << 24;
  };
  // The PNG width follows 8 bytes of signature, 4 of chunk length and 4 of chunk name, hence 16.
  // PNG stores numbers high byte first, BMP low byte first.
  if (got >= 24 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) {
    width = big32(16);
    height = big32(20);
    return true;
  }
  if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
    width = little32(18);
    // A BMP stored top line first has a negative height; only its magnitude is the size.
    height = std::abs(little32(22));
    return true;
  }
  return false;
}
