// The GAMEBOY cartridge and the memories behind the page table: ROM and RAM banks, video RAM,
// work RAM and the clock registers; battery files; the bank primitives that the bank
// controllers (mbc.cpp), the clock (clock.cpp) and the colour registers build on.
#pragma once

#include <cstdint>

#include "driver/emu.h"
#include "driver/state.h"

constexpr int32_t kGbRomBankSize = 16384;
constexpr int32_t kGbRamBankSize = 8192;
constexpr int32_t kGbPageSize = 4096;
constexpr int32_t kGbVramBankSize = 8192;
constexpr int32_t kGbWramSize = 32768;
constexpr int kGbClockRegisters = 5;  // seconds, minutes, hours, day low, day high

// Mode bits, in GbModeOptions (what the options allow) and GbCartFlags (what is in force).
constexpr int32_t kGbCartGrey = 0x1;        // grey shades instead of green
constexpr int32_t kGbCartColour = 0x2;      // colour mode
constexpr int32_t kGbCartSuperFrame = 0x4;  // 256 x 224 frame

enum GbController : int32_t { kGbNoController, kGbMbc1, kGbMbc2, kGbMbc3, kGbMbc5 };

struct GbCartType {
  uint8_t type = 0;
  GbController controller = kGbNoController;
  bool battery = false;
  bool clock = false;
  bool rumble = false;
};

// Set through options 24 and 25; host settings, kept across loads.
struct GbOptionsState {
  int32_t GbModeOptions = kGbCartColour;
};

extern GbOptionsState GbOptions;

// The bank controllers' writer for a cartridge without one (mbc.cpp).
void GbMbcIgnoreWrite(uint16_t address, uint8_t value);

struct GbCartridgeState {
  int32_t GbCartFlags;  // the mode bits in force for the loaded cartridge
  int32_t GbCartTypeCode;
  GbController GbCartController;
  bool GbCartRumble;
  int32_t GbRomBankCount, GbRamBankCount;
  uint8_t* GbRomBanks;    // GbRomBankCount banks of 16 KB, in file order
  uint8_t* GbRamBanks;    // GbRamBankCount banks of 8 KB
  uint8_t* GbVram;        // 2 banks of 8 KB
  uint8_t* GbWram;        // 8 banks of 4 KB
  uint8_t* GbClockPages;  // 5 pages of 4 KB, every byte of a page its register's value
  bool GbHasBattery, GbHasClock;
  int32_t GbMbcMode, GbRomBankHigh, GbRomBankLow, GbWramBank, GbClockSelect;
  int32_t GbClockFrames;
  char GbSavName[kEmuPathSize];
  char GbTimName[kEmuPathSize];
  int32_t GbSavWriteDisabled = -1, GbTimWriteDisabled = -1;
  // The writer GbMbcWrite uses; GbMapReset picks the loaded controller's. Tests may replace it.
  void (*GbMbcWriter)(uint16_t address, uint8_t value) = GbMbcIgnoreWrite;
};

extern GbCartridgeState GbCartridge;

// cartridge.cpp
int32_t GbLoadCartridge(const char* path);
void GbMapReset();
void GbFreeMemory();
void GbSelectRomBank(int32_t bank);
void GbSelectRamBank(int32_t bank);
void GbSelectClock(int32_t reg);
void GbCartRamWrite(uint16_t address, uint8_t value);
void GbVramBankSelect(uint8_t value);
void GbWramBankSelect(uint8_t value);
uint8_t GbWramBankRead();

// mbc.cpp: the cartridge type table and the bank controllers' register writes.
const GbCartType* GbFindCartType(uint8_t type);
void GbMbcWrite(uint16_t address, uint8_t value);
void GbMbcSelectWriter();

// clock.cpp: the cartridge clock, stepped on emulated frames.
void GbClockStep();
uint8_t GbClockRead(int reg);
void GbClockWrite(int reg, uint8_t value);
// Options 26..29: seconds, minutes, hours, day; only while a clock cartridge is loaded.
void GbClockSetOption(int32_t id, uint32_t value);

// cartridge.cpp: the "GAMEBOY Memory" chunk.
void GbMemorySerialize(StateIo& io);
