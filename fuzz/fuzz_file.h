// A per-process scratch file for fuzz inputs that must arrive as a named file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

inline std::string FuzzWriteFile(const char* name, const uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kivo-fuzz-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    if (size != 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return path;
}
