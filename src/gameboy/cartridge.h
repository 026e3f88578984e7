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

// Mode bits, in GbModeOptions (what the options allow) and cartFlags (what is in force).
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

// Set through options 24 and 25, when the machine is built.
struct GbOptionsState {
  int32_t GbModeOptions = kGbCartColour;
};

struct GbMachine;

// The bank controllers' writer for a cartridge without one (mbc.cpp).
void GbMbcIgnoreWrite(GbMachine& m, uint16_t address, uint8_t value);

struct GbCartridgeState {
  int32_t cartFlags = 0;  // the mode bits in force for the loaded cartridge
  int32_t cartTypeCode = 0;
  GbController cartController = kGbNoController;
  bool cartRumble = false;
  int32_t romBankCount = 0, ramBankCount = 0;
  uint8_t* romBanks = nullptr;    // romBankCount banks of 16 KB, in file order
  uint8_t* ramBanks = nullptr;    // ramBankCount banks of 8 KB
  uint8_t* vram = nullptr;        // 2 banks of 8 KB
  uint8_t* wram = nullptr;        // 8 banks of 4 KB
  uint8_t* clockPages = nullptr;  // 5 pages of 4 KB, every byte of a page its register's value
  bool hasBattery = false, hasClock = false;
  int32_t mbcMode = 0, romBankHigh = 0, romBankLow = 0, wramBank = 0, clockSelect = 0;
  int32_t clockFrames = 0;
  char savName[kEmuPathSize] = {};
  char timName[kEmuPathSize] = {};
  int32_t savWriteDisabled = -1, timWriteDisabled = -1;
  // The writer GbMbcWrite uses; GbMapReset picks the loaded controller's. Tests may replace it.
  void (*mbcWriter)(GbMachine& m, uint16_t address, uint8_t value) = GbMbcIgnoreWrite;
};

// cartridge.cpp
int32_t GbLoadCartridge(GbMachine& m, const char* path);
void GbMapReset(GbMachine& m);
void GbFreeMemory(GbMachine& m);
void GbSelectRomBank(GbMachine& m, int32_t bank);
void GbSelectRamBank(GbMachine& m, int32_t bank);
void GbSelectClock(GbMachine& m, int32_t reg);
void GbCartRamWrite(GbMachine& m, uint16_t address, uint8_t value);
void GbVramBankSelect(GbMachine& m, uint8_t value);
void GbWramBankSelect(GbMachine& m, uint8_t value);
uint8_t GbWramBankRead(const GbCartridgeState& cartridge);

// mbc.cpp: the cartridge type table and the bank controllers' register writes.
const GbCartType* GbFindCartType(uint8_t type);
void GbMbcWrite(GbMachine& m, uint16_t address, uint8_t value);
void GbMbcSelectWriter(GbCartridgeState& cartridge);

// clock.cpp: the cartridge clock, stepped on emulated frames.
void GbClockStep(GbCartridgeState& cartridge);
uint8_t GbClockRead(const GbCartridgeState& cartridge, int reg);
void GbClockWrite(GbCartridgeState& cartridge, int reg, uint8_t value);
// Options 26..29: seconds, minutes, hours, day; only while a clock cartridge is loaded.
void GbClockSetOption(GbCartridgeState& cartridge, int32_t id, uint32_t value);

// cartridge.cpp: the "GAMEBOY Memory" chunk.
void GbMemorySerialize(GbMachine& m, StateIo& io);
