// The picture processor's registers 0x2100-0x213F: the VRAM, OAM and CGRAM ports and the
// background settings the renderer reads. Every other register is stored for reading back.
#pragma once

#include <cstdint>

class StateIo;
struct SfcMachine;

constexpr uint32_t kSfcVramSize = 0x10000;
constexpr uint32_t kSfcOamSize = 0x220;  // 512 bytes used, plus the high table
constexpr int kSfcCgramColours = 256;
constexpr int32_t kSfcLineBufferPitch = 400;
constexpr uint32_t kSfcLineBufferSize = 400 * 400;
constexpr int32_t kSfcLineBufferMargin = 16;  // bytes left of picture column 0
constexpr int kSfcBackgrounds = 4;

// VRAM, OAM and the line buffer are allocated by Load (SfcPpuAlloc) and released by Unload.
struct SfcPpuState {
  uint8_t* vram = nullptr;
  uint8_t* oam = nullptr;
  uint16_t cgram[kSfcCgramColours] = {};
  uint8_t* lineBuffer = nullptr;

  uint16_t vramAddress = 0;    // in words
  uint8_t vramMode = 0;        // the last byte written to 0x2115
  uint16_t vramIncrement = 0;  // words per step; none until the game writes 0x2115
  uint8_t oamAddress = 0;      // in words
  uint8_t oamLatch = 0;        // 1: the next OAM byte is the second of its pair
  uint8_t cgramAddress = 0;
  uint8_t cgramLatch = 0;    // 1: the next colour byte is the high one
  uint8_t counterLatch = 0;  // 1: the next 0x213D read gives the line's bit 8
  uint16_t bgMapBase[kSfcBackgrounds] = {};
  uint16_t bgCharBase[kSfcBackgrounds] = {};
  uint16_t bgHScroll[kSfcBackgrounds] = {};
  uint16_t bgVScroll[kSfcBackgrounds] = {};
};

// Allocates OAM, VRAM and the line buffer, then resets; -1 when an allocation fails.
int32_t SfcPpuAlloc(SfcMachine& m);
void SfcPpuReset(SfcMachine& m);
void SfcPpuFree(SfcMachine& m);
uint8_t SfcPpuRead(SfcMachine& m, uint32_t address);
void SfcPpuWrite(SfcMachine& m, uint32_t address, uint8_t value);
// The "SUPER FAMICOM Video" state chunk: its tag alone.
void SfcPpuSerialize(StateIo& io);
