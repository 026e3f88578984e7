// The HuC6280 processor: registers, the run loop that is also the machine's clock, data
// access through the eight mapping registers, interrupts and the processor's state chunk.
//
// Flags are kept unassembled: `ZeroValue` is the byte whose zero-ness is Z and `SignValue` the
// byte whose bit 7 is N; the other flags are one byte each (0 clear, non-zero set). The status
// byte exists only while it is pushed or pulled.
//
// Deliberate differences from the chip: fixed cycle counts per opcode (no penalties), the
// speed switches CSH/CSL change nothing (and cost nothing up to a limit per slice, see
// PceOpSpeedSwitch), and zero page and stack are always the first RAM bank.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/state.h"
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

// The three registers. The run loop keeps a copy of them in local variables, so that the
// compiler can hold them in host registers for a whole run instead of loading and storing them in
// the processor record on every instruction; the record holds them whenever anything outside the
// loop may look (slice ends, single steps, the state file). The flags and the stack pointer stay
// in the record: a flag is stored once per instruction, which costs a store as much as a register
// move, and read by a compare that takes memory as well, while every further host register the
// loop holds crowds out the ones its instructions need.
//
// Its members have no initialisers of their own: with them the processor record would place its
// first fields inside this struct's padding, and the run loop measured slower on that layout.
// Clearing the record (`PceCpu = {}`) zeroes them all the same.
struct PceRegs {
  uint8_t A, X, Y;
  // The run loop goes on while the instruction pointer is below this: the end of the current
  // page's storage while the slice has cycles left, the page start (below every pointer into
  // the page) once it has none, so one comparison covers both the page end and the slice end.
  // The loop holds it in a host register too.
  const uint8_t* runLimit;
  // Cycles left in the slice; the row that takes it below 0 ends the slice. Every row charges
  // it, so it is held in a host register along with the registers.
  int32_t CycleBudget;
};

// Copied field by field: a copy of the whole struct lets the compiler treat the loop's copy as
// one packed value, split and packed again on every instruction.
inline void PceCopyRegs(PceRegs& to, const PceRegs& from) {
  to.A = from.A;
  to.X = from.X;
  to.Y = from.Y;
  to.runLimit = from.runLimit;
  to.CycleBudget = from.CycleBudget;
}

// The processor record. The cycles per slice are a host setting and live in PceOptions.
struct PceCpuState : PceRegs {
  uint8_t S = 0;
  // FlagC is always 0 or 1, so that additions and rotations take it as it is.
  uint8_t FlagC = 0, ZeroValue = 0, FlagI = 0, FlagD = 0, FlagB = 0, FlagV = 0, SignValue = 0;
  uint16_t PC = 0;
  uint8_t Mpr[kPcePageCount] = {};
  uint8_t* PagePointer[kPcePageCount] = {};
  // The same storage split by what data access may do with it, so that the common case is one
  // test of a pointer: null in readPointer means the I/O page, null in writePointer means a
  // page whose writes call out (I/O, or a card bank that takes them as switch requests).
  const uint8_t* readPointer[kPcePageCount] = {};
  uint8_t* writePointer[kPcePageCount] = {};
  uint8_t IrqPending = 0, IrqMask = 0;

  // Where instructions are fetched from while the run loop holds the position as a host
  // pointer (it keeps PC itself only at slice ends): the end of the current page's 8 KB in its
  // storage, the storage address less the page's logical address, so that PC is one
  // subtraction away, and that logical address.
  const uint8_t* codeEnd = nullptr;
  uintptr_t codeOrigin = 0;
  uint16_t codeBase = 0;
  bool setPending = false;  // SET ran and PHP follows it: the pushed status byte shows bit 5
  int32_t freeRun = 0;      // speed switches run in this slice
  // The run loop met an instruction that must call out of the processor and left it to
  // PceRun, which runs it on the record (see PceRunsOnRecord).
  bool handOver = false;
};

extern PceCpuState PceCpu;

// Status byte bits.
constexpr uint8_t kPceStatusC = 0x01;
constexpr uint8_t kPceStatusZ = 0x02;
constexpr uint8_t kPceStatusI = 0x04;
constexpr uint8_t kPceStatusD = 0x08;
constexpr uint8_t kPceStatusB = 0x10;
constexpr uint8_t kPceStatusT = 0x20;
constexpr uint8_t kPceStatusV = 0x40;
constexpr uint8_t kPceStatusN = 0x80;

constexpr uint16_t kPceStackBase = 0x100;

// The status byte is put together only while it is pushed or pulled.
inline uint8_t PceCpuPackStatus(bool bit5) {
  uint8_t status = 0;
  if (PceCpu.FlagC) status |= kPceStatusC;
  if (PceCpu.ZeroValue == 0) status |= kPceStatusZ;
  if (PceCpu.FlagI) status |= kPceStatusI;
  if (PceCpu.FlagD) status |= kPceStatusD;
  if (PceCpu.FlagB) status |= kPceStatusB;
  if (bit5) status |= kPceStatusT;
  if (PceCpu.FlagV) status |= kPceStatusV;
  status |= PceCpu.SignValue & kPceStatusN;
  return status;
}

inline void PceCpuUnpackStatus(uint8_t status) {
  PceCpu.FlagC = status & kPceStatusC;
  PceCpu.ZeroValue = (status & kPceStatusZ) ? 0 : 2;
  PceCpu.FlagI = status & kPceStatusI;
  PceCpu.FlagD = status & kPceStatusD;
  PceCpu.FlagB = status & kPceStatusB;
  PceCpu.FlagV = status & kPceStatusV;
  PceCpu.SignValue = status & kPceStatusN;
}

inline void PceCpuPush(uint8_t value) {
  PceMemory.WorkRam[kPceStackBase + PceCpu.S] = value;
  --PceCpu.S;
}

inline uint8_t PceCpuPull() {
  ++PceCpu.S;
  return PceMemory.WorkRam[kPceStackBase + PceCpu.S];
}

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

// Pushes PC and the status byte and jumps through the vector.
void PceCpuInterrupt(uint16_t vector);
// The little-endian word at a logical address, read straight through the page pointer.
inline uint16_t PceCpuReadVector(uint16_t address) {
  const uint8_t* at = PceCpu.PagePointer[address >> 13] + (address & (kPcePageSize - 1));
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// Whether the instruction runs on the processor record (single steps, and instructions the run
// loop hands over) rather than on the run loop's local copy of the registers. The loop's copy
// must never go along into a call: any value that lives across a call needs one of the few
// registers a call preserves, and the compiler would keep the rest of the copy in memory. So in
// the loop every path that calls out (I/O, card writes, logging) hands the instruction over
// instead, to run again from its start on the record. The copy is a local variable, so once the
// instruction is inlined the compiler knows the answer and drops the path not taken.
inline bool PceRunsOnRecord(const PceRegs& r) { return &r == &PceCpu; }

// Leaves the instruction at `at` to PceRun and ends the loop: nothing of it has run yet.
inline const uint8_t* PceHandOver(const uint8_t* at, PceRegs& r) {
  PceCpu.handOver = true;
  r.runLimit = PceCpu.codeEnd - kPcePageSize;
  return at;
}

// The "PC-Engine CPU" chunk: registers, flags, the timer's fields and the interrupt bytes.
void PceCpuSerialize(StateIo& io);

// Instruction fetch. Handlers receive a host pointer to their opcode byte and read operands
// right behind it: up to four bytes past a page end come from the spare bytes behind the page's
// own storage (a card bank keeps a copy of the next bank's first bytes there). They return the
// pointer to the next opcode, so the loop never touches PC while a page runs straight on.

// Maps the logical address and makes its page the one instructions run from (`r` holds the
// loop's limit).
inline const uint8_t* PceCodeAt(uint16_t pc, PceRegs& r) {
  const uint8_t* page = PceCpu.PagePointer[pc >> 13];
  PceCpu.codeEnd = page + kPcePageSize;
  r.runLimit = r.CycleBudget >= 0 ? PceCpu.codeEnd : page;
  PceCpu.codeBase = static_cast<uint16_t>(pc & ~(kPcePageSize - 1));
  PceCpu.codeOrigin = reinterpret_cast<uintptr_t>(page) - PceCpu.codeBase;
  return page + (pc & (kPcePageSize - 1));
}

// The logical address of a pointer into the current page's storage (or just beyond its end).
inline uint16_t PceCodePc(const uint8_t* at) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(at) - PceCpu.codeOrigin);
}

// A jump to a logical address: a pointer step while it stays on the current page.
inline const uint8_t* PceCodeJump(uint16_t pc, PceRegs& r) {
  if (((pc ^ PceCpu.codeBase) & ~(kPcePageSize - 1)) == 0) [[likely]] {
    return reinterpret_cast<const uint8_t*>(PceCpu.codeOrigin + pc);
  }
  return PceCodeAt(pc, r);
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
inline const uint8_t* PceCodeRelative(const uint8_t* next, int displacement, PceRegs& r) {
  const uint8_t* page = PceCpu.codeEnd - kPcePageSize;
  std::ptrdiff_t offset = (next - page) + displacement;
  if (offset >= 0 && offset < static_cast<std::ptrdiff_t>(kPcePageSize)) [[likely]] {
    return page + offset;
  }
  return PceCodeAt(static_cast<uint16_t>(PceCodePc(next) + displacement), r);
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
