// The memory map, which fills the processor's page tables (cpu_bus.h) from the memories, and
// the bus functions for the I/O pages (0x2000-0x5FFF of banks 00-3F and 80-BF): each register
// address goes to the device that implements it, everything else is a plain stored byte.
#pragma once

#include <cstdint>

struct SfcMachine;

enum class SfcLayout { LoRom, HiRom };

// Maps every page of the address space for the layout (see the map in bus.cpp).
void SfcMapMemory(SfcMachine& m, SfcLayout layout);

uint8_t SfcIoRead(SfcMachine& m, uint32_t address);
void SfcIoWrite(SfcMachine& m, uint32_t address, uint8_t value);

// The stored byte of an I/O address (0x2000-0x5FFF).
inline uint32_t SfcIoIndex(uint32_t address) { return (address & 0xFFFF) - 0x2000; }
