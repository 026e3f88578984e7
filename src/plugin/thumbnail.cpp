// libkivo.so's two calls for file managers' thumbnailers, which the kivo tool's --thumbnail and
// the KDE plug-in share: which files they take for cartridges, and the picture a thumbnail
// shows. A file manager names SUPER FAMICOM images .sfc more often than .smc and wants the
// console's whole screen, where the image-viewer interface offers neither; its functions keep
// their behaviour.
#include <string>

#include "driver/emu.h"
#include "plugin/exports.h"
#include "plugin/picture_call.h"

namespace {
constexpr int32_t kResultNotRead = -1;
}  // namespace

bool PluginIsSuperFamicomName(const std::string& path) {
  return EmuNameEndsWith(path.c_str(), ".sfc") || EmuNameEndsWith(path.c_str(), ".fig");
}

#if !defined(_WIN32)
extern "C" {

int32_t KivoIsCartridge(const char* fileName, const unsigned char* head, std::size_t headSize) {
  if (fileName != nullptr && (IsSupported(fileName, 0) != 0 || PluginIsSuperFamicomName(fileName)))
    return 1;
  return head != nullptr && EmuConsoleOfHead(head, headSize) != kConsoleNone ? 1 : 0;
}

int32_t KivoGetFullPicture(const char* source, HLOCAL* infoHandle, HLOCAL* bitsHandle) {
  if (source == nullptr || infoHandle == nullptr || bitsHandle == nullptr) return kResultNotRead;
  EmuRunPlan plan = PluginRecipe(source);
  if (PluginIsSuperFamicomName(source)) plan.forcedConsole = kConsoleSuperFamicom;
  return PluginPictureOf(plan, true, infoHandle, bitsHandle, nullptr, 0, nullptr);
}

}  // extern "C"
#endif
