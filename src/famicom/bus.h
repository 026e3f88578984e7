// The FAMICOM's memory: the blocks a cartridge load allocates (cartridge.cpp), the bank
// tables that state files index into, the processor's page table and the routing of its I/O
// window (bus.cpp).
//
// Processor map (2 KB pages):
//   0x0000-0x1FFF  internal RAM, repeated every 2 KB (pages 0-3; pages 4-11 too, for fetches)
//   0x2000-0x5FFF  I/O: video registers, sound, pads, mapper registers (FcIoRead / FcIoWrite)
//   0x6000-0x7FFF  battery RAM; 0x7000-0x77FF is the trainer when the cartridge has one
//   0x8000-0xFFFF  program ROM, as the mapper maps it
#pragma once

#include <cstdint>

#include "driver/emu.h"
#include "driver/state.h"

constexpr int32_t kFcRamSize = 0x800;
constexpr int32_t kFcVramSize = 0x8000;
constexpr int32_t kFcChr1kBufferSize = 0x2000;
constexpr int32_t kFcSramSize = 0x2000;
constexpr int32_t kFcTrainerSize = 512;
constexpr int32_t kFcPrgBankSize = 0x4000;
constexpr int32_t kFcChrBankSize = 0x2000;
constexpr int32_t kFcPatternPageSize = 0x1000;

constexpr int kFcPageShift = 11;
constexpr uint16_t kFcPageMask = 0x7FF;
constexpr int kFcCpuPageCount = 32;
constexpr int kFcPatternPages = 2;

// Bank-table slots beyond the cartridge's own banks.
constexpr int kFcMaxBanks = 256;
constexpr int kFcPrgSlotRam = 256;
constexpr int kFcPrgSlotSram = 257;
constexpr int kFcPrgSlotTrainer = 258;
constexpr int kFcPrgSlots = 259;
constexpr int kFcChrSlotVram = 256;  // four 8 KB quarters: 256..259
constexpr int kFcChrSlot1kBuffer = 260;
constexpr int kFcChrSlots = 261;

struct FcMemoryState {
  // Blocks a load allocates zero-filled and Unload frees.
  uint8_t* ram = nullptr;          // 2 KB internal RAM; zero page and stack address it directly
  uint8_t* vram = nullptr;         // 32 KB character RAM
  uint8_t* chr1kBuffer = nullptr;  // 1 KB VROM pieces, staged for the pattern pages
  uint8_t* sram = nullptr;         // battery RAM
  uint8_t* trainer = nullptr;      // a 2 KB page at 0x7000, when the cartridge has a trainer
  // Program slots: the cartridge's 16 KB banks, then RAM, battery RAM and the trainer.
  // Character slots: its 8 KB VROM banks, then the four character RAM quarters and the buffer.
  uint8_t* prgBanks[kFcPrgSlots] = {};
  uint8_t* chrBanks[kFcChrSlots] = {};
  // Page n covers addresses n x 2 KB .. n x 2 KB + 0x7FF; no entry is ever null once loaded.
  uint8_t* cpuPages[kFcCpuPageCount] = {};
  // The 4 KB pattern tables at PPU 0x0000 and 0x1000.
  uint8_t* patternPages[kFcPatternPages] = {};
  // Stands in for program memory that the cartridge does not provide: reads as zeros, and
  // only a state file that maps it below 0x8000 can have it written.
  uint8_t absentPage[0x800] = {};

  int32_t prgBankCount = 0;  // 16 KB banks
  int32_t chrBankCount = 0;  // 8 KB VROM banks
  int32_t mapperNumber = 0;
  int32_t hasBattery = 0;
  char savName[kEmuPathSize] = {};
  int32_t savWriteDisabled = -1;
};

struct FcMachine;

// bus.cpp
// Points the processor pages below 0x8000 at RAM, battery RAM and the trainer, and those
// above at absent memory until the mapper maps its banks.
void FcBusBuildMap(FcMemoryState& memory);
uint8_t FcIoRead(FcMachine& m, uint16_t address);
void FcIoWrite(FcMachine& m, uint16_t address, uint8_t value);

// The "FAMICOM Memory" chunk (RAM blocks, page indices, the mapper's fields).
void FcMemorySerialize(FcMachine& m, StateIo& io);
