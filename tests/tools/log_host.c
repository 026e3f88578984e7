/* A host program that uses its own standard output: it prints one line of its own around a
 * GetPicture call, so a test can see whether the library wrote anything beside it. */
#include <stdio.h>

#include "kivo.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s CARTRIDGE\n", argv[0]);
    return 2;
  }
  HLOCAL info = NULL, bits = NULL;
  int32_t result = GetPicture(argv[1], 0, 0, &info, &bits, NULL, 0);
  printf("host: GetPicture returned %d\n", (int)result);
  if (result == 0) {
    LocalFree(bits);
    LocalFree(info);
  }
  return result == 0 ? 0 : 1;
}
