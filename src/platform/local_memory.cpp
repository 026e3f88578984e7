// Movable local-memory blocks for systems without Windows. A handle is the address of a small
// record in front of the data; locking returns the data and counts the lock, as Windows does,
// so a host written for Windows can lock, read and free our blocks unchanged.
#if !defined(_WIN32)
#include "platform/platform.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kBlockMagic = 0x4B4C4D42;  // tells our handles from stray pointers

struct BlockHeader {
  uint32_t magic;
  uint32_t locks;
  SIZE_T bytes;
  alignas(std::max_align_t) unsigned char data[1];
};

// The test seam; atomic, since hosts allocate from several threads at once.
std::atomic<int> failNextAllocations{0};

BlockHeader* HeaderOf(HLOCAL block) {
  auto* header = static_cast<BlockHeader*>(block);
  return (header != nullptr && header->magic == kBlockMagic) ? header : nullptr;
}

}  // namespace

void PlatformFailNextAllocations(int count) { failNextAllocations.store(count); }

extern "C" {

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  int failing = failNextAllocations.load();
  while (failing > 0) {
    if (failNextAllocations.compare_exchange_weak(failing, failing - 1)) return nullptr;
  }
  SIZE_T total = offsetof(BlockHeader, data) + (bytes == 0 ? 1 : bytes);
  auto* header = static_cast<BlockHeader*>(std::malloc(total));
  if (header == nullptr) return nullptr;
  header->magic = kBlockMagic;
  header->locks = 0;
  header->bytes = bytes;
  // The system hands out no uninitialised memory, whatever the flags ask for.
  (void)flags;
  std::memset(header->data, 0, bytes == 0 ? 1 : bytes);
  return header;
}

void* LocalLock(HLOCAL block) {
  BlockHeader* header = HeaderOf(block);
  if (header == nullptr) return nullptr;
  ++header->locks;
  return header->data;
}

BOOL LocalUnlock(HLOCAL block) {
  BlockHeader* header = HeaderOf(block);
  if (header == nullptr || header->locks == 0) return FALSE;
  --header->locks;
  return header->locks != 0 ? TRUE : FALSE;
}

SIZE_T LocalSize(HLOCAL block) {
  BlockHeader* header = HeaderOf(block);
  return header == nullptr ? 0 : header->bytes;
}

HLOCAL LocalFree(HLOCAL block) {
  if (block == nullptr) return nullptr;
  BlockHeader* header = HeaderOf(block);
  if (header == nullptr) return block;  // not ours: report failure as Windows does
  header->magic = 0;
  std::free(header);
  return nullptr;
}

}  // extern "C"
#endif
