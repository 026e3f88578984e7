// The SUPER FAMICOM's memories and the cartridge loader that fills them and, through the memory
// map, the page tables.
#pragma once

#include <cstdint>

#include "superfamicom/bus.h"

class StateIo;
struct SfcMachine;

constexpr uint32_t kSfcIoSize = 0x4000;     // one byte per I/O address 0x2000-0x5FFF
constexpr uint32_t kSfcRomSize = 0x800000;  // 8 MB
constexpr uint32_t kSfcWramSize = 0x20000;  // 128 KB
constexpr uint32_t kSfcSramSize = 0x80000;  // 512 KB
constexpr uint32_t kSfcBankSize = 0x2000;   // the unit an image is counted in
constexpr int32_t kSfcMaxRomBanks = kSfcRomSize / kSfcBankSize;
constexpr uint32_t kSfcSaveSize = 0x2000;  // bytes a ".sav" file supplies
constexpr long kSfcCopierHeaderSize = 512;

// The memories, owned from Load to Unload; null while absent.
struct SfcMemoryState {
  uint8_t* ioRegs = nullptr;
  uint8_t* rom = nullptr;
  uint8_t* wram = nullptr;  // with one spare byte after the end
  uint8_t* sram = nullptr;  // with one spare byte after the end
  int32_t romBanks = 0;
};

// The stored byte of an I/O address (0x2000-0x5FFF).
inline uint8_t& SfcIoReg(SfcMemoryState& memory, uint32_t address) {
  return memory.ioRegs[SfcIoIndex(address)];
}

// Allocates the memories, which must be absent (a fresh machine), reads the image and its
// ".sav" file, chooses the layout and fills the page tables.
int32_t SfcCartLoad(SfcMachine& m, const char* path);
// The layout the ROM-size bytes of the two header positions ask for (logs the choice).
SfcLayout SfcChooseLayout(SfcMachine& m);
// Releases the four memories; tolerates what was never allocated.
void SfcFreeMemories(SfcMachine& m);
// The "SUPER FAMICOM Memory" state chunk: its tag alone.
void SfcMemorySerialize(StateIo& io);
