// The SUPER FAMICOM's memories and the cartridge loader that fills them and, through the memory
// map, the page tables.
#pragma once

#include <cstdint>

#include "superfamicom/bus.h"

class StateIo;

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
  uint8_t* SfcIoRegs = nullptr;
  uint8_t* SfcRom = nullptr;
  uint8_t* SfcWram = nullptr;  // with one spare byte after the end
  uint8_t* SfcSram = nullptr;  // with one spare byte after the end
  int32_t SfcRomBanks = 0;
};

extern SfcMemoryState SfcMemory;

// The stored byte of an I/O address (0x2000-0x5FFF).
inline uint8_t& SfcIoReg(uint32_t address) { return SfcMemory.SfcIoRegs[SfcIoIndex(address)]; }

// Allocates the memories, which must be absent (a cleared machine), reads the image and its
// ".sav" file, chooses the layout and fills the page tables.
int32_t SfcCartLoad(const char* path);
// The layout the ROM-size bytes of the two header positions ask for (logs the choice).
SfcLayout SfcChooseLayout();
// Releases the four memories; tolerates what was never allocated.
void SfcFreeMemories();
// The "SUPER FAMICOM Memory" state chunk: its tag alone.
void SfcMemorySerialize(StateIo& io);
