// The PC-Engine's bus: the card banks read from the image, the bank map the processor's
// mapping registers select from, work RAM, battery RAM, the I/O page's storage and its chips,
// and the bank-switching scheme of cards larger than 256 banks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/emu.h"
#include "driver/state.h"

struct PceMachine;

constexpr int kPceRomBankListSize = 1024;
constexpr uint32_t kPceBankSize = 0x2000;
constexpr uint32_t kPceBankSpare = 4;  // bytes after every block for fetches across its end
constexpr uint32_t kPceBankStorage = kPceBankSize + kPceBankSpare;
constexpr uint32_t kPceWorkRamSize = 4 * kPceBankSize;
// Each step of a copier header's multiplier adds this many banks; large cards switch as many.
constexpr int32_t kPceBanksPerMultiplier = 64;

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

// A zero-filled block of `size` bytes and the spare bytes behind it, or null.
uint8_t* PceMemoryAllocate(std::size_t size);
// Allocates the RAM blocks, reads the card and its battery RAM and fills the bank map; 0, or -1
// (partial state is left for PceMemoryRelease).
int32_t PceMemoryLoad(PceMachine& m, const char* path);
void PceMemoryRelease(PceMachine& m);
// Points a mapping register, and the processor's page pointers, at a bank.
void PceSetMpr(PceMachine& m, int page, uint8_t bank);
// The paths of data access that leave memory: the I/O page, and writes to card banks.
uint8_t PceReadDataOutside(PceMachine& m, uint16_t address);
void PceWriteDataOutside(PceMachine& m, uint16_t address, uint8_t value);
// A data write to a card bank: only the bank-switch addresses do anything.
void PceRomWrite(PceMachine& m, uint16_t address, uint8_t value);
// The I/O page (bank 0xFF): data accesses there reach the machine's chips.
uint8_t PceIoRead(PceMachine& m, uint16_t offset);
void PceIoWrite(PceMachine& m, uint16_t offset, uint8_t value);

// The "PC-Engine Memory" chunk: the RAM blocks and the mapping registers.
void PceMemorySerialize(PceMachine& m, StateIo& io);
