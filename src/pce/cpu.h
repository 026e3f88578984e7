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

#include <cstddef>
#include <cstdint>

#include "pce/memory.h"

constexpr int kPcePageCount = 8;
constexpr uint32_t kPcePageSize = 0x2000;
constexpr int32_t kPceDefaultSliceCycles = 192;  // 7372.8 kHz at 38400 slices a second
constexpr int32_t kPceSlicesPerSecond = 38400;
// Speed switches cost no cycles; past this many in one slice each costs one (see
// PceOpSpeedSwitch).
constexpr int32_t kPceFreeRunLimit = 1024;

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

  // Where instructions are fetched from while the run loop holds the position as a host
  // pointer (it keeps PC itself only at slice ends): the end of the current page's 8 KB in its
  // storage, and the storage address less the page's logical address, so that PC is one
  // subtraction away.
  const uint8_t* codeEnd;
  uintptr_t codeOrigin;
  // The run loop goes on while the instruction pointer is below this: codeEnd while the slice
  // has cycles left, the page start (below every pointer into the page) once it has none, so
  // one comparison covers both the page end and the slice end.
  const uint8_t* runLimit;
  bool setPending;  // SET ran and PHP follows it: the pushed status byte shows bit 5
  int32_t freeRun;  // speed switches run in this slice
};

extern PceCpuState PceCpu;

void PceReset();
void PceRun();
// Executes one instruction from PC and charges its cycles to CycleBudget (a branch onto itself
// runs all its repeats up to the slice end, see PceCpuSpin).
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

// Instruction fetch. Handlers receive a host pointer to their opcode byte and read operands
// right behind it: up to four bytes past a page end come from the spare bytes behind the page's
// own storage (a card bank keeps a copy of the next bank's first bytes there). They return the
// pointer to the next opcode, so the loop never touches PC while a page runs straight on.

// Maps the logical address and makes its page the one instructions run from.
inline const uint8_t* PceCodeAt(uint16_t pc) {
  const uint8_t* page = PceCpu.PagePointer[pc >> 13];
  PceCpu.codeEnd = page + kPcePageSize;
  PceCpu.runLimit = PceCpu.CycleBudget >= 0 ? PceCpu.codeEnd : page;
  PceCpu.codeOrigin = reinterpret_cast<uintptr_t>(page) - (pc & ~(kPcePageSize - 1));
  return page + (pc & (kPcePageSize - 1));
}

// The logical address of a pointer into the current page's storage (or just beyond its end).
inline uint16_t PceCodePc(const uint8_t* at) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(at) - PceCpu.codeOrigin);
}

// A jump to a logical address: a pointer step while it stays on the current page.
inline const uint8_t* PceCodeJump(uint16_t pc) {
  uintptr_t target = PceCpu.codeOrigin + pc;
  if (reinterpret_cast<uintptr_t>(PceCpu.codeEnd) - target - 1 < kPcePageSize) {
    return reinterpret_cast<const uint8_t*>(target);
  }
  return PceCodeAt(pc);
}

// Instruction byte n of the instruction at `at`, for the one instruction longer than the spare
// bytes: beyond them the logical address is mapped afresh, so nothing is read outside storage.
inline uint8_t PceCodeByte(const uint8_t* at, int n) {
  std::ptrdiff_t offset = at - (PceCpu.codeEnd - kPcePageSize) + n;
  if (offset < static_cast<std::ptrdiff_t>(kPcePageSize + kPceBankSpare)) return at[n];
  uint16_t pc = static_cast<uint16_t>(PceCodePc(at) + n);
  return PceCpu.PagePointer[pc >> 13][pc & (kPcePageSize - 1)];
}

// The target of a relative jump from `next`: a pointer step while it stays on the page.
inline const uint8_t* PceCodeRelative(const uint8_t* next, int displacement) {
  const uint8_t* page = PceCpu.codeEnd - kPcePageSize;
  std::ptrdiff_t offset = (next - page) + displacement;
  if (offset >= 0 && offset < static_cast<std::ptrdiff_t>(kPcePageSize)) return page + offset;
  return PceCodeAt(static_cast<uint16_t>(PceCodePc(next) + displacement));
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
