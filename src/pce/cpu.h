// The HuC6280 processor: registers, the run loop that is also the machine's clock, data
// access through the eight mapping registers, interrupts and the processor's state chunk.
//
// Flags are kept unassembled: `ZeroValue` is the byte whose zero-ness is Z and `SignValue` the
// byte whose bit 7 is N; the other flags are one byte each (0 clear, non-zero set). The status
// byte exists only while it is pushed or pulled.
//
// Deliberate differences from the chip: fixed cycle counts per opcode (no penalties), the
// speed switches CSH/CSL do nothing, and zero page and stack are always the first RAM bank.
#pragma once

#include <cstdint>

#include "pce/memory.h"

constexpr int kPcePageCount = 8;
constexpr uint32_t kPcePageSize = 0x2000;
constexpr int32_t kPceDefaultSliceCycles = 192;  // 7372.8 kHz at 38400 slices a second
constexpr int32_t kPceSlicesPerSecond = 38400;

// Interrupt request and disable bits (IrqPending, IrqMask).
constexpr uint8_t kPceIrq2 = 0x1;
constexpr uint8_t kPceIrq1 = 0x2;  // video
constexpr uint8_t kPceIrqTimer = 0x4;

constexpr uint16_t kPceVectorIrq2 = 0xFFF6;  // also BRK
constexpr uint16_t kPceVectorIrq1 = 0xFFF8;
constexpr uint16_t kPceVectorTimer = 0xFFFA;
constexpr uint16_t kPceVectorReset = 0xFFFE;

struct PceCpuState {
  uint8_t A, X, Y, S;
  uint16_t PC;
  uint8_t FlagC, ZeroValue, FlagI, FlagD, FlagB, FlagV, SignValue;
  uint8_t Mpr[kPcePageCount];
  uint8_t* PagePointer[kPcePageCount];
  // The same storage split by what data access may do with it, so that the common case is one
  // test of a pointer: null in readPointer means the I/O page, null in writePointer means a
  // page whose writes call out (I/O, or a card bank that takes them as switch requests).
  const uint8_t* readPointer[kPcePageCount];
  uint8_t* writePointer[kPcePageCount];
  uint8_t IrqPending, IrqMask;
  int32_t CycleBudget;
  int32_t SliceCycles = kPceDefaultSliceCycles;

  // Decoding of the instruction in flight.
  const uint8_t* fetchBase;  // storage of the opcode's page
  uint32_t fetchOffset;      // next instruction byte, counted from fetchBase
  bool setPending;           // SET ran: the next instruction may run in T mode
  bool afterSet;             // the instruction in flight follows SET
};

extern PceCpuState PceCpu;

void PceReset();
void PceRun();
// Executes one instruction and charges its cycles to CycleBudget.
void PceCpuStep();
// Timer, line step and at most one interrupt; then the next slice's cycles.
void PceCpuSliceEnd();
void PceCpuSetSliceClock(uint32_t kilohertz);

// Data access by logical address: the I/O page calls out, RAM banks store, card banks see a
// write as a bank-switch request.
uint8_t PceReadData(uint16_t address);
void PceWriteData(uint16_t address, uint8_t value);
// The paths of data access that leave memory: the I/O page, and writes to card banks.
uint8_t PceReadDataOutside(uint16_t address);
void PceWriteDataOutside(uint16_t address, uint8_t value);
void PceSetMpr(int page, uint8_t bank);

uint8_t PceCpuPackStatus(bool bit5);
void PceCpuUnpackStatus(uint8_t status);
void PceCpuPush(uint8_t value);
uint8_t PceCpuPull();
// Pushes PC and the status byte and jumps through the vector.
void PceCpuInterrupt(uint16_t vector);
// The little-endian word at a logical address, read straight through the page pointer.
uint16_t PceCpuReadVector(uint16_t address);

int32_t PceCpuSaveState();
int32_t PceCpuLoadState();

// The next instruction byte. Bytes just past the end of a page come from the spare bytes behind
// the page's own storage (a card bank keeps a copy of the next bank's first bytes there);
// beyond those spare bytes the logical address is mapped afresh, so a long instruction at a page
// end never reads outside its storage.
inline uint8_t PceFetch() {
  uint16_t pc = PceCpu.PC++;
  uint32_t offset = PceCpu.fetchOffset++;
  if (offset < kPcePageSize + kPceBankSpare) return PceCpu.fetchBase[offset];
  return PceCpu.PagePointer[pc >> 13][pc & (kPcePageSize - 1)];
}

inline uint8_t PceReadData(uint16_t address) {
  const uint8_t* page = PceCpu.readPointer[address >> 13];
  if (page != nullptr) [[likely]] return page[address & (kPcePageSize - 1)];
  return PceReadDataOutside(address);
}

inline void PceWriteData(uint16_t address, uint8_t value) {
  uint8_t* page = PceCpu.writePointer[address >> 13];
  if (page != nullptr) [[likely]] {
    page[address & (kPcePageSize - 1)] = value;
    return;
  }
  PceWriteDataOutside(address, value);
}
