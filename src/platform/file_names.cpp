// File names: converted from what a host hands the exports to kivo's own encoding, and opened.
#include "platform/platform.h"

#if defined(_WIN32)

namespace {

std::wstring WideFrom(UINT codePage, const char* name) {
  int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name, -1, wide.data(), length) != length)
    return {};
  wide.resize(static_cast<std::size_t>(length - 1));  // without the terminator
  return wide;
}

}  // namespace

std::string PlatformNameFromWide(const wchar_t* name) {
  int length =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, utf8.data(), length, nullptr,
                          nullptr) != length)
    return {};
  utf8.resize(static_cast<std::size_t>(length - 1));
  return utf8;
}

std::string PlatformNameFromHost(const char* name) {
  std::wstring wide = WideFrom(CP_ACP, name);
  return wide.empty() ? std::string() : PlatformNameFromWide(wide.c_str());
}

std::wstring PlatformWideName(const char* name) { return WideFrom(CP_UTF8, name); }

std::FILE* PlatformOpenFile(const char* name, const char* mode) {
  std::wstring wideName = PlatformWideName(name);
  std::wstring wideMode = WideFrom(CP_UTF8, mode);
  if (wideName.empty() || wideMode.empty()) return nullptr;
  return _wfopen(wideName.c_str(), wideMode.c_str());
}

#else

std::string PlatformNameFromHost(const char* name) { return name; }

std::FILE* PlatformOpenFile(const char* name, const char* mode) {
  return std::fopen(name, mode);
}

#endif
