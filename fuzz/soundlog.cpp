// Fuzz target: the bytes as the body of a sound log (everything after its 16-character tag).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/emu.h"
#include "driver/log.h"
#include "driver/soundlog.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  LogSetSink(nullptr);
  std::vector<uint8_t> bytes(kSoundLogTag, kSoundLogTag + kSoundLogTagLength);
  bytes.insert(bytes.end(), data, data + size);
  std::string path = FuzzWriteFile("fuzz.snd", bytes.data(), bytes.size());
  FuzzPicture(path, -1, 4);
  return 0;
}
