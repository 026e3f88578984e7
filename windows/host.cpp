// A Windows image viewer in miniature: loads KIVO.SPI (KIVO.SPH when built for 64 bits) by its
// module name, as a viewer does, and calls every export through the stack-watching call so that
// a wrong argument count or calling convention shows up as a failure rather than a quietly
// repaired stack.
//
//   kivo_host [--threads] OUTDIR [CARTRIDGE...] [--named CARTRIDGE...]
//
// For each cartridge it asks for the picture's size, then for the picture twice (without and
// with a progress callback), checks the blocks it gets as a viewer would use them and writes
// them as OUTDIR\N-plain.bmp and OUTDIR\N-progress.bmp; a native program makes the same calls
// on libkivo.so so that the two sets can be compared byte for byte. With --threads, two threads
// then ask for the same pictures at once, as viewers that make thumbnails on worker threads do.
// Cartridges after --named have names outside ASCII: they are pictured through the wide twins
// of a 64-bit plug-in, and through the eight exports where the name fits the ANSI code page.
// Everything else
// it checks needs no cartridge at all, so it runs before any console exists.
//
// It knows the plug-in only by its documented interface: no header of ours is included.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "call_counted.h"

namespace {

std::atomic<int> failures{0};  // counted from the picture threads too

void Check(bool ok, const char* format, ...) {
  if (ok) return;
  ++failures;
  std::va_list arguments;
  va_start(arguments, format);
  std::fputs("FAILED: ", stdout);
  std::vfprintf(stdout, format, arguments);
  std::fputc('\n', stdout);
  va_end(arguments);
}

// The export table as a viewer expects it: alphabetical ordinals and the argument counts that
// decide how many bytes the callee removes.
struct Export {
  const char* name;
  WORD ordinal;
  uint32_t argumentCount;
  FARPROC address;
};

Export exportTable[] = {
    {"GetArchiveInfo", 1, 4, nullptr},
    {"GetFile", 2, 6, nullptr},
    {"GetFileInfo", 3, 5, nullptr},
    {"GetPicture", 4, 7, nullptr},
    {"GetPictureInfo", 5, 4, nullptr},
    {"GetPluginInfo", 6, 3, nullptr},
    {"GetPreview", 7, 7, nullptr},
    {"IsSupported", 8, 2, nullptr},
#if defined(_WIN64)
    // The twins for wide-character names that a 64-bit plug-in adds.
    {"GetPluginInfoW", 9, 3, nullptr},
    {"IsSupportedW", 10, 2, nullptr},
    {"GetPictureInfoW", 11, 4, nullptr},
    {"GetPictureW", 12, 7, nullptr},
    {"GetPreviewW", 13, 7, nullptr},
#endif
};

// Positions in exportTable, which is in ordinal order.
enum ExportIndex {
  kGetArchiveInfo,
  kGetFile,
  kGetFileInfo,
  kGetPicture,
  kGetPictureInfo,
  kGetPluginInfo,
  kGetPreview,
  kIsSupported,
#if defined(_WIN64)
  kGetPluginInfoW,
  kIsSupportedW,
  kGetPictureInfoW,
  kGetPictureW,
  kGetPreviewW,
#endif
  kExportCount,
};
static_assert(sizeof exportTable / sizeof exportTable[0] == kExportCount, "one row per export");

#if defined(_WIN64)
constexpr const char* kModuleName = "KIVO.SPH";
#else
constexpr const char* kModuleName = "KIVO.SPI";
#endif
constexpr uint32_t kFailure = 0xFFFFFFFF;  // -1 as the exports return it
constexpr uint32_t kDibHeaderSize = 40;
constexpr uint32_t kDibInfoSize = kDibHeaderSize + 256 * 4;  // with the palette of 8-bit pictures

uintptr_t Arg(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

uint32_t Call(ExportIndex which, std::vector<uintptr_t> arguments) {
  const Export& target = exportTable[which];
  if (arguments.size() != target.argumentCount) {
    std::fprintf(stderr, "kivo_host: %s called with %u arguments\n", target.name,
                 static_cast<unsigned>(arguments.size()));
    std::exit(2);
  }
  int32_t delta = 0;
  uint32_t result = HostCallCounted(reinterpret_cast<const void*>(target.address), arguments.data(),
                                    target.argumentCount, &delta);
  Check(delta == 0,
        "%s left the stack pointer %d bytes off: not %u arguments removed by the callee",
        target.name, delta, target.argumentCount);
  return result;
}

// What GetPictureInfo fills: packed, 26 bytes; in a 64-bit plug-in the handle at the end is 64
// bits wide and aligned to 8, 32 bytes in all.
#pragma pack(push, 1)
struct PictureInfo {
  int32_t left, top, width, height;
  uint16_t horizontalDensity, verticalDensity;
  int16_t colourDepth;
#if defined(_WIN64)
  uint16_t handleAlignment;
  uint64_t infoText;
#else
  uint32_t infoText;
#endif
};
#pragma pack(pop)
static_assert(sizeof(PictureInfo) == (sizeof(void*) == 8 ? 32 : 26), "the record is packed");

struct ProgressCall {
  int32_t position, total;
  intptr_t userData;
};
std::vector<ProgressCall> progressCalls;

// Answers non-zero, which a viewer uses to ask for an abort: the plug-in must not listen.
int32_t WINAPI RecordProgress(int32_t position, int32_t total, intptr_t userData) {
  progressCalls.push_back({position, total, userData});
  return 1;
}

void CheckExportsResolve(HMODULE module) {
  for (Export& entry : exportTable) {
    entry.address = GetProcAddress(module, entry.name);
    FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(entry.ordinal));
    Check(entry.address != nullptr, "%s is not exported by name", entry.name);
    Check(entry.address == byOrdinal, "%s and ordinal %u resolve to different code", entry.name,
          entry.ordinal);
    std::string decorated = std::string(entry.name) + "@" + std::to_string(4 * entry.argumentCount);
    Check(GetProcAddress(module, decorated.c_str()) == nullptr, "decorated alias %s is exported",
          decorated.c_str());
  }
  WORD next = static_cast<WORD>(kExportCount + 1);
  Check(GetProcAddress(module, MAKEINTRESOURCEA(next)) == nullptr,
        "an export with ordinal %u exists", next);
  Check(GetProcAddress(module, "DllMain") == nullptr, "DllMain is exported");
}

void CheckPluginInfo() {
  struct Case {
    int32_t number, length;
    const char* text;
  } cases[] = {
      {0, 256, "00IN"},
      {1, 256, "KIVO Version 0.21"},
      {2, 256, "*.pce;*.nes;*.gb;*.gbc;*.sgb;*.cgb;*.smc;*smd"},
      {3, 256, "ROM File (*.pce;*.nes;*.gb)"},
      {1, 5, "KIVO"},
  };
  for (const Case& c : cases) {
    char buffer[256];
    std::memset(buffer, 'z', sizeof buffer);
    uint32_t length = Call(kGetPluginInfo, {static_cast<uint32_t>(c.number), Arg(buffer),
                                            static_cast<uint32_t>(c.length)});
    Check(length == std::strlen(c.text) && std::strcmp(buffer, c.text) == 0,
          "GetPluginInfo(%d, %d) gave %u \"%.40s\"", c.number, c.length, length, buffer);
    Check(c.length == 256 || buffer[c.length] == 'z', "GetPluginInfo(%d, %d) wrote past the buffer",
          c.number, c.length);
  }
#if defined(_WIN64)
  for (const Case& c : cases) {
    wchar_t buffer[256];
    std::wmemset(buffer, L'z', 256);
    uint32_t length = Call(kGetPluginInfoW, {static_cast<uint32_t>(c.number), Arg(buffer),
                                             static_cast<uint32_t>(c.length)});
    std::wstring expected(c.text, c.text + std::strlen(c.text));
    Check(length == expected.size() && buffer == expected, "GetPluginInfoW(%d, %d) gave %u",
          c.number, c.length, length);
    Check(c.length == 256 || buffer[c.length] == L'z',
          "GetPluginInfoW(%d, %d) wrote past the buffer", c.number, c.length);
  }
#endif
  for (int32_t number : {4, -1}) {
    char buffer[8] = "keep";
    uint32_t length = Call(kGetPluginInfo, {static_cast<uint32_t>(number), Arg(buffer), 8});
    Check(length == 0 && std::strcmp(buffer, "keep") == 0, "GetPluginInfo(%d) answered %u", number,
          length);
  }
}

void CheckIsSupported() {
  struct Case {
    const char* name;
    uint32_t expected;
  } cases[] = {
      {"ROM.Gbc", kFailure},
      {"a.SMD", kFailure},
      {"g.PcE", kFailure},
      {"xnes", kFailure},
      {"a.sgb", kFailure},
      {"gb", kFailure},
      {"x.sfc", 0},
      {"tune.snd", 0},
      {"ce", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    uint32_t answer = Call(kIsSupported, {Arg(c.name), 0xDEADBEEF});
    Check(answer == c.expected, "IsSupported(\"%s\") answered %d", c.name,
          static_cast<int32_t>(answer));
  }
#if defined(_WIN64)
  struct WideCase {
    const wchar_t* name;
    uint32_t expected;
  } wideCases[] = {
      {L"\u30B2\u30FC\u30E0.Gbc", kFailure},        // Japanese
      {L"\u0438\u0433\u0440\u0430.pce", kFailure},  // Cyrillic
      {L"\u30B2\u30FC\u30E0.sfc", 0},
      {L"", 0},
  };
  for (const WideCase& c : wideCases) {
    uint32_t answer = Call(kIsSupportedW, {Arg(c.name), 0xDEADBEEF});
    Check(answer == c.expected, "IsSupportedW(\"%ls\") answered %d", c.name,
          static_cast<int32_t>(answer));
  }
#endif
}

void CheckStubs() {
  HLOCAL untouched = reinterpret_cast<HLOCAL>(0x1234);
  HLOCAL first = untouched, second = untouched;
  char destination[4] = "abc";
  Check(Call(kGetPreview, {Arg("x.pce"), 0, 0, Arg(&first), Arg(&second),
                           Arg(reinterpret_cast<void*>(RecordProgress)), 7}) == kFailure,
        "GetPreview did not fail");
  Check(Call(kGetArchiveInfo, {Arg("x.pce"), 0, 0, Arg(&first)}) == kFailure,
        "GetArchiveInfo did not fail");
#if defined(_WIN64)
  Check(Call(kGetPreviewW, {Arg(L"x.pce"), 0, 0, Arg(&first), Arg(&second),
                            Arg(reinterpret_cast<void*>(RecordProgress)), 7}) == kFailure,
        "GetPreviewW did not fail");
#endif
  Check(Call(kGetFileInfo, {Arg("x.pce"), 0, Arg("y"), 0, Arg(destination)}) == kFailure,
        "GetFileInfo did not fail");
  Check(Call(kGetFile, {Arg("x.pce"), 0, Arg(destination), 0, 0, 0}) == kFailure,
        "GetFile did not fail");
  Check(first == untouched && second == untouched && std::strcmp(destination, "abc") == 0 &&
            progressCalls.empty(),
        "a stub touched its arguments");
}

// Every way a picture request fails without a picture.
void CheckFailures(const std::string& missing, const std::string& empty,
                   const std::string& tooShort) {
  for (const std::string& path : {missing, empty, tooShort}) {
    PictureInfo info;
    std::memset(&info, 0xCC, sizeof info);
    Check(Call(kGetPictureInfo, {Arg(path.c_str()), 0, 0, Arg(&info)}) == kFailure,
          "GetPictureInfo on %s did not fail", path.c_str());
    Check(info.left == 0 && info.top == 0 && info.width == 320 && info.height == 240 &&
              info.colourDepth == 8 && info.horizontalDensity == 0 && info.infoText == 0,
          "GetPictureInfo on %s left %dx%d depth %d", path.c_str(), info.width, info.height,
          info.colourDepth);

    progressCalls.clear();
    HLOCAL infoHandle = reinterpret_cast<HLOCAL>(0x1111),
           bitsHandle = reinterpret_cast<HLOCAL>(0x2222);
    uint32_t result =
        Call(kGetPicture, {Arg(path.c_str()), 0, 0, Arg(&infoHandle), Arg(&bitsHandle),
                           Arg(reinterpret_cast<void*>(RecordProgress)), 99});
    Check(result == kFailure && infoHandle == nullptr && bitsHandle == nullptr,
          "GetPicture on %s gave %d with handles %p %p", path.c_str(), static_cast<int32_t>(result),
          infoHandle, bitsHandle);
    Check(progressCalls.size() == 1 && progressCalls[0].position == 0 &&
              progressCalls[0].total == 1 && progressCalls[0].userData == 99,
          "GetPicture on %s reported progress %u times", path.c_str(),
          static_cast<unsigned>(progressCalls.size()));
  }
  progressCalls.clear();
  HLOCAL infoHandle = reinterpret_cast<HLOCAL>(0x1111),
         bitsHandle = reinterpret_cast<HLOCAL>(0x2222);
  uint32_t result =
      Call(kGetPicture, {Arg(missing.c_str()), 0, 1, Arg(&infoHandle), Arg(&bitsHandle),
                         Arg(reinterpret_cast<void*>(RecordProgress)), 99});
  Check(result == kFailure && infoHandle == reinterpret_cast<HLOCAL>(0x1111) &&
            bitsHandle == reinterpret_cast<HLOCAL>(0x2222) && progressCalls.empty(),
        "GetPicture with flags 1 did not refuse at once");
}

uint32_t Read32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<uint32_t>(at[3])
                                                                       << 24;
}

void Put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// One block as a viewer meets it: handed over locked once, of the promised size, then
// unlocked and freed.
std::string TakeBlock(HLOCAL handle, SIZE_T expectedSize, const char* what,
                      const std::string& path) {
  std::string bytes;
  if (handle == nullptr) return bytes;
  UINT flags = LocalFlags(handle);
  Check(flags != LMEM_INVALID_HANDLE && (flags & LMEM_LOCKCOUNT) == 1,
        "%s block of %s: lock count %u, not handed over locked once", what, path.c_str(),
        flags & LMEM_LOCKCOUNT);
  SIZE_T size = LocalSize(handle);
  Check(size == expectedSize, "%s block of %s holds %lu bytes, not %lu", what, path.c_str(),
        static_cast<unsigned long>(size), static_cast<unsigned long>(expectedSize));
  const auto* data = static_cast<const uint8_t*>(LocalLock(handle));
  Check(data != nullptr, "%s block of %s cannot be locked", what, path.c_str());
  if (data != nullptr) bytes.assign(reinterpret_cast<const char*>(data), size);
  while (LocalUnlock(handle)) {
  }
  Check(LocalFree(handle) == nullptr, "%s block of %s cannot be freed", what, path.c_str());
  return bytes;
}

// A cartridge as the exports name it: in the ANSI code page for the eight exports, in UTF-16 for
// the wide twins of a 64-bit plug-in.
struct Cartridge {
  std::string path;  // in the ANSI code page; what messages show
  std::wstring widePath;
  bool wide = false;

  uintptr_t Name() const { return wide ? Arg(widePath.c_str()) : Arg(path.c_str()); }
  ExportIndex Export(ExportIndex narrow) const {
#if defined(_WIN64)
    if (wide) return narrow == kGetPicture ? kGetPictureW : kGetPictureInfoW;
#endif
    return narrow;
  }
};

// GetPicture on one cartridge; returns the picture as a BMP file, empty when there is none.
std::string TakePicture(const Cartridge& cartridge, bool withProgress, const PictureInfo& size) {
  const std::string& path = cartridge.path;
  if (withProgress) progressCalls.clear();
  HLOCAL infoHandle = reinterpret_cast<HLOCAL>(0x1111),
         bitsHandle = reinterpret_cast<HLOCAL>(0x2222);
  uintptr_t callback = withProgress ? Arg(reinterpret_cast<void*>(RecordProgress)) : 0;
  uint32_t result = Call(cartridge.Export(kGetPicture), {cartridge.Name(), 0, 0, Arg(&infoHandle),
                                                         Arg(&bitsHandle), callback, 0x5A5A});
  Check(result == 0, "GetPicture on %s answered %d", path.c_str(), static_cast<int32_t>(result));
  if (withProgress) {
    bool ordered = progressCalls.size() == 2 && progressCalls[0].position == 0 &&
                   progressCalls[1].position == 1;
    for (const ProgressCall& call : progressCalls)
      ordered = ordered && call.total == 1 && call.userData == 0x5A5A;
    Check(ordered, "GetPicture on %s reported progress %u times, not (0, 1) then (1, 1)",
          path.c_str(), static_cast<unsigned>(progressCalls.size()));
  }
  if (result != 0) return "";

  // An 8-bit picture brings its palette; a 24-bit one (the whole screen) none.
  uint32_t depth = static_cast<uint32_t>(size.colourDepth);
  uint32_t infoSize = depth == 8 ? kDibInfoSize : kDibHeaderSize;
  uint32_t stride = (static_cast<uint32_t>(size.width) * depth / 8 + 3) / 4 * 4;
  std::string info = TakeBlock(infoHandle, infoSize, "information", path);
  std::string bits =
      TakeBlock(bitsHandle, stride * static_cast<uint32_t>(size.height), "pixel", path);
  if (info.size() != infoSize) return "";
  const auto* header = reinterpret_cast<const uint8_t*>(info.data());
  Check(Read32(header) == kDibHeaderSize &&
            Read32(header + 4) == static_cast<uint32_t>(size.width) &&
            Read32(header + 8) == static_cast<uint32_t>(size.height) &&
            Read32(header + 12) == (depth << 16 | 1),
        "%s: the bitmap header disagrees with GetPictureInfo's %dx%d, %u bits", path.c_str(),
        size.width, size.height, depth);

  std::string file = "BM";
  Put32(file, 14 + infoSize + static_cast<uint32_t>(bits.size()));
  Put32(file, 0);
  Put32(file, 14 + infoSize);
  return file + info + bits;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  Check(ok, "cannot write %s", path.c_str());
}

struct Pictured {
  Cartridge cartridge;
  PictureInfo size;
  std::string picture;  // the plain picture as a BMP file
};

Pictured CheckCartridge(const Cartridge& cartridge, const std::string& outputStem) {
  const std::string& path = cartridge.path;
  PictureInfo size;
  std::memset(&size, 0xCC, sizeof size);
  uint32_t result = Call(cartridge.Export(kGetPictureInfo), {cartridge.Name(), 0, 0, Arg(&size)});
  Check(result == 0, "GetPictureInfo on %s answered %d", path.c_str(),
        static_cast<int32_t>(result));
  Check(size.left == 0 && size.top == 0 && size.width > 0 && size.height > 0 &&
            size.horizontalDensity == 0 && size.verticalDensity == 0 &&
            (size.colourDepth == 8 || size.colourDepth == 24) && size.infoText == 0,
        "GetPictureInfo on %s filled %d,%d %dx%d depth %d", path.c_str(), size.left, size.top,
        size.width, size.height, size.colourDepth);
  std::string plain = TakePicture(cartridge, false, size);
  std::string withProgress = TakePicture(cartridge, true, size);
  if (!plain.empty()) WriteFile(outputStem + "-plain.bmp", plain);
  if (!withProgress.empty()) WriteFile(outputStem + "-progress.bmp", withProgress);
  std::printf("kivo_host: %s%s: %dx%d\n", path.c_str(), cartridge.wide ? " (wide)" : "", size.width,
              size.height);
  return {cartridge, size, plain};
}

// A cartridge whose name may lie outside the ANSI code page: through the wide twins where the
// plug-in has them, and through the eight exports where the name fits the code page. Writes
// OUTDIR\named-N-wide-*.bmp and OUTDIR\named-N-ansi-*.bmp.
void CheckNamedCartridge(const std::wstring& name, const std::string& outputStem) {
  BOOL lost = FALSE;
  int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0,
                                   nullptr, &lost);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, narrow.data(), length,
                      nullptr, &lost);
  narrow.resize(std::strlen(narrow.c_str()));
#if defined(_WIN64)
  CheckCartridge({narrow, name, true}, outputStem + "-wide");
#endif
  if (!lost) CheckCartridge({narrow, name, false}, outputStem + "-ansi");
}

struct PictureThreadWork {
  const std::vector<Pictured>* cartridges;
  std::size_t start;
  int mismatches;
};

constexpr int kThreadRounds = 3;

DWORD WINAPI PictureThread(LPVOID context) {
  auto* work = static_cast<PictureThreadWork*>(context);
  const std::vector<Pictured>& cartridges = *work->cartridges;
  for (int round = 0; round < kThreadRounds; ++round) {
    for (std::size_t i = 0; i < cartridges.size(); ++i) {
      const Pictured& cartridge = cartridges[(work->start + i) % cartridges.size()];
      if (TakePicture(cartridge.cartridge, false, cartridge.size) != cartridge.picture)
        ++work->mismatches;
    }
  }
  return 0;
}

// Two threads picture the cartridges at once from different starting points; each must get
// exactly the picture that the calls one after another gave.
void CheckConcurrentPictures(const std::vector<Pictured>& cartridges) {
  if (cartridges.size() < 2) return;
  PictureThreadWork work[2] = {{&cartridges, 0, 0}, {&cartridges, cartridges.size() / 2, 0}};
  HANDLE threads[2];
  for (int t = 0; t < 2; ++t)
    threads[t] = CreateThread(nullptr, 0, PictureThread, &work[t], 0, nullptr);
  for (HANDLE thread : threads) {
    Check(thread != nullptr && WaitForSingleObject(thread, 600000) == WAIT_OBJECT_0,
          "a picture thread did not end");
    if (thread != nullptr) CloseHandle(thread);
  }
  Check(work[0].mismatches == 0 && work[1].mismatches == 0,
        "pictures taken by two threads at once differ from those taken one after another "
        "(%d and %d)",
        work[0].mismatches, work[1].mismatches);
}

DWORD WINAPI IdleThread(LPVOID) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool threads = argc > 1 && std::strcmp(argv[1], "--threads") == 0;
  if (threads) ++first;
  if (argc <= first) {
    std::fprintf(stderr,
                 "usage: kivo_host [--threads] OUTDIR [CARTRIDGE...] [--named CARTRIDGE...]\n");
    return 2;
  }
  // Names outside the ANSI code page survive only in the wide command line.
  int wideCount = 0;
  LPWSTR* wideArguments = CommandLineToArgvW(GetCommandLineW(), &wideCount);
  if (wideArguments == nullptr || wideCount != argc) {
    std::printf("FAILED: the wide command line does not match the narrow one\n");
    return 1;
  }
  int plainEnd = argc;  // the plain cartridges end here, the named ones start after it
  for (int i = first + 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--named") == 0) {
      plainEnd = i;
      break;
    }
  }
  int named = std::min(plainEnd + 1, argc);
  std::string outputDir = argv[first];
  HMODULE module = LoadLibraryA(kModuleName);
  if (module == nullptr) {
    std::printf("FAILED: LoadLibraryA(\"%s\") failed with error %lu\n", kModuleName,
                static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  CheckExportsResolve(module);
  if (failures != 0) return 1;  // nothing below can be called safely

  // A thread started and ended while the library is loaded reaches its entry point too.
  HANDLE thread = CreateThread(nullptr, 0, IdleThread, nullptr, 0, nullptr);
  Check(thread != nullptr && WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0,
        "a thread did not run while %s was loaded", kModuleName);
  if (thread != nullptr) CloseHandle(thread);

  CheckPluginInfo();
  CheckIsSupported();
  CheckStubs();

  // Pictures first: the native run that they are compared with makes no failing calls.
  std::vector<Pictured> pictured;
  int cartridges = plainEnd - first - 1;
  for (int i = 1; i <= cartridges; ++i)
    pictured.push_back(
        CheckCartridge({argv[first + i], L"", false}, outputDir + "\\" + std::to_string(i)));
  for (int i = named; i < argc; ++i)
    CheckNamedCartridge(wideArguments[i], outputDir + "\\named-" + std::to_string(i - named + 1));
  LocalFree(wideArguments);
  if (threads) CheckConcurrentPictures(pictured);

  std::string missing = outputDir + "\\missing.pce";
  std::string empty = outputDir + "\\empty.nes";
  std::string tooShort = outputDir + "\\short.pce";
  WriteFile(empty, "");
  WriteFile(tooShort, std::string(16, '\0'));
  CheckFailures(missing, empty, tooShort);

  Check(FreeLibrary(module) != 0, "FreeLibrary failed");
  if (failures != 0) {
    std::printf("kivo_host: %d checks failed\n", failures.load());
    return 1;
  }
  std::printf(
      "kivo_host: %s answered every call as a viewer expects (%d cartridges, %d named "
      "outside ASCII%s)\n",
      kModuleName, cartridges, argc - named, threads ? ", two threads at once" : "");
  return 0;
}
