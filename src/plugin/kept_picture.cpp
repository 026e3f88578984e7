#include "plugin/kept_picture.h"

#include <utility>

#include "platform/mutex.h"

namespace {

struct KeptPicture {
  PlatformMutex lock;
  KeptPictureKey key;
  EmuResult result;
};

KeptPicture& Kept() {
  static KeptPicture kept;
  return kept;
}

// With the lock held.
void Clear(KeptPicture& kept) {
  kept.key = KeptPictureKey{};
  kept.result = EmuResult{};
}

}  // namespace

KeptPictureKey KeptPictureKeyOf(const EmuRunPlan& plan) {
  KeptPictureKey key;
  key.valid = PlatformStampFile(plan.path.c_str(), &key.stamp);
  key.plan = plan;
  return key;
}

void KeptPictureStore(const KeptPictureKey& key, EmuResult result) {
  KeptPicture& kept = Kept();
  PlatformMutexHold hold(kept.lock);
  Clear(kept);
  if (!key.valid || result.pixels == nullptr) return;
  kept.key = key;
  kept.result = std::move(result);
}

bool KeptPictureTake(const KeptPictureKey& key, EmuResult* result) {
  KeptPicture& kept = Kept();
  PlatformMutexHold hold(kept.lock);
  bool match = kept.key.valid && key == kept.key;
  if (match) *result = std::move(kept.result);
  Clear(kept);
  return match;
}

void KeptPictureForget() {
  KeptPicture& kept = Kept();
  PlatformMutexHold hold(kept.lock);
  Clear(kept);
}
