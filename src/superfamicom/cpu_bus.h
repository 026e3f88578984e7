// The processor's view of the 24-bit address space: 2048 pages of 8 KB, each RAM, ROM or I/O,
// through the page tables of the processor (cpu.h). RAM and ROM are reached directly through the
// page's storage; only I/O pages call out.
//
// A 16-bit access to RAM or ROM is one step on the storage, its high byte the storage byte that
// follows, also at offset 0x1FFF: the memories are contiguous blocks with a spare byte at the
// end. On I/O pages a 16-bit read fetches the high byte first and a write stores the low byte
// first, so paired registers see their two bytes in that order.
//
// An I/O page has no storage: its data entry is null, so reads need one table look-up, the
// pointer they use anyway, to tell it from RAM and ROM. Writes look up a third table that holds
// the storage of RAM pages only, so that a write to RAM is one look-up too; only the rest look
// at the type, to tell I/O from ROM.
#pragma once

#include <cstdint>

#include "superfamicom/cpu.h"
#include "superfamicom/machine.h"

// Maps one page: its kind and its storage (null for I/O), in all three tables.
void SfcSetPage(SfcMachine& m, int page, SfcPageKind kind, uint8_t* storage);

// The I/O side of each access, kept out of line: the handlers keep only their RAM and ROM paths.
uint8_t SfcBusIoRead8(SfcMachine& m, uint32_t address);
void SfcBusIoWrite8(SfcMachine& m, uint32_t address, uint8_t value);
uint16_t SfcBusIoRead16(SfcMachine& m, uint32_t address);
void SfcBusIoWrite16(SfcMachine& m, uint32_t address, uint16_t value);

inline uint8_t SfcRead8(SfcMachine& m, uint32_t address) {
  const uint8_t* storage = m.cpu.pageData[address >> kSfcPageShift];
  if (storage == nullptr) [[unlikely]]
    return SfcBusIoRead8(m, address);
  return storage[address & kSfcPageMask];
}

inline void SfcWrite8(SfcMachine& m, uint32_t address, uint8_t value) {
  uint32_t page = address >> kSfcPageShift;
  uint8_t* storage = m.cpu.pageWrite[page];
  if (storage != nullptr) [[likely]] {
    storage[address & kSfcPageMask] = value;
  } else if (m.cpu.pageType[page] == kSfcPageIo) {
    SfcBusIoWrite8(m, address, value);
  }
}

inline uint16_t SfcRead16(SfcMachine& m, uint32_t address) {
  const uint8_t* storage = m.cpu.pageData[address >> kSfcPageShift];
  if (storage == nullptr) [[unlikely]]
    return SfcBusIoRead16(m, address);
  const uint8_t* at = storage + (address & kSfcPageMask);
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline void SfcWrite16(SfcMachine& m, uint32_t address, uint16_t value) {
  uint32_t page = address >> kSfcPageShift;
  uint8_t* storage = m.cpu.pageWrite[page];
  if (storage != nullptr) [[likely]] {
    uint8_t* at = storage + (address & kSfcPageMask);
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
  } else if (m.cpu.pageType[page] == kSfcPageIo) {
    SfcBusIoWrite16(m, address, value);
  }
}
