// Fuzz target: the bytes as a cartridge image of one console (the file name decides which), run
// with a short frame limit so one input takes milliseconds, in both picture models: the desktop
// thumbnailers run the full picture on every file a user downloads.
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
  // Draw the third frame, so the renderers run too.
  for (EmuPictureModel picture : {EmuPictureModel::kPlugin, EmuPictureModel::kFull})
    FuzzPicture(path, 2, 4, picture);
  return 0;
}
