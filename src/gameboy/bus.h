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

struct GbMachine;

struct GbBusState {
  // The processor's view of memory below 0xFE00: sixteen 4 KB page pointers, set by the
  // cartridge's mapping and bank switches (cartridge.cpp) and left as they are by a
  // processor reset.
  uint8_t* pageTable[16] = {};
  // Backing bytes of every I/O address without a device of its own (index: address & 0x1FF).
  uint8_t ioRegs[kGbIoRegsSize] = {};
};

// The chunk that opens a state file, "GAMEBOY State File": the mode bits in force, the speed
// factor and the plain I/O bytes.
void GbBusSerialize(GbMachine& m, StateIo& io);

uint8_t GbIoRead(GbMachine& m, uint16_t address);
void GbIoWrite(GbMachine& m, uint16_t address, uint8_t value);

// The page-table byte of an address below 0xFE00. The address comes pointer-wide with its
// upper bits clear, so the page index is a plain shift (measured: a 16-bit index cost a mask).
inline uint8_t& GbPageByte(GbBusState& bus, std::size_t address) {
  return bus.pageTable[address >> 12][address & 0xFFF];
}

// Reads below 0xFE00 have no side effects, so they go straight through the page table; video
// and work RAM (with its echo) are plain stores. Both are inline, in machine.h, which has the
// whole machine they need for the other addresses.
inline uint8_t GbBusRead(GbMachine& m, uint16_t address);
inline void GbBusWrite(GbMachine& m, uint16_t address, uint8_t value);

// Clocks from the start of the current tick to the bus access the processor is making, for
// the devices that the full model runs at the processor's clock. The running instruction is
// found behind the code window's position, which has moved past it. A write counts from the
// start of its machine cycle, a read from the end of it.
int32_t GbBusAccessClocks(const GbMachine& m, bool write);

// Every write, routed through the whole chain: bank controller, cartridge RAM, page, device.
void GbBusWriteRouted(GbMachine& m, uint16_t address, uint8_t value);
