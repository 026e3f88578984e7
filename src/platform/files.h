// Files by name, for the exports and the consoles alike. Kept apart from platform.h so that the
// consoles, which open cartridges and battery files, do not see the Windows API.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// File names inside kivo are UTF-8 on Windows, whatever encoding the host handed them in, so that
// names outside the ANSI code page open too; elsewhere they are the system's bytes as they are.
// A name that cannot be converted comes back empty, and an empty name opens nothing.
std::string PlatformNameFromHost(const char* name);  // Windows: in the ANSI code page
#if defined(_WIN32)
std::string PlatformNameFromWide(const wchar_t* name);
std::wstring PlatformWideName(const char* name);  // back to UTF-16 for the system's calls
#endif
std::FILE* PlatformOpenFile(const char* name, const char* mode);

// What tells one version of a file from another: its size, the time of its last write and,
// where the system keeps one, the file's number on its volume, so that a file replaced under the
// same name reads as another.
struct PlatformFileStamp {
  uint64_t size = 0;
  int64_t writeTime = 0;  // in the system's finest unit
  uint64_t fileNumber = 0;
  bool operator==(const PlatformFileStamp&) const = default;
};

// False when the file cannot be looked at.
bool PlatformStampFile(const char* path, PlatformFileStamp* stamp);
