// Fuzz target: the bytes as a cartridge image of one console (the file name decides which),
// run through GetPicture with a short frame limit so one input takes milliseconds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/emu.h"
#include "driver/log.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  LogSetSink(nullptr);
  std::string path = FuzzWriteFile(KIVO_FUZZ_FILE_NAME, data, size);
  FuzzPicture(path, 2, 4);  // draw the third frame, so the renderer runs too
  return 0;
}
