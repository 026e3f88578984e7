// The eight functions the host image viewer calls, with the Windows calling convention.
// On Windows the module definition file exports them by name and ordinal; on Linux they have
// C linkage and default visibility in libkivo.so.
#pragma once

#include <cstdint>

#include "platform/platform.h"

#if defined(_WIN32)
#define KIVO_EXPORT
#else
#define KIVO_EXPORT __attribute__((visibility("default")))
#endif

#pragma pack(push, 1)
// The record GetPictureInfo fills: 26 bytes, little-endian, no padding.
struct PictureInfo {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  uint16_t horizontalDensity;
  uint16_t verticalDensity;
  int16_t colourDepth;
  uint32_t infoText;  // handle of an information text; always 0
};
#pragma pack(pop)
static_assert(sizeof(PictureInfo) == 26, "the host reads a packed 26-byte record");

using ProgressCallback = int32_t(WINAPI*)(int32_t position, int32_t total, int32_t userData);

extern "C" {
KIVO_EXPORT int32_t WINAPI GetPluginInfo(int32_t infoNumber, char* buffer, int32_t bufferLength);
KIVO_EXPORT int32_t WINAPI IsSupported(const char* fileName, uint32_t fileHeadOrHandle);
KIVO_EXPORT int32_t WINAPI GetPictureInfo(const char* source, int32_t offset, uint32_t flags,
                                          PictureInfo* info);
KIVO_EXPORT int32_t WINAPI GetPicture(const char* source, int32_t offset, uint32_t flags,
                                      HLOCAL* infoHandle, HLOCAL* bitsHandle,
                                      ProgressCallback progress, int32_t userData);
KIVO_EXPORT int32_t WINAPI GetPreview(const char* source, int32_t offset, uint32_t flags,
                                      HLOCAL* infoHandle, HLOCAL* bitsHandle,
                                      ProgressCallback progress, int32_t userData);
KIVO_EXPORT int32_t WINAPI GetArchiveInfo(const char* source, int32_t offset, uint32_t flags,
                                          HLOCAL* info);
KIVO_EXPORT int32_t WINAPI GetFileInfo(const char* source, int32_t offset, const char* fileName,
                                       uint32_t flags, void* info);
KIVO_EXPORT int32_t WINAPI GetFile(const char* source, int32_t offset, char* destination,
                                   uint32_t flags, ProgressCallback progress, int32_t userData);
}
