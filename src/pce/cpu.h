// The HuC6280 processor: registers, the run loop that is also the machine's clock, data
// access through the eight mapping registers, interrupts and the processor's state chunk.
//
// Flags are kept unassembled: `zeroByte` is the byte whose zero-ness is Z and `signByte` the
// byte whose bit 7 is N; the other flags are one byte each (0 clear, non-zero set). The status
// byte exists only while it is pushed or pulled.
//
// Deliberate differences from the chip: fixed cycle counts per opcode (no penalties), the
// speed switches CSH/CSL change nothing (and cost nothing up to a limit per slice, see
// pce_cpu::SpeedSwitch), and zero page and stack are always the first RAM bank.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/code_window.h"
#include "driver/state.h"
#include "pce/bus.h"
#include "pce/cpu_state.h"
#include "pce/machine.h"

// The status byte is put together only while it is pushed or pulled.
inline uint8_t PceCpuPackStatus(PceMachine& m, bool bit5) {
  uint8_t status = 0;
  if (m.cpu.flagC) status |= kPceStatusC;
  if (m.cpu.zeroByte == 0) status |= kPceStatusZ;
  if (m.cpu.flagI) status |= kPceStatusI;
  if (m.cpu.flagD) status |= kPceStatusD;
  if (m.cpu.flagB) status |= kPceStatusB;
  if (bit5) status |= kPceStatusT;
  if (m.cpu.flagV) status |= kPceStatusV;
  status |= m.cpu.signByte & kPceStatusN;
  return status;
}

inline void PceCpuUnpackStatus(PceMachine& m, uint8_t status) {
  m.cpu.flagC = status & kPceStatusC;
  m.cpu.zeroByte = (status & kPceStatusZ) ? 0 : 2;
  m.cpu.flagI = status & kPceStatusI;
  m.cpu.flagD = status & kPceStatusD;
  m.cpu.flagB = status & kPceStatusB;
  m.cpu.flagV = status & kPceStatusV;
  m.cpu.signByte = status & kPceStatusN;
}

inline void PceCpuPush(PceMachine& m, uint8_t value) {
  m.memory.WorkRam[kPceStackBase + m.cpu.S] = value;
  --m.cpu.S;
}

inline uint8_t PceCpuPull(PceMachine& m) {
  ++m.cpu.S;
  return m.memory.WorkRam[kPceStackBase + m.cpu.S];
}

void PceReset(PceMachine& m);
void PceRun(PceMachine& m);
// Executes one instruction from PC and charges its cycles to CycleBudget (a jump onto itself
// runs all its repeats up to the slice end, see pce_cpu::Spin).
void PceCpuStep(PceMachine& m);
// Timer, line step and at most one interrupt; then the next slice's cycles.
void PceCpuSliceEnd(PceMachine& m);
// Steps the devices of the coming slice end ahead of it, for a wait loop that rides through
// slice ends (see driver/wait_loop.h); true when that slice end enters no interrupt and the run
// goes on, and then it is done.
bool PceCpuQuietSliceEnd(PceMachine& m);
void PceCpuSetSliceClock(PceMachine& m, uint32_t kilohertz);

// Data access by logical address: the I/O page calls out, RAM banks store, card banks see a
// write as a bank-switch request.
uint8_t PceReadData(PceMachine& m, uint16_t address);
void PceWriteData(PceMachine& m, uint16_t address, uint8_t value);

// Pushes PC and the status byte and jumps through the vector.
void PceCpuInterrupt(PceMachine& m, uint16_t vector);
// The little-endian word at a logical address, read straight through the page pointer.
inline uint16_t PceCpuReadVector(PceMachine& m, uint16_t address) {
  const uint8_t* at = m.cpu.PagePointer[address >> 13] + (address & (kPcePageSize - 1));
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// The "PC-Engine CPU" chunk: registers, flags, the timer's fields and the interrupt bytes.
void PceCpuSerialize(PceMachine& m, StateIo& io);

// Instruction fetch. Handlers receive a host pointer to their opcode byte and read operands
// right behind it; they return the pointer to the next opcode, so the loop never touches PC while
// a page runs straight on.
//
// The run loop tests the cycle budget alone, so that an instruction costs a load, a call and one
// comparison. Each handler returns where the next instruction starts and what it cost. The page
// end needs no test of its own while `at` lies below `limit`, a slice's cycles before `end`:
// every instruction costs at least one cycle per byte (the speed switches excepted, which check
// for themselves), and the budget never exceeds a slice, so the rest of the slice cannot carry
// `at` to `end`. Where `at` may come near `end` (a jump lands there, or the window opens there)
// the instruction adds kCpuCheckedSteps to its cycles: the loop ends at once, takes them back
// (PceCpuSettle) and runs instructions one at a time, each checked against the page end, until
// `at` is below `limit` again. A jump onto itself leaves the loop the same way.

// The budget after an instruction that left the loop: kCpuCheckedSteps taken back, the
// remaining repeats of a jump onto itself charged, and a wait loop's visit reported.
int32_t PceCpuSettle(PceMachine& m, int32_t budget);

// Points the window at PC's page and returns the position of PC in it.
const uint8_t* PceCpuOpenWindow(PceMachine& m, uint16_t pc);

// The window opened afresh from inside an instruction (the page may have been remapped, or the
// target lies on another page): the fast path ends when `at` lands at or past `limit`. The
// cycles are those beyond the instruction's own.
CpuNext PceCpuReopenWindow(PceMachine& m, uint16_t pc);

// The logical address of a position in the window (or just beyond its end).
inline uint16_t PceCpuPc(PceMachine& m, const uint8_t* at) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(at) - m.cpu.window.origin);
}

// Whether a host address lies in the window below `limit`.
inline bool PceCpuBelowLimit(PceMachine& m, uintptr_t at) {
  return at >= reinterpret_cast<uintptr_t>(m.cpu.window.start) &&
         at < reinterpret_cast<uintptr_t>(m.cpu.window.limit);
}

// A jump that lands on the window's page at or past `limit`, or on another page.
CpuNext PceCpuJumpFar(PceMachine& m, uint16_t pc);

// A jump to a logical address: a pointer step while it lands below `limit`. The cycles are
// those beyond the instruction's own.
inline CpuNext PceCpuJump(PceMachine& m, uint16_t pc) {
  uintptr_t target = m.cpu.window.origin + pc;
  if (PceCpuBelowLimit(m, target)) [[likely]]
    return {0, reinterpret_cast<const uint8_t*>(target)};
  return PceCpuJumpFar(m, pc);
}

// The target of a relative jump from `next`: a pointer step while it lands below `limit`.
inline CpuNext PceCpuJumpBy(PceMachine& m, const uint8_t* next, int displacement) {
  uintptr_t target = reinterpret_cast<uintptr_t>(next) + static_cast<uintptr_t>(displacement);
  if (PceCpuBelowLimit(m, target)) [[likely]]
    return {0, reinterpret_cast<const uint8_t*>(target)};
  return PceCpuJumpFar(m, static_cast<uint16_t>(PceCpuPc(m, next) + displacement));
}

// Instruction byte n of the instruction at `at`, for the one instruction longer than the spare
// bytes: beyond them the logical address is mapped afresh, so nothing is read outside storage.
inline uint8_t PceCpuCodeByte(PceMachine& m, const uint8_t* at, int n) {
  std::ptrdiff_t offset = at - m.cpu.window.start + n;
  if (offset < static_cast<std::ptrdiff_t>(kPcePageSize + kPceBankSpare)) return at[n];
  uint16_t pc = static_cast<uint16_t>(PceCpuPc(m, at) + n);
  return m.cpu.PagePointer[pc >> 13][pc & (kPcePageSize - 1)];
}

inline uint8_t PceReadData(PceMachine& m, uint16_t address) {
  uintptr_t origin = m.cpu.readOrigin[address >> 13];
  if (origin != 0) [[likely]]
    return *reinterpret_cast<const uint8_t*>(origin + address);
  return PceReadDataOutside(m, address);
}

inline void PceWriteData(PceMachine& m, uint16_t address, uint8_t value) {
  uintptr_t origin = m.cpu.writeOrigin[address >> 13];
  if (origin != 0) [[likely]] {
    *reinterpret_cast<uint8_t*>(origin + address) = value;
    return;
  }
  PceWriteDataOutside(m, address, value);
}
