/* The native half of the Windows host test: makes exactly the calls kivo_host makes on
 * KIVO.SPI, in the same order, but on libkivo.so, and writes the pictures the same way
 * (OUTDIR/N-plain.bmp and OUTDIR/N-progress.bmp), so the two builds can be compared byte for
 * byte. The order matters: some console state lives on from one call to the next.
 *
 *   kivo_native_pictures OUTDIR [CARTRIDGE...]
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kivo.h"

static int32_t IgnoreProgress(int32_t position, int32_t total, int32_t userData) {
  (void)position;
  (void)total;
  (void)userData;
  return 1;
}

static void Put32(unsigned char *at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = (unsigned char)(value >> (8 * i));
}

static int WritePicture(const char *path, HLOCAL info, HLOCAL bits) {
  size_t infoSize = LocalSize(info), bitsSize = LocalSize(bits);
  unsigned char header[14] = {'B', 'M'};
  Put32(header + 2, (uint32_t)(sizeof header + infoSize + bitsSize));
  Put32(header + 10, (uint32_t)(sizeof header + infoSize));
  FILE *file = fopen(path, "wb");
  int ok = file != NULL && fwrite(header, 1, sizeof header, file) == sizeof header &&
           fwrite(LocalLock(info), 1, infoSize, file) == infoSize &&
           fwrite(LocalLock(bits), 1, bitsSize, file) == bitsSize;
  if (file != NULL) ok = fclose(file) == 0 && ok;
  if (!ok) fprintf(stderr, "kivo_native_pictures: cannot write %s\n", path);
  return ok;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: kivo_native_pictures OUTDIR [CARTRIDGE...]\n");
    return 2;
  }
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    KivoPictureInfo size;
    if (GetPictureInfo(argv[i], 0, 0, &size) != 0) {
      fprintf(stderr, "kivo_native_pictures: %s: GetPictureInfo failed\n", argv[i]);
      failed = 1;
    }
    static const char *const kinds[] = {"plain", "progress"};
    for (int k = 0; k < 2; ++k) {
      HLOCAL info = NULL, bits = NULL;
      if (GetPicture(argv[i], 0, 0, &info, &bits, k == 0 ? NULL : IgnoreProgress, 0x5A5A) != 0) {
        fprintf(stderr, "kivo_native_pictures: %s: GetPicture failed\n", argv[i]);
        failed = 1;
        continue;
      }
      char path[4096];
      snprintf(path, sizeof path, "%s/%d-%s.bmp", argv[1], i - 1, kinds[k]);
      if (!WritePicture(path, info, bits)) failed = 1;
      LocalFree(bits);
      LocalFree(info);
    }
  }
  return failed;
}
