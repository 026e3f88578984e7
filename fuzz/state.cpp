// Fuzz target: the bytes as a state file of one console, loaded into a machine that has
// loaded that console's demo cartridge, which then runs a few frames from the loaded state.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/frame.h"
#include "driver/log.h"
#include "driver/state.h"

// Seeds the corpus with the state of the freshly loaded demo cartridge, so mutations start from
// a file whose tags and layout are right (KIVO_FUZZ_SEED_DIR names the corpus folder).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* seedFolder = std::getenv("KIVO_FUZZ_SEED_DIR");
  LogSetSink(nullptr);
  std::strcpy(RomPath, KIVO_FUZZ_CARTRIDGE);
  if (seedFolder == nullptr || EmuLoad() != 0) return 0;
  std::string seed = std::string(seedFolder) + "/loaded.sta";
  StateStream = std::fopen(seed.c_str(), "wb");
  if (StateStream != nullptr) {
    EmuConsoleOps(ConsoleType)->saveState();
    std::fclose(StateStream);
  }
  StateStream = nullptr;
  EmuUnload();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  LogSetSink(nullptr);
  std::strcpy(RomPath, KIVO_FUZZ_CARTRIDGE);
  if (EmuLoad() != 0) return 0;
  const ConsoleOps* console = EmuConsoleOps(ConsoleType);
  StateStream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  int32_t loaded = StateStream != nullptr && console->loadState() == 0;
  if (StateStream != nullptr) std::fclose(StateStream);
  StateStream = nullptr;
  if (loaded) {
    EmuFrameSkipOverride = 1;
    EmuSetOption(kOptionFrameSkip, 0);
    FrameLimit = 3;
    FrameBufferResize(320, 240);
    FrameCounter = 0;
    EmuRunning = -1;
    EmuRequest = kRequestNone;
    console->run();
    FrameBufferFree();
  }
  EmuUnload();
  return 0;
}
