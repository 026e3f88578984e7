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
#include "driver/log.h"
#include "driver/session.h"
#include "driver/state.h"

namespace {

// The fuzzed cartridge's run, loaded: drawing the second frame, stopping after the third.
EmuRunPlan CartridgeSpec() {
  EmuRunPlan plan;
  plan.path = KIVO_FUZZ_CARTRIDGE;
  plan.frameSkipOverride = 1;
  plan.frameLimit = 3;
  return plan;
}

}  // namespace

// Seeds the corpus with the state of the freshly loaded demo cartridge, so mutations start from
// a file whose tags and layout are right (KIVO_FUZZ_SEED_DIR names the corpus folder).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* seedFolder = std::getenv("KIVO_FUZZ_SEED_DIR");
  LogSetSink(nullptr);
  EmuRunPlan plan = CartridgeSpec();
  EmuSession session(plan);
  if (seedFolder == nullptr || EmuLoad(session) != 0) return 0;
  std::string seed = std::string(seedFolder) + "/loaded.sta";
  std::FILE* stream = std::fopen(seed.c_str(), "wb");
  if (stream != nullptr) {
    session.console->saveState(*session.machine, stream);
    std::fclose(stream);
  }
  EmuUnload(session);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  LogSetSink(nullptr);
  EmuRunPlan plan = CartridgeSpec();
  EmuSession session(plan);
  if (EmuLoad(session) != 0) return 0;
  EmuMachine& machine = *session.machine;
  std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  bool loaded = stream != nullptr && session.console->loadState(machine, stream) == 0;
  if (stream != nullptr) std::fclose(stream);
  if (loaded) {
    machine.running = -1;
    machine.request = kRequestNone;
    session.console->run(machine);
  }
  EmuUnload(session);
  return 0;
}
