#include "plugin/kept_picture.h"

#include <cstring>
#include <utility>
#include <vector>

#include "driver/emu.h"
#include "driver/frame.h"

namespace {

struct KeptPicture {
  KeptPictureKey key;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
  EmuFullFrame screen;
};

KeptPicture kept;

std::size_t PixelCount(int32_t width, int32_t height) {
  return width > 0 && height > 0
             ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
             : 0;
}

}  // namespace

KeptPictureKey KeptPictureKeyOf(const char* source) {
  KeptPictureKey key;
  key.valid = PlatformStampFile(source, &key.stamp);
  key.source = source;
  key.optionWrites = EmuOptionWrites;
  key.frameLimit = FrameLimit;
  key.pressFrom = FramePressFrom;
  key.forcedConsole = EmuForcedConsole;
  key.frameSkipOverride = EmuFrameSkipOverride;
  key.fullPicture = EmuFullPicture;
  return key;
}

void KeptPictureStore(const KeptPictureKey& key, EmuFullFrame screen) {
  KeptPictureForget();
  if (!key.valid || FrameBuffer == nullptr) return;
  kept.screen = std::move(screen);
  std::size_t count = PixelCount(FrameWidth, FrameHeight);
  kept.pixels.assign(FrameBuffer, FrameBuffer + count);
  kept.width = FrameWidth;
  kept.height = FrameHeight;
  kept.key = key;
  // The run set the frame skip itself; only a write after it makes the picture stale.
  kept.key.optionWrites = EmuOptionWrites;
}

bool KeptPictureTake(const KeptPictureKey& key, EmuFullFrame* screen) {
  bool match = kept.key.valid && key == kept.key;
  if (match) {
    *screen = std::move(kept.screen);
    FrameBufferResize(kept.width, kept.height);
    if (FrameBuffer != nullptr) {
      std::memcpy(FrameBuffer, kept.pixels.data(), kept.pixels.size());
    } else {
      match = false;
    }
  }
  KeptPictureForget();
  return match;
}

void KeptPictureForget() {
  kept.key = KeptPictureKey{};
  kept.pixels.clear();
  kept.pixels.shrink_to_fit();
  kept.screen = EmuFullFrame{};
}
