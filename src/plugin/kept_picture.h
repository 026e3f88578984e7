// The picture of the last GetPictureInfo, kept for the GetPicture that image viewers send next
// for the same file, so that showing a file costs one run instead of two. Runs are a function of
// the file, the options and the tool's settings alone, so the kept picture is the one a new run
// would draw as long as none of them has changed.
#pragma once

#include <cstdint>
#include <string>

#include "driver/emu.h"
#include "platform/platform.h"

// What a picture is kept under, taken before its run: a file that changes during the run no
// longer matches afterwards.
struct KeptPictureKey {
  bool valid = false;  // false when the file cannot be looked at: such a key matches nothing
  std::string source;
  PlatformFileStamp stamp;
  uint32_t optionWrites = 0;
  int32_t frameLimit = 0;
  int32_t pressFrom = 0;
  int32_t forcedConsole = 0;
  int32_t frameSkipOverride = 0;
  bool fullPicture = false;
  bool operator==(const KeptPictureKey&) const = default;
};

KeptPictureKey KeptPictureKeyOf(const char* source);
// Keeps the frame buffer's picture, and the whole screen the run drew (empty when none), under
// `key`, in place of any picture kept before.
void KeptPictureStore(const KeptPictureKey& key, EmuFullFrame screen);
// When the kept picture was kept under `key`, puts it back in the frame buffer and its screen in
// *screen, and returns true. The picture is forgotten either way: it serves one call.
bool KeptPictureTake(const KeptPictureKey& key, EmuFullFrame* screen);
void KeptPictureForget();
