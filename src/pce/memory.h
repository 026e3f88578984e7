// The PC-Engine's memory: card banks read from the image, the bank map the processor's
// mapping registers select from, work RAM, battery RAM, the I/O page's storage, and the
// bank-switching scheme of cards larger than 256 banks.
#pragma once

#include <cstdint>

#include "driver/emu.h"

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

struct PceMemoryState {
  uint8_t* RomBankList[kPceRomBankListSize];
  int32_t RomBankCount;   // the count mirroring works with
  int32_t RomMultiplier;  // 2 or more enables bank switching
  int32_t banksRead;      // banks actually in RomBankList
  uint8_t* WorkRam;
  uint8_t* BatteryRam;
  uint8_t* IoSpace;
  uint8_t* BankMap[256];
  char SaveFileName[kEmuPathSize];
  int32_t SaveWriteDisabled;
};

extern PceMemoryState PceMemory;

// Reads the card and its battery RAM and fills the bank map; 0, or -1 (partial state is left
// for PceMemoryRelease).
int32_t PceMemoryLoad(const char* path);
void PceMemoryRelease();
// A data write to a card bank: only the bank-switch addresses do anything.
void PceRomWrite(uint16_t address, uint8_t value);

int32_t PceMemorySaveState();
int32_t PceMemoryLoadState();
