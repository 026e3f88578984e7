// The picture processor's registers 0x2100-0x213F: the VRAM, OAM and CGRAM ports and the
// background settings the renderer reads. Every other register is stored for reading back.
#pragma once

#include <cstdint>

constexpr uint32_t kSfcVramSize = 0x10000;
constexpr uint32_t kSfcOamSize = 0x220;  // 512 bytes used, plus the high table
constexpr int kSfcCgramColours = 256;
constexpr int32_t kSfcLineBufferPitch = 400;
constexpr uint32_t kSfcLineBufferSize = 400 * 400;
constexpr int32_t kSfcLineBufferMargin = 16;  // bytes left of picture column 0
constexpr int kSfcBackgrounds = 4;

extern uint8_t* SfcVram;
extern uint8_t* SfcOam;
extern uint16_t SfcCgram[kSfcCgramColours];
extern uint8_t* SfcLineBuffer;

extern uint16_t SfcVramAddress;
extern uint8_t SfcVramMode;
extern uint16_t SfcVramIncrement;
extern uint8_t SfcOamAddress;
extern uint8_t SfcOamLatch;
extern uint8_t SfcCgramAddress;
extern uint8_t SfcCgramLatch;
extern uint8_t SfcCounterLatch;
extern uint16_t SfcBgMapBase[kSfcBackgrounds];
extern uint16_t SfcBgCharBase[kSfcBackgrounds];
extern uint16_t SfcBgHScroll[kSfcBackgrounds];
extern uint16_t SfcBgVScroll[kSfcBackgrounds];

// Allocates OAM, VRAM and the line buffer, then resets; -1 when an allocation fails.
int32_t SfcPpuAlloc();
void SfcPpuReset();
void SfcPpuFree();
uint8_t SfcPpuRead(uint32_t address);
void SfcPpuWrite(uint32_t address, uint8_t value);
