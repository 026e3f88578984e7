/* libkivo: the picture of a video-game cartridge image, for Linux hosts.
 *
 * The eight image-import plug-in functions of KIVO.SPI with C linkage, the four local-memory
 * calls a host needs to read and free the two blocks GetPicture returns, and two calls of
 * libkivo's own for file managers' thumbnailers (at the end).
 *
 *   HLOCAL info, bits;
 *   if (GetPicture("game.nes", 0, 0, &info, &bits, NULL, 0) == 0) {
 *     const unsigned char *header = LocalLock(info);  // 40-byte header + 256-entry palette
 *     const unsigned char *rows = LocalLock(bits);    // 8-bit indices, bottom line first
 *     ...
 *     LocalFree(bits);
 *     LocalFree(info);
 *   }
 *
 * The calls are reentrant: several threads may make pictures at once, each call on a machine of
 * its own, and a progress callback may call the library again.
 * Results: 0 success, -1 the file was not read, 4 out of memory.
 *
 * Diagnostics: none by default, since the host's standard output is its own. Set the
 * environment variable KIVO_LOG to "stderr", "stdout" or a file path (lines are appended,
 * the file is created readable by its owner only) to see the emulator's log.
 */
#ifndef KIVO_H
#define KIVO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* HLOCAL;

#pragma pack(push, 1)
typedef struct KivoPictureInfo {
  int32_t left, top, width, height;
  uint16_t horizontalDensity, verticalDensity;
  int16_t colourDepth;
  uint32_t infoText;
} KivoPictureInfo; /* 26 bytes */
#pragma pack(pop)

typedef int32_t (*KivoProgressCallback)(int32_t position, int32_t total, int32_t userData);

/* 0 "00IN", 1 version, 2 file filter, 3 filter description; returns the length stored. */
int32_t GetPluginInfo(int32_t infoNumber, char* buffer, int32_t bufferLength);
/* -1 when the name ends in a cartridge ending this library reads, else 0. */
int32_t IsSupported(const char* fileName, uint32_t fileHeadOrHandle);
/* Runs the cartridge to learn the picture's size. */
int32_t GetPictureInfo(const char* source, int32_t offset, uint32_t flags, KivoPictureInfo* info);
/* The picture as a DIB: info = header and palette (1064 bytes), bits = pixel rows. */
int32_t GetPicture(const char* source, int32_t offset, uint32_t flags, HLOCAL* infoHandle,
                   HLOCAL* bitsHandle, KivoProgressCallback progress, int32_t userData);
/* Not supported: each returns -1. */
int32_t GetPreview(const char* source, int32_t offset, uint32_t flags, HLOCAL* infoHandle,
                   HLOCAL* bitsHandle, KivoProgressCallback progress, int32_t userData);
int32_t GetArchiveInfo(const char* source, int32_t offset, uint32_t flags, HLOCAL* info);
int32_t GetFileInfo(const char* source, int32_t offset, const char* fileName, uint32_t flags,
                    void* info);
int32_t GetFile(const char* source, int32_t offset, char* destination, uint32_t flags,
                KivoProgressCallback progress, int32_t userData);

void* LocalLock(HLOCAL block);
int LocalUnlock(HLOCAL block);
size_t LocalSize(HLOCAL block);
HLOCAL LocalFree(HLOCAL block);

/* For thumbnailers; not part of the image-viewer interface, so KIVO.SPI lacks them. */
/* 1 when a thumbnailer should take the file for a cartridge (or a sound log): by its name as
 * IsSupported judges it or a SUPER FAMICOM name (.sfc, .fig), else by its first bytes (`head`
 * may be NULL); otherwise 0. */
int32_t KivoIsCartridge(const char* fileName, const unsigned char* head, size_t headSize);
/* The picture a file manager shows: GetPicture's run, with .sfc and .fig files loaded as
 * SUPER FAMICOM images, handing over the console's whole screen where it draws one, as a
 * 24-bit DIB (info = the 40-byte header alone, bits = rows of blue, green, red bytes, bottom
 * line first, each padded to four bytes); elsewhere the 8-bit picture GetPicture gives. Results
 * and blocks as GetPicture's. */
int32_t KivoGetFullPicture(const char* source, HLOCAL* infoHandle, HLOCAL* bitsHandle);

#ifdef __cplusplus
}
#endif

#endif
