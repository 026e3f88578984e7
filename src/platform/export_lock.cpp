// The process-wide lock of the exports. It is recursive: a host's progress callback may call an
// export again on the same thread, and the callback runs between two complete steps of a call,
// so the nested call is safe and must not deadlock. Windows gets a slim reader/writer lock (no
// set-up needed in the library's entry point) with an owner and a depth on top; elsewhere the
// standard recursive mutex.
#include "platform/platform.h"

#if defined(_WIN32)
#include <atomic>

namespace {
SRWLOCK exportLock = SRWLOCK_INIT;
std::atomic<DWORD> owner{0};  // 0 is never a thread id
int depth = 0;                // touched only by the owner
}  // namespace

PlatformExportLock::PlatformExportLock() {
  DWORD self = GetCurrentThreadId();
  if (owner.load() != self) {
    AcquireSRWLockExclusive(&exportLock);
    owner.store(self);
  }
  ++depth;
}

PlatformExportLock::~PlatformExportLock() {
  if (--depth != 0) return;
  owner.store(0);
  ReleaseSRWLockExclusive(&exportLock);
}

#else
#include <mutex>

namespace {
std::recursive_mutex exportLock;
}  // namespace

PlatformExportLock::PlatformExportLock() { exportLock.lock(); }
PlatformExportLock::~PlatformExportLock() { exportLock.unlock(); }

#endif
