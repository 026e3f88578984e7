// The only door to the Windows API. On Windows it is <windows.h>; elsewhere it is a small
// stand-in with the same names, so the plug-in code reads the same on both systems. It covers
// just what the exports need: movable local-memory blocks, the calling-convention words, file
// names and stamps (files.h), and a mutex (mutex.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

#if defined(_WIN32)
#include <windows.h>
#else

#define WINAPI
#define APIENTRY

using BOOL = int;
using UINT = unsigned int;
using SIZE_T = std::size_t;
using HINSTANCE = void*;
using HLOCAL = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;

// C linkage and default visibility: a Linux host that frees our blocks calls these by name.
extern "C" {
__attribute__((visibility("default"))) HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
__attribute__((visibility("default"))) void* LocalLock(HLOCAL block);
__attribute__((visibility("default"))) BOOL LocalUnlock(HLOCAL block);
__attribute__((visibility("default"))) SIZE_T LocalSize(HLOCAL block);
__attribute__((visibility("default"))) HLOCAL LocalFree(HLOCAL block);
}

// Test seam: when set, LocalAlloc fails (returns null) for the next `count` calls.
void PlatformFailNextAllocations(int count);
#endif

// A value of the plug-in's own settings file (KIVO.INI beside the Windows DLL), read anew on
// every call so that a change counts from the next picture on. Elsewhere there is no such file.
struct PlatformSetting {
  bool fileFound = false;
  bool keyFound = false;
  std::string value;  // UTF-8
};
PlatformSetting PlatformReadSetting(const char* section, const char* key);

