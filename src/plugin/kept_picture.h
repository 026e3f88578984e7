// The picture of the last GetPictureInfo, kept for the GetPicture that image viewers send next
// for the same file, so that showing a file costs one run instead of two. A run is a function of
// the file and its run description alone, so the kept picture is the one a new run would draw
// as long as neither has changed.
//
// One picture is kept for the whole process, and calls from several threads may store, take
// and forget it at once: every function here holds the kept picture's own lock while it works.
#pragma once

#include "driver/emu.h"
#include "platform/files.h"

// What a picture is kept under, taken before its run: a file that changes during the run no
// longer matches afterwards.
struct KeptPictureKey {
  bool valid = false;  // false when the file cannot be looked at: such a key matches nothing
  EmuRunPlan plan;
  PlatformFileStamp stamp;
  bool operator==(const KeptPictureKey&) const = default;
};

KeptPictureKey KeptPictureKeyOf(const EmuRunPlan& plan);
// Keeps what a run left under `key`, in place of any picture kept before.
void KeptPictureStore(const KeptPictureKey& key, EmuResult result);
// When the kept picture was kept under `key`, moves it into *result and returns true. The
// picture is forgotten either way: it serves one call.
bool KeptPictureTake(const KeptPictureKey& key, EmuResult* result);
void KeptPictureForget();
