// The host-facing exports: identity, file filter, name test, and the picture of a cartridge
// image as a DIB. Each picture call is one complete cycle: set the frame skip, size the frame
// buffer, run the console until it has drawn, copy the frame, free the buffer. The one thing
// kept between calls is the picture GetPictureInfo ran, for the GetPicture that follows it for
// the same file (see kept_picture.h); any other call forgets it. Every call builds its own run
// and machine, so hosts that call from several threads get their pictures side by side; a
// progress callback may call the exports again.
//
// The 64-bit Windows build also has twins of the exports that take names (the ...W exports),
// for wide-character names; both kinds turn a name into kivo's own encoding (platform/files.h)
// and share everything after that.
//
// A settings file beside the Windows DLL (KIVO.INI, "picture=full" in its [kivo] section) asks
// for the console's whole screen instead, as a 24-bit bitmap, from the consoles that draw one;
// for the others, and without the file, the picture is the usual one.
#include <cstring>
#include <string>
#include <utility>

#include "driver/emu.h"
#include "driver/log.h"
#include "plugin/dib.h"
#include "plugin/exports.h"
#include "plugin/kept_picture.h"
#include "plugin/picture_call.h"

namespace {

constexpr int32_t kPictureFrameSkip = kPluginPictureFrame - 1;
constexpr int32_t kResultNotRead = -1;

const char* const kPluginInfo[] = {
    "00IN",
    "KIVO Version 0.21",
    "*.pce;*.nes;*.gb;*.gbc;*.sgb;*.cgb;*.smc;*smd",  // the last pattern has no dot, as shipped
    "ROM File (*.pce;*.nes;*.gb)",
};

// Tested in this order; the first that matches answers. ".sgb" and ".cgb" match through "gb".
const char* const kSupportedEndings[] = {"pce", "nes", "gb", "gbc", "smc", "smd"};

void ReportProgress(ProgressCallback progress, int32_t position, ExportLong userData) {
  if (progress != nullptr) progress(position, 1, userData);  // its answer cannot abort us
}

void FreeInfoBlock(HLOCAL* infoHandle) {
  LocalUnlock(*infoHandle);
  LocalFree(*infoHandle);
  *infoHandle = nullptr;
}

const char* PluginInfoText(int32_t infoNumber) {
  return infoNumber >= 0 && infoNumber <= 3 ? kPluginInfo[infoNumber] : nullptr;
}

// Stores as much of `text` as fits with its terminator; returns the length stored.
template <class Char>
int32_t StoreText(const char* text, Char* buffer, int32_t bufferLength) {
  if (text == nullptr || buffer == nullptr || bufferLength <= 0) return 0;
  int32_t length = static_cast<int32_t>(std::strlen(text));
  if (length > bufferLength - 1) length = bufferLength - 1;
  for (int32_t i = 0; i < length; ++i) buffer[i] = static_cast<Char>(text[i]);  // all ASCII
  buffer[length] = Char{};
  return length;
}

int32_t Supported(const std::string& fileName) {
  for (const char* ending : kSupportedEndings) {
    if (EmuNameEndsWith(fileName.c_str(), ending)) return -1;
  }
  return 0;
}

// Whether the settings file asks for the whole screen. It is read on every picture call, so a
// change counts from the next picture on; what it holds besides is ignored with a line in the log.
bool WholeScreenAsked() {
  PlatformSetting setting = PlatformReadSetting("kivo", "picture");
  if (!setting.fileFound) return false;
  if (setting.keyFound && setting.value == "full") return true;
  if (!setting.keyFound || setting.value != "plugin") {
    LogPrintf(
        "KIVO.INI: no \"picture=full\" or \"picture=plugin\" in [kivo]; the usual "
        "picture is shown\n");
  }
  return false;
}

// Hands the whole screen over as a 24-bit bitmap, in place of the 8-bit information block.
int32_t HandOverScreen(const EmuFullFrame& screen, HLOCAL* infoHandle, HLOCAL* bitsHandle) {
  FreeInfoBlock(infoHandle);
  std::size_t stride = DibRgbStride(screen.width);
  *infoHandle = LocalAlloc(LMEM_MOVEABLE, kDibHeaderSize);
  if (*infoHandle != nullptr)
    *bitsHandle = LocalAlloc(LMEM_MOVEABLE, stride * static_cast<std::size_t>(screen.height));
  if (*bitsHandle == nullptr) {
    if (*infoHandle != nullptr) LocalFree(*infoHandle);
    *infoHandle = nullptr;
    return kPluginOutOfMemory;
  }
  DibWriteRgbInfo(static_cast<uint8_t*>(LocalLock(*infoHandle)), screen.width, screen.height);
  auto* bits = static_cast<uint8_t*>(LocalLock(*bitsHandle));
  std::size_t width = static_cast<std::size_t>(screen.width);
  for (int32_t y = 0; y < screen.height; ++y) {  // the screen is top line first
    const uint8_t* in = &screen.rgb[static_cast<std::size_t>(screen.height - 1 - y) * width * 3];
    uint8_t* out = bits + static_cast<std::size_t>(y) * stride;
    for (std::size_t x = 0; x < width; ++x) {
      out[3 * x] = in[3 * x + 2];
      out[3 * x + 1] = in[3 * x + 1];
      out[3 * x + 2] = in[3 * x];
    }
  }
  return 0;
}

// The body of each export, once for narrow and wide names: every call but a GetPicture that may
// take it forgets the kept picture.
std::string NameOf(const char* name) { return PlatformNameFromHost(name); }
#if defined(_WIN64)
std::string NameOf(const wchar_t* name) { return PlatformNameFromWide(name); }
#endif

template <class Char>
int32_t PluginInfoExport(int32_t infoNumber, Char* buffer, int32_t bufferLength) {
  KeptPictureForget();
  return StoreText(PluginInfoText(infoNumber), buffer, bufferLength);
}

template <class Char>
int32_t IsSupportedExport(const Char* fileName) {
  KeptPictureForget();
  return fileName != nullptr ? Supported(NameOf(fileName)) : 0;
}

template <class Char>
int32_t PictureInfoExport(const Char* source, PictureInfo* info) {
  KeptPictureForget();
  if (source == nullptr) return kResultNotRead;
  std::string name = NameOf(source);
  return PluginPictureInfoOf(PluginRecipe(name), WholeScreenAsked(), info, nullptr);
}

template <class Char>
int32_t PictureExport(const Char* source, uint32_t flags, HLOCAL* infoHandle, HLOCAL* bitsHandle,
                      ProgressCallback progress, ExportLong userData) {
  if (flags != 0 || source == nullptr || infoHandle == nullptr || bitsHandle == nullptr) {
    KeptPictureForget();
    return kResultNotRead;
  }
  std::string name = NameOf(source);
  return PluginPictureOf(PluginRecipe(name), WholeScreenAsked(), infoHandle, bitsHandle, progress,
                       userData, nullptr);
}

// The functions of the interface that this plug-in does not offer.
int32_t RefuseExport() {
  KeptPictureForget();
  return kResultNotRead;
}


}  // namespace

EmuRunPlan PluginRecipe(const std::string& source) {
  EmuSetOption(kOptionFrameSkip, kPictureFrameSkip);
  EmuRunPlan plan;
  plan.path = source;
  plan.options = EmuOptionsNow();
  return plan;
}

int32_t PluginPictureInfoOf(const EmuRunPlan& plan, bool screenAsDib, PictureInfo* info,
                          PluginRunReport* report) {
  if (info == nullptr) return kResultNotRead;
  *info = PictureInfo{};
  info->width = kFrameInitialWidth;
  info->height = kFrameInitialHeight;
  info->colourDepth = 8;
  EmuRunPlan run = plan;
  if (screenAsDib) run.picture = EmuPictureModel::kFull;
  KeptPictureKey key = KeptPictureKeyOf(run);
  EmuResult result;
  if (EmuRun(run, result) != 0) return kResultNotRead;
  info->width = result.width;
  info->height = result.height;
  if (screenAsDib && !result.screen.rgb.empty()) {
    info->width = result.screen.width;
    info->height = result.screen.height;
    info->colourDepth = 24;
  }
  if (report != nullptr) report->console = result.console;
  KeptPictureStore(key, std::move(result));
  return 0;
}

int32_t PluginPictureOf(const EmuRunPlan& plan, bool screenAsDib, HLOCAL* infoHandle,
                      HLOCAL* bitsHandle, ProgressCallback progress, ExportLong userData,
                      PluginRunReport* report) {
  EmuRunPlan run = plan;
  if (screenAsDib) run.picture = EmuPictureModel::kFull;
  *bitsHandle = nullptr;
  *infoHandle = LocalAlloc(LMEM_MOVEABLE, kDibInfoSize);
  if (*infoHandle == nullptr) return kPluginOutOfMemory;
  auto* info = static_cast<uint8_t*>(LocalLock(*infoHandle));
  DibWriteInfo(info, kFrameInitialWidth, kFrameInitialHeight);

  // Taken after the callback, which may call the exports again (and so make them forget it).
  ReportProgress(progress, 0, userData);
  EmuResult result;
  if (!KeptPictureTake(KeptPictureKeyOf(run), &result) && EmuRun(run, result) != 0) {
    FreeInfoBlock(infoHandle);
    return kResultNotRead;
  }
  if (report != nullptr) report->console = result.console;
  if (screenAsDib && !result.screen.rgb.empty()) {
    int32_t status = HandOverScreen(result.screen, infoHandle, bitsHandle);
    if (status == 0) ReportProgress(progress, 1, userData);
    return status;
  }
  DibSetSize(info, result.width, result.height);

  std::size_t stride = DibStride(result.width);
  std::size_t bytes = result.height > 0 ? stride * static_cast<std::size_t>(result.height) : 0;
  if (result.pixels != nullptr) *bitsHandle = LocalAlloc(LMEM_MOVEABLE, bytes);
  if (*bitsHandle == nullptr) {
    FreeInfoBlock(infoHandle);
    return kPluginOutOfMemory;
  }
  // The picture is already bottom line first with rows `width` bytes apart.
  auto* bits = static_cast<uint8_t*>(LocalLock(*bitsHandle));
  std::size_t width = static_cast<std::size_t>(result.width);
  for (int32_t y = 0; y < result.height; ++y) {
    std::memcpy(bits + static_cast<std::size_t>(y) * stride,
                result.pixels.get() + static_cast<std::size_t>(y) * width, width);
  }
  if (report != nullptr) report->screen = std::move(result.screen);
  ReportProgress(progress, 1, userData);
  return 0;
}

extern "C" {

int32_t WINAPI GetPluginInfo(int32_t infoNumber, char* buffer, int32_t bufferLength) {
  return PluginInfoExport(infoNumber, buffer, bufferLength);
}

int32_t WINAPI IsSupported(const char* fileName, ExportUlong) {
  return IsSupportedExport(fileName);
}

int32_t WINAPI GetPictureInfo(const char* source, ExportLong, uint32_t, PictureInfo* info) {
  return PictureInfoExport(source, info);
}

int32_t WINAPI GetPicture(const char* source, ExportLong, uint32_t flags, HLOCAL* infoHandle,
                          HLOCAL* bitsHandle, ProgressCallback progress, ExportLong userData) {
  return PictureExport(source, flags, infoHandle, bitsHandle, progress, userData);
}

int32_t WINAPI GetPreview(const char*, ExportLong, uint32_t, HLOCAL*, HLOCAL*, ProgressCallback,
                          ExportLong) {
  return RefuseExport();
}

int32_t WINAPI GetArchiveInfo(const char*, ExportLong, uint32_t, HLOCAL*) { return RefuseExport(); }

int32_t WINAPI GetFileInfo(const char*, ExportLong, const char*, uint32_t, void*) {
  return RefuseExport();
}

int32_t WINAPI GetFile(const char*, ExportLong, char*, uint32_t, ProgressCallback, ExportLong) {
  return RefuseExport();
}

#if defined(_WIN64)
int32_t WINAPI GetPluginInfoW(int32_t infoNumber, wchar_t* buffer, int32_t bufferLength) {
  return PluginInfoExport(infoNumber, buffer, bufferLength);
}

int32_t WINAPI IsSupportedW(const wchar_t* fileName, ExportUlong) {
  return IsSupportedExport(fileName);
}

int32_t WINAPI GetPictureInfoW(const wchar_t* source, ExportLong, uint32_t, PictureInfo* info) {
  return PictureInfoExport(source, info);
}

int32_t WINAPI GetPictureW(const wchar_t* source, ExportLong, uint32_t flags, HLOCAL* infoHandle,
                           HLOCAL* bitsHandle, ProgressCallback progress, ExportLong userData) {
  return PictureExport(source, flags, infoHandle, bitsHandle, progress, userData);
}

int32_t WINAPI GetPreviewW(const wchar_t*, ExportLong, uint32_t, HLOCAL*, HLOCAL*, ProgressCallback,
                           ExportLong) {
  return RefuseExport();
}
#endif

}  // extern "C"

#if defined(_WIN32)
// Keeps nothing: every export sets up and releases what it needs itself.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
