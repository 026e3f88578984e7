// The plug-in's settings file: KIVO.INI in the folder of the DLL itself, where a user who put the
// DLL into a viewer's plug-in folder finds it. Other systems have no such file: there the host
// program chooses the picture itself.
#include "platform/platform.h"

#if defined(_WIN32)

namespace {

// Any address inside this module finds the module's own handle.
void ThisModule() {}

}  // namespace

PlatformSetting PlatformReadSetting(const char* section, const char* key) {
  PlatformSetting setting;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&ThisModule), &module))
    return setting;
  std::wstring path(32768, L'\0');  // the longest path Windows knows
  DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return setting;
  path.resize(length);
  std::size_t folderEnd = path.find_last_of(L"\\/");
  path.resize(folderEnd == std::wstring::npos ? 0 : folderEnd + 1);
  path += L"KIVO.INI";
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return setting;
  setting.fileFound = true;

  // A line break cannot stand in a value, so it tells a missing key from an empty one.
  wchar_t value[256];
  GetPrivateProfileStringW(PlatformWideName(section).c_str(), PlatformWideName(key).c_str(), L"\n",
                           value, static_cast<DWORD>(sizeof value / sizeof value[0]), path.c_str());
  if (std::wstring(value) == L"\n") return setting;
  setting.keyFound = true;
  setting.value = PlatformNameFromWide(value);
  return setting;
}

#else

PlatformSetting PlatformReadSetting(const char*, const char*) { return {}; }

#endif
