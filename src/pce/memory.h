// The PC-Engine's memory: card banks read from the image, the bank map the processor's
// mapping registers select from, work RAM, battery RAM, the I/O page's storage, and the
// bank-switching scheme of cards larger than 256 banks.
#pragma once

#include <cstdint>

#include "driver/emu.h"
#include "driver/state.h"

constexpr int kPceRomBankListSize = 1024;
constexpr uint32_t kPceBankSize = 0x2000;
constexpr uint32_t kPceBankSpare = 4;  // bytes after every block for fetches across its end
constexpr uint32_t kPceBankStorage = kPceBankSize + kPceBankSpare;
constexpr uint32_t kPceWorkRamSize = 4 * kPceBankSize;

// Bank numbers with fixed storage.
constexpr uint8_t kPceBankBattery = 0xF7;
constexpr uint8_t kPceBankRam = 0xF8;  // 0xF8..0xFB: work RAM
constexpr uint8_t kPceBankRamLast = 0xFB;
constexpr uint8_t kPceBankIo = 0xFF;

// The blocks are allocated by PceMemoryLoad and freed by PceMemoryRelease.
struct PceMemoryState {
  uint8_t* RomBankList[kPceRomBankListSize] = {};
  int32_t RomBankCount = 0;   // the count mirroring works with
  int32_t RomMultiplier = 0;  // 2 or more enables bank switching
  int32_t banksRead = 0;      // banks actually in RomBankList
  uint8_t* WorkRam = nullptr;
  uint8_t* BatteryRam = nullptr;
  uint8_t* IoSpace = nullptr;
  uint8_t* BankMap[256] = {};
  char SaveFileName[kEmuPathSize] = {};
  int32_t SaveWriteDisabled = 0;
};

extern PceMemoryState PceMemory;

// Reads the card and its battery RAM and fills the bank map; 0, or -1 (partial state is left
// for PceMemoryRelease).
int32_t PceMemoryLoad(const char* path);
void PceMemoryRelease();
// A data write to a card bank: only the bank-switch addresses do anything.
void PceRomWrite(uint16_t address, uint8_t value);

// The "PC-Engine Memory" chunk: the RAM blocks and the mapping registers.
void PceMemorySerialize(StateIo& io);
