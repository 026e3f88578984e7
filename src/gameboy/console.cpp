// The GAMEBOY row of the driver's console table. The console is not built yet: its load fails.
#include "driver/consoles.h"

namespace {
int32_t GbLoadMissing(const char*) { return -1; }
}  // namespace

const ConsoleOps GbConsoleOps = {
    GbLoadMissing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,         nullptr, nullptr, 24,       35,      {},
};
