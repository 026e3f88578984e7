// Line timing of the FAMICOM. The video registers are not modelled yet: the line counter
// drives the frame hook, and register accesses read 0.
#include "famicom/ppu.h"

#include <cstring>

#include "driver/frame.h"

int32_t FcLine = -1;
int32_t PpuCurLine = kFcIdleLine;
int32_t PpuNextLine = kFcIdleNextLine;
int32_t PpuRendering = 0;
int32_t PpuVblankHold = 0;
int32_t PpuScrollYCounter = 0;
uint8_t PpuCtrl = 0, PpuMask = 0, PpuStatus = 0, OamAddr = 0, PpuScrollX = 0, PpuScrollY = 0;
uint16_t PpuVramAddr = 0;
int32_t PpuScrollLatch = -1;
int32_t PpuAddrLatch = 0;
int32_t PpuReadNoAdvance = 0;
int32_t PpuNameTableSelect = 0;
int32_t PpuAddrIncrement = 1;
int32_t PpuSpritePatternTable = 0;
int32_t PpuBgPatternTable = 0;
int32_t PpuMirroring = 0;
int32_t PpuScreens = 2;
uint8_t FcPpuRam[kFcPpuRamSize] = {};
uint8_t* const FcPalette = FcPpuRam + kFcPaletteOffset;
uint8_t* FcNameTables[8] = {};
uint8_t FcOam[256] = {};

int32_t FcLineStep() {
  ++FcLine;
  if (FcLine == kFcFrameHookLine) {
    FrameHook(kFcScreenWidth, kFcVisibleLines);
    return 0;
  }
  if (FcLine >= 260) FcLine = -2;
  return 0;
}

uint8_t FcPpuRead(uint16_t) { return 0; }
void FcPpuWrite(uint16_t, uint8_t) {}
void FcSpriteDma(const uint8_t* source) { std::memcpy(FcOam, source, sizeof FcOam); }
uint8_t FcPpuMemRead(uint16_t) { return 0; }
void FcPpuMemWrite(uint16_t, uint8_t) {}
void FcSetMirroring(int32_t value) { PpuMirroring = value; }
void FcSetScreens(int32_t count) { PpuScreens = count; }
int32_t FcPpuInit() { return 0; }
void FcPpuReset() {}
void FcPpuFree() {}
int32_t FcPpuLoadState() { return 0; }
int32_t FcPpuSaveState() { return 0; }
void FcPpuCatchUp() {}
