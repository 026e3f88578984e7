// The SUPER FAMICOM row of the driver's console table. The console is not built yet: its load fails.
#include "driver/consoles.h"

namespace {
int32_t SfcLoadMissing(const char*) { return -1; }
}  // namespace

const ConsoleOps SfcConsoleOps = {
    SfcLoadMissing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,         nullptr, nullptr, 38,       47,      {},
};
