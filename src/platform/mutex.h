// A lock for the little that runs on several threads share (the kept picture, the host's
// options). Windows builds get a slim reader/writer lock: the compiler's Windows thread model
// has no std::mutex, and the lock needs no set-up in the library's entry point. Elsewhere it is
// the standard mutex.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <mutex>
#endif

class PlatformMutex {
 public:
  PlatformMutex() = default;
  PlatformMutex(const PlatformMutex&) = delete;
  PlatformMutex& operator=(const PlatformMutex&) = delete;

#if defined(_WIN32)
  void Lock() { AcquireSRWLockExclusive(&lock_); }
  void Unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
#else
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

 private:
  std::mutex lock_;
#endif
};

// Holds a PlatformMutex for its lifetime.
class PlatformMutexHold {
 public:
  explicit PlatformMutexHold(PlatformMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~PlatformMutexHold() { mutex_.Unlock(); }
  PlatformMutexHold(const PlatformMutexHold&) = delete;
  PlatformMutexHold& operator=(const PlatformMutexHold&) = delete;

 private:
  PlatformMutex& mutex_;
};
