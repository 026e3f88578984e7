/* A Linux host that knows libkivo only by its header and file name: it loads the library,
 * resolves the exports and checks the answers a host relies on before it asks for pictures. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "kivo.h"

/* Loads the library given on the command line at run time and calls it through looked-up pointers.
   main first makes sure that the listed names exist, then compares the answers to a few calls.
   Check reports a failed condition and counts it in failures without stopping, so one run can show
   several faults. The exit status is 0 when all checks hold, 1 for a failed load or check and 2
   for wrong usage. */
static int failures = 0;

static void Check(int condition, const char *what) {
  if (!condition) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s LIBKIVO\n", argv[0]);
    return 2;
  }
  /* RTLD_NOW binds functions at once, so an unresolved one fails here and not in the middle of a
     check. */
  void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  const char *names[] = {"GetArchiveInfo", "GetFile", "GetFileInfo", "GetPicture",
                         "GetPictureInfo", "GetPluginInfo", "GetPreview", "IsSupported",
                         "LocalLock", "LocalUnlock", "LocalSize", "LocalFree"};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    Check(dlsym(library, names[i]) != NULL, names[i]);
  }

  typedef int32_t (*PluginInfoFn)(int32_t, char *, int32_t);
  typedef int32_t (*IsSupportedFn)(const char *, uint32_t);
  typedef int32_t (*ArchiveInfoFn)(const char *, int32_t, uint32_t, HLOCAL *);
  typedef int32_t (*PictureFn)(const char *, int32_t, uint32_t, HLOCAL *, HLOCAL *,
                               KivoProgressCallback, int32_t);
  /* ISO C defines no conversion from an object pointer to a function pointer, so each address is
     stored through a void ** view of the variable. */
  PluginInfoFn pluginInfo;
  IsSupportedFn isSupported;
  ArchiveInfoFn archiveInfo;
  PictureFn preview, picture;
  *(void **)&pluginInfo = dlsym(library, "GetPluginInfo");
  *(void **)&isSupported = dlsym(library, "IsSupported");
  *(void **)&archiveInfo = dlsym(library, "GetArchiveInfo");
  *(void **)&preview = dlsym(library, "GetPreview");
  *(void **)&picture = dlsym(library, "GetPicture");
  /* A missing name would leave a null pointer to call. */
  if (failures != 0) return 1;

  char buffer[64];
  Check(pluginInfo(0, buffer, sizeof buffer) == 4 && strcmp(buffer, "00IN") == 0, "info 0");
  Check(pluginInfo(1, buffer, sizeof buffer) == 17 && strcmp(buffer, "KIVO Version 0.21") == 0,
        "info 1");
  /* 45 characters and the terminator fit the 64-byte buffer, so no answer here is cut short. */
  Check(pluginInfo(2, buffer, sizeof buffer) == 45, "info 2");
  Check(pluginInfo(3, buffer, sizeof buffer) == 27, "info 3");
  Check(pluginInfo(4, buffer, sizeof buffer) == 0, "info 4");
  Check(isSupported("GAME.NES", 0) == -1 && isSupported("x.sfc", 0) == 0, "IsSupported");
  HLOCAL handle = NULL;
  Check(archiveInfo("x", 0, 0, &handle) == -1, "GetArchiveInfo");
  Check(preview("x", 0, 0, &handle, &handle, NULL, 0) == -1 && handle == NULL, "GetPreview");
  /* Nonzero starting values prove that the failed call set both handles to null. The && chain
     reads them only after the call has returned. */
  HLOCAL info = (HLOCAL)1, bits = (HLOCAL)2;
  Check(picture("/nonexistent/x.pce", 0, 0, &info, &bits, NULL, 0) == -1 && info == NULL &&
            bits == NULL,
        "GetPicture on a missing file");
  /* The looked-up pointers are invalid from here on. */
  dlclose(library);
  if (failures == 0) printf("libkivo: all exports answer as a host expects\n");
  return failures == 0 ? 0 : 1;
}
