/* Preloaded into 32-bit Wine when it runs under qemu-i386 (kernels built without 32-bit
 * support). Wine reserves its fixed address ranges with MAP_FIXED_NOREPLACE, which the qemu of
 * Debian 12 passes on as a mere hint: the mapping lands elsewhere and Wine cannot start. This
 * gives the flag its kernel meaning again: the exact address or EEXIST.
 *
 * Built freestanding (no C headers) so that no 32-bit development files are needed. The
 * 64-bit build of this file is an empty library: 64-bit processes (the Wine server) find it
 * through the same LD_PRELOAD and keep the kernel's own mmap. */
#if defined(__i386__)
typedef unsigned int SizeType;
#define MAP_FAILED_VALUE ((void *)-1)
#define MAP_FIXED_NOREPLACE_FLAG 0x100000
#define EEXIST_VALUE 17
#define RTLD_NEXT_HANDLE ((void *)-1l)

extern void *dlsym(void *handle, const char *name);
extern int munmap(void *address, SizeType length);
extern int *__errno_location(void);

typedef void *(*Mmap32)(void *, SizeType, int, int, int, long);
typedef void *(*Mmap64)(void *, SizeType, int, int, int, long long);

static void *KeepOnlyExact(void *got, void *wanted, SizeType length) {
  if (got == MAP_FAILED_VALUE || got == wanted) return got;
  munmap(got, length);
  *__errno_location() = EEXIST_VALUE;
  return MAP_FAILED_VALUE;
}

void *mmap(void *address, SizeType length, int protection, int flags, int file, long offset) {
  static Mmap32 next;
  if (next == 0) next = (Mmap32)dlsym(RTLD_NEXT_HANDLE, "mmap");
  if ((flags & MAP_FIXED_NOREPLACE_FLAG) == 0)
    return next(address, length, protection, flags, file, offset);
  return KeepOnlyExact(
      next(address, length, protection, flags & ~MAP_FIXED_NOREPLACE_FLAG, file, offset), address,
      length);
}

void *mmap64(void *address, SizeType length, int protection, int flags, int file,
             long long offset) {
  static Mmap64 next;
  if (next == 0) next = (Mmap64)dlsym(RTLD_NEXT_HANDLE, "mmap64");
  if ((flags & MAP_FIXED_NOREPLACE_FLAG) == 0)
    return next(address, length, protection, flags, file, offset);
  return KeepOnlyExact(
      next(address, length, protection, flags & ~MAP_FIXED_NOREPLACE_FLAG, file, offset), address,
      length);
}
#else
int kivoNoReplaceUnused;
#endif
