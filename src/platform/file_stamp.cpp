// File stamps: on Windows from the file's attributes (size and last write time in 100 ns units;
// the file number would need the file opened), elsewhere from stat (nanosecond times and the
// inode number).
#include "platform/platform.h"

#if defined(_WIN32)

bool PlatformStampFile(const char* path, PlatformFileStamp* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  std::wstring name = PlatformWideName(path);
  if (name.empty() || !GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data))
    return false;
  stamp->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp->writeTime =
      static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime);
  stamp->fileNumber = 0;
  return true;
}

#else
#include <sys/stat.h>

bool PlatformStampFile(const char* path, PlatformFileStamp* stamp) {
  struct stat status;
  if (stat(path, &status) != 0) return false;
  stamp->size = static_cast<uint64_t>(status.st_size);
  stamp->writeTime = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                     static_cast<int64_t>(status.st_mtim.tv_nsec);
  stamp->fileNumber = static_cast<uint64_t>(status.st_ino);
  return true;
}

#endif
