// The tools' cartridge test over the library's.
#include "cartridges.h"

#include <strings.h>

#include <cstring>

#include "kivo.h"

// Asks the library's one rule by name or by head, passing null for the other, and adds a suffix
// test.
bool ToolIsCartridgeName(const std::string& name) {
  return KivoIsCartridge(name.c_str(), nullptr, 0) != 0;
}

bool ToolIsCartridgeHead(const unsigned char* head, std::size_t size) {
  return KivoIsCartridge(nullptr, head, size) != 0;
}

bool ToolNameEndsWith(const std::string& name, const char* ending) {
  std::size_t length = std::strlen(ending);
  // The length check keeps the pointer from starting before the name.
  return name.size() >= length && strcasecmp(name.c_str() + name.size() - length, ending) == 0;
}
