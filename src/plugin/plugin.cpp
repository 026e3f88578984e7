// The host-facing exports: identity, file filter, name test, and the picture of a cartridge
// image as a DIB. Each picture call is one complete cycle: set the frame skip, size the frame
// buffer, run the console until it has drawn, copy the frame, free the buffer. The one thing
// kept between calls is the picture GetPictureInfo ran, for the GetPicture that follows it for
// the same file (see kept_picture.h); any other call forgets it. Every export holds the
// process-wide lock, so hosts that call from several threads get their calls in turn.
#include <cstring>

#include "driver/emu.h"
#include "driver/frame.h"
#include "plugin/dib.h"
#include "plugin/exports.h"
#include "plugin/kept_picture.h"

namespace {

constexpr int32_t kPictureFrameSkip = 80;
constexpr int32_t kInitialWidth = 320;
constexpr int32_t kInitialHeight = 240;
constexpr int32_t kResultNotRead = -1;
constexpr int32_t kResultOutOfMemory = 4;

const char* const kPluginInfo[] = {
    "00IN",
    "KIVO Version 0.21",
    "*.pce;*.nes;*.gb;*.gbc;*.sgb;*.cgb;*.smc;*smd",  // the last pattern has no dot, as shipped
    "ROM File (*.pce;*.nes;*.gb)",
};

// Tested in this order; the first that matches answers. ".sgb" and ".cgb" match through "gb".
const char* const kSupportedEndings[] = {"pce", "nes", "gb", "gbc", "smc", "smd"};

// The common start of both picture calls.
int32_t RunPictureRecipe(const char* source) {
  EmuSetOption(kOptionFrameSkip, kPictureFrameSkip);
  FrameBufferResize(kInitialWidth, kInitialHeight);
  FrameCounter = 0;
  return EmuRun(source);
}

void ReportProgress(ProgressCallback progress, int32_t position, ExportLong userData) {
  if (progress != nullptr) progress(position, 1, userData);  // its answer cannot abort us
}

void FreeInfoBlock(HLOCAL* infoHandle) {
  LocalUnlock(*infoHandle);
  LocalFree(*infoHandle);
  *infoHandle = nullptr;
}

}  // namespace

extern "C" {

int32_t WINAPI GetPluginInfo(int32_t infoNumber, char* buffer, int32_t bufferLength) {
  PlatformExportLock lock;
  KeptPictureForget();
  if (infoNumber < 0 || infoNumber > 3 || buffer == nullptr || bufferLength <= 0) return 0;
  const char* text = kPluginInfo[infoNumber];
  int32_t length = static_cast<int32_t>(std::strlen(text));
  if (length > bufferLength - 1) length = bufferLength - 1;
  std::memcpy(buffer, text, static_cast<std::size_t>(length));
  buffer[length] = '\0';
  return length;
}

int32_t WINAPI IsSupported(const char* fileName, ExportUlong) {
  PlatformExportLock lock;
  KeptPictureForget();
  if (fileName == nullptr) return 0;
  for (const char* ending : kSupportedEndings) {
    if (EmuNameEndsWith(fileName, ending)) return -1;
  }
  return 0;
}

int32_t WINAPI GetPictureInfo(const char* source, ExportLong, uint32_t, PictureInfo* info) {
  PlatformExportLock lock;
  KeptPictureForget();
  if (source == nullptr || info == nullptr) return kResultNotRead;
  *info = PictureInfo{};
  info->width = kInitialWidth;
  info->height = kInitialHeight;
  info->colourDepth = 8;
  KeptPictureKey key = KeptPictureKeyOf(source);
  if (RunPictureRecipe(source) != 0) {
    FrameBufferFree();
    return kResultNotRead;
  }
  info->width = FrameWidth;
  info->height = FrameHeight;
  KeptPictureStore(key);
  FrameBufferFree();
  return 0;
}

int32_t WINAPI GetPicture(const char* source, ExportLong, uint32_t flags, HLOCAL* infoHandle,
                          HLOCAL* bitsHandle, ProgressCallback progress, ExportLong userData) {
  PlatformExportLock lock;
  if (flags != 0 || source == nullptr || infoHandle == nullptr || bitsHandle == nullptr) {
    KeptPictureForget();
    return kResultNotRead;
  }
  *bitsHandle = nullptr;
  *infoHandle = LocalAlloc(LMEM_MOVEABLE, kDibInfoSize);
  if (*infoHandle == nullptr) return kResultOutOfMemory;
  auto* info = static_cast<uint8_t*>(LocalLock(*infoHandle));
  DibWriteInfo(info, kInitialWidth, kInitialHeight);

  // Taken after the callback, which may call the exports again (and so make them forget it).
  ReportProgress(progress, 0, userData);
  if (!KeptPictureTake(KeptPictureKeyOf(source)) && RunPictureRecipe(source) != 0) {
    FreeInfoBlock(infoHandle);
    FrameBufferFree();
    return kResultNotRead;
  }
  DibSetSize(info, FrameWidth, FrameHeight);

  std::size_t stride = DibStride(FrameWidth);
  std::size_t bytes = FrameHeight > 0 ? stride * static_cast<std::size_t>(FrameHeight) : 0;
  if (FrameBuffer != nullptr) *bitsHandle = LocalAlloc(LMEM_MOVEABLE, bytes);
  if (*bitsHandle == nullptr) {
    FreeInfoBlock(infoHandle);
    FrameBufferFree();
    return kResultOutOfMemory;
  }
  // The frame buffer is already bottom line first with rows FrameWidth bytes apart.
  auto* bits = static_cast<uint8_t*>(LocalLock(*bitsHandle));
  for (int32_t y = 0; y < FrameHeight; ++y) {
    std::memcpy(bits + static_cast<std::size_t>(y) * stride,
                FrameBuffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(FrameWidth),
                static_cast<std::size_t>(FrameWidth));
  }
  FrameBufferFree();
  ReportProgress(progress, 1, userData);
  return 0;
}

int32_t WINAPI GetPreview(const char*, ExportLong, uint32_t, HLOCAL*, HLOCAL*, ProgressCallback,
                          ExportLong) {
  PlatformExportLock lock;
  KeptPictureForget();
  return -1;
}

int32_t WINAPI GetArchiveInfo(const char*, ExportLong, uint32_t, HLOCAL*) {
  PlatformExportLock lock;
  KeptPictureForget();
  return -1;
}

int32_t WINAPI GetFileInfo(const char*, ExportLong, const char*, uint32_t, void*) {
  PlatformExportLock lock;
  KeptPictureForget();
  return -1;
}

int32_t WINAPI GetFile(const char*, ExportLong, char*, uint32_t, ProgressCallback, ExportLong) {
  PlatformExportLock lock;
  KeptPictureForget();
  return -1;
}

}  // extern "C"

#if defined(_WIN32)
// Keeps nothing: every export sets up and releases what it needs itself.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
