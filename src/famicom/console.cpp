// The FAMICOM row of the driver's console table. The console is not built yet: its load fails.
#include "driver/consoles.h"

namespace {
int32_t FcLoadMissing(const char*) { return -1; }
}  // namespace

const ConsoleOps FcConsoleOps = {
    FcLoadMissing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,         nullptr, nullptr, 14,       21,      {},
};
