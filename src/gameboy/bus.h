// The processor's view of memory: sixteen 4 KB pages for everything below 0xFE00, call-outs to
// the devices for the OAM and the I/O page above it.
//
//   0000-3FFF ROM bank 0           8000-9FFF video RAM (bank 0/1)   C000-CFFF work RAM bank 0
//   4000-7FFF switchable ROM bank  A000-BFFF cartridge RAM or clock D000-DFFF work RAM bank 1..7
//   E000-FDFF echo of C000-DDFF    FE00-FE9F OAM                    FF00-FFFF I/O, high RAM, IE
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/state.h"

constexpr int kGbIoRegsSize = 512;

struct GbBusState {
  // The processor's view of memory below 0xFE00: sixteen 4 KB page pointers, set by the
  // cartridge's mapping and bank switches (cartridge.cpp) and left as they are by a
  // processor reset.
  uint8_t* GbPageTable[16];
  // Backing bytes of every I/O address without a device of its own (index: address & 0x1FF).
  uint8_t GbIoRegs[kGbIoRegsSize];
};

extern GbBusState GbBus;

// The chunk that opens a state file, "GAMEBOY State File": the mode bits in force, the speed
// factor and the plain I/O bytes.
void GbBusSerialize(StateIo& io);

uint8_t GbIoRead(uint16_t address);
void GbIoWrite(uint16_t address, uint8_t value);

// The page-table byte of an address below 0xFE00. The address comes pointer-wide with its
// upper bits clear, so the page index is a plain shift (measured: a 16-bit index cost a mask).
inline uint8_t& GbPageByte(std::size_t address) {
  return GbBus.GbPageTable[address >> 12][address & 0xFFF];
}

// Reads below 0xFE00 have no side effects, so they go straight through the page table.
inline uint8_t GbBusRead(uint16_t address) {
  std::size_t at = address;
  if (at < 0xFE00) return GbPageByte(at);
  return GbIoRead(address);
}

// Every write, routed through the whole chain: bank controller, cartridge RAM, page, device.
void GbBusWriteRouted(uint16_t address, uint8_t value);

// Video and work RAM (with its echo) are plain stores, picked out first with two unsigned
// comparisons so that the common writes need no call.
inline void GbBusWrite(uint16_t address, uint8_t value) {
  if (static_cast<uint16_t>(address - 0xC000) < 0x3E00 ||
      static_cast<uint16_t>(address - 0x8000) < 0x2000) {
    GbPageByte(address) = value;
    return;
  }
  GbBusWriteRouted(address, value);
}
