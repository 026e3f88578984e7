// The PC-Engine row of the driver's console table. The console is not built yet: its load fails.
#include "driver/consoles.h"

namespace {
int32_t PceLoadMissing(const char*) { return -1; }
}  // namespace

const ConsoleOps PceConsoleOps = {
    PceLoadMissing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,         nullptr, nullptr, 4,       11,      {},
};
