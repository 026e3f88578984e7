// The eight functions the host image viewer calls, with the Windows calling convention.
// On Windows the module definition file exports them by name and ordinal; on Linux they have
// C linkage and default visibility in libkivo.so, which adds two calls of its own for file
// managers' thumbnailers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

#if defined(_WIN32)
#define KIVO_EXPORT
#else
#define KIVO_EXPORT __attribute__((visibility("default")))
#endif

// KIVO.SPH, the 64-bit Windows build, widens every argument that carries a file offset or a
// value of the host's own to pointer width, as 64-bit viewers call every "00IN" plug-in.
// KIVO.SPI and libkivo.so keep 32 bits, which their callers were built for.
#if defined(_WIN64)
using ExportLong = LONG_PTR;
using ExportUlong = DWORD_PTR;
#else
using ExportLong = int32_t;
using ExportUlong = uint32_t;
#endif

#pragma pack(push, 1)
// The record GetPictureInfo fills: little-endian and packed, 26 bytes; in KIVO.SPH the handle
// at its end is 64 bits wide and starts on an 8-byte boundary, 32 bytes in all.
struct PictureInfo {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  uint16_t horizontalDensity;
  uint16_t verticalDensity;
  int16_t colourDepth;
#if defined(_WIN64)
  uint16_t handleAlignment;
  HLOCAL infoText;  // handle of an information text; always null
#else
  uint32_t infoText;  // handle of an information text; always 0
#endif
};
#pragma pack(pop)
#if defined(_WIN64)
static_assert(sizeof(PictureInfo) == 32, "the host reads a packed 32-byte record");
#else
static_assert(sizeof(PictureInfo) == 26, "the host reads a packed 26-byte record");
#endif

using ProgressCallback = int32_t(WINAPI*)(int32_t position, int32_t total, ExportLong userData);

extern "C" {
KIVO_EXPORT int32_t WINAPI GetPluginInfo(int32_t infoNumber, char* buffer, int32_t bufferLength);
KIVO_EXPORT int32_t WINAPI IsSupported(const char* fileName, ExportUlong fileHeadOrHandle);
KIVO_EXPORT int32_t WINAPI GetPictureInfo(const char* source, ExportLong offset, uint32_t flags,
                                          PictureInfo* info);
KIVO_EXPORT int32_t WINAPI GetPicture(const char* source, ExportLong offset, uint32_t flags,
                                      HLOCAL* infoHandle, HLOCAL* bitsHandle,
                                      ProgressCallback progress, ExportLong userData);
KIVO_EXPORT int32_t WINAPI GetPreview(const char* source, ExportLong offset, uint32_t flags,
                                      HLOCAL* infoHandle, HLOCAL* bitsHandle,
                                      ProgressCallback progress, ExportLong userData);
KIVO_EXPORT int32_t WINAPI GetArchiveInfo(const char* source, ExportLong offset, uint32_t flags,
                                          HLOCAL* info);
KIVO_EXPORT int32_t WINAPI GetFileInfo(const char* source, ExportLong offset, const char* fileName,
                                       uint32_t flags, void* info);
KIVO_EXPORT int32_t WINAPI GetFile(const char* source, ExportLong offset, char* destination,
                                   uint32_t flags, ProgressCallback progress, ExportLong userData);

#if defined(_WIN64)
// KIVO.SPH's twins for wide-character names, as 64-bit viewers look for them; GetPluginInfoW
// stores wide text and counts its buffer in characters.
KIVO_EXPORT int32_t WINAPI GetPluginInfoW(int32_t infoNumber, wchar_t* buffer,
                                          int32_t bufferLength);
KIVO_EXPORT int32_t WINAPI IsSupportedW(const wchar_t* fileName, ExportUlong fileHeadOrHandle);
KIVO_EXPORT int32_t WINAPI GetPictureInfoW(const wchar_t* source, ExportLong offset, uint32_t flags,
                                           PictureInfo* info);
KIVO_EXPORT int32_t WINAPI GetPictureW(const wchar_t* source, ExportLong offset, uint32_t flags,
                                       HLOCAL* infoHandle, HLOCAL* bitsHandle,
                                       ProgressCallback progress, ExportLong userData);
KIVO_EXPORT int32_t WINAPI GetPreviewW(const wchar_t* source, ExportLong offset, uint32_t flags,
                                       HLOCAL* infoHandle, HLOCAL* bitsHandle,
                                       ProgressCallback progress, ExportLong userData);
#endif

#if !defined(_WIN32)
// libkivo.so's own calls for thumbnailers (include/kivo.h tells what they do). Image viewers
// know nothing of them, so the Windows builds leave them out.
KIVO_EXPORT int32_t KivoIsCartridge(const char* fileName, const unsigned char* head,
                                    std::size_t headSize);
KIVO_EXPORT int32_t KivoGetFullPicture(const char* source, HLOCAL* infoHandle,
                                       HLOCAL* bitsHandle);
#endif
}
