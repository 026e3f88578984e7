// The FAMICOM's 6502 processor and its run loop. Registers and flags are plain bytes of the
// machine; the status byte exists only while it is pushed or pulled. Memory is a table of 32
// page pointers (2 KB each): RAM and ROM never leave the core, and only the I/O window
// 0x2000-0x7FFF and writes to 0x8000-0xFFFF call out through the machine's `bus`.
#pragma once

#include <cstdint>
#include <limits>

#include "driver/code_window.h"
#include "driver/state.h"
#include "driver/wait_loop.h"
#include "famicom/bus.h"

constexpr int32_t kFcCyclesPerLine = 113;
constexpr int32_t kFcInterruptCycles = 7;  // an NMI or IRQ entry on the real chip
constexpr uint32_t kFcIntIrq = 0x1;
constexpr uint32_t kFcIntNmi = 0x2;

constexpr uint8_t kFcStatusC = 0x01;
constexpr uint8_t kFcStatusZ = 0x02;
constexpr uint8_t kFcStatusI = 0x04;
constexpr uint8_t kFcStatusD = 0x08;
constexpr uint8_t kFcStatusB = 0x10;
constexpr uint8_t kFcStatusUnused = 0x20;
constexpr uint8_t kFcStatusV = 0x40;
constexpr uint8_t kFcStatusN = 0x80;

constexpr uint16_t kFcVectorNmi = 0xFFFA;
constexpr uint16_t kFcVectorReset = 0xFFFC;
constexpr uint16_t kFcVectorIrq = 0xFFFE;
constexpr uint8_t kFcOpcodeWait = 0x02;

struct FcCpuState {
  uint16_t PC = 0;
  uint8_t A = 0, X = 0, Y = 0, S = 0;
  uint8_t flagC = 0;  // 0 or 1
  uint8_t zeroByte = 0;  // the last result byte: Z is set when it is 0
  uint8_t flagI = 0, flagD = 0, flagB = 0, flagV = 0;
  uint8_t signByte = 0;  // bit 7 is the flag (the last result byte)
  uint32_t IntPending = 0;
  int32_t CyclesLeft = 0;
  // The code window over PC's page (driver/code_window.h), while a slice runs; outside a
  // slice `PC` is the program counter.
  CodeWindow window;
  // The run loop goes on unchecked while CyclesLeft >= fastFloor: 0 while `window.at` lies
  // below `window.limit`, else a value no budget reaches, which sends every instruction
  // through the page-end checks.
  int32_t fastFloor = 0;
  // The wait-loop visits of this slice (see famicom/wait_loop.h).
  WaitLoop waitLoop;
  // The devices of the coming slice end have stepped already: a wait loop rode up to it.
  bool devicesAhead = false;
};

struct FcMachine;

// The call-outs of the core. They point at the console's own handlers; a unit test may point
// them at recorders.
struct FcCpuBus {
  uint8_t (*ioRead)(FcMachine& m, uint16_t address);                   // 0x2000-0x7FFF reads
  void (*ioWrite)(FcMachine& m, uint16_t address, uint8_t value);      // 0x2000-0x7FFF writes
  void (*mapperWrite)(FcMachine& m, uint16_t address, uint8_t value);  // 0x8000-0xFFFF writes
  int32_t (*lineStep)(FcMachine& m);  // at every slice end; non-zero requests an NMI
  int32_t (*irqPoll)(FcMachine& m);   // right after it; non-zero requests an IRQ
};
extern const FcCpuBus kFcConsoleBus;

// The page-table helpers work on the memory alone, so that this header needs no whole machine.
// The address is widened before the shift so that the page index needs no masking.
inline uint8_t& FcCpuCell(const FcMemoryState& memory, uint16_t address) {
  uint32_t at = address;
  return memory.cpuPages[at >> kFcPageShift][at & kFcPageMask];
}
inline uint8_t FcCpuPeek(const FcMemoryState& memory, uint16_t address) {
  return FcCpuCell(memory, address);
}
// Both bytes come from one page look-up unless the word straddles two pages.
inline uint16_t FcCpuPeekWord(const FcMemoryState& memory, uint16_t address) {
  if ((address & kFcPageMask) != kFcPageMask) {
    const uint8_t* low = &FcCpuCell(memory, address);
    return static_cast<uint16_t>(low[0] | low[1] << 8);
  }
  return static_cast<uint16_t>(FcCpuPeek(memory, address) |
                               FcCpuPeek(memory, static_cast<uint16_t>(address + 1)) << 8);
}

// The code window (driver/code_window.h). `end` lies two bytes before the page's end: below
// it an opcode and two operand bytes lie in the page. `limit` lies a slice's worth of code
// before `end`: a slice has at most 113 cycles, so at most 57 instructions (each takes 2
// cycles or more) of at most 3 bytes, and from below `limit` the rest of the slice cannot
// reach `end`. So the run loop tests the cycles alone, and `at` against `limit` only when the
// window opens, a slice starts or a jump moves PC. Writes that leave the core (which may
// switch banks) open the window again, and so does the run loop when PC leaves the page.
constexpr uint32_t kFcWindowEnd = kFcPageMask - 1;
constexpr uint32_t kFcWindowLimit = kFcWindowEnd - (kFcCyclesPerLine / 2 + 1) * 3;
constexpr int32_t kFcFloorClosed = std::numeric_limits<int32_t>::max();

// Points the window at PC's page and opens or closes the fast path.
void FcCpuOpenWindow(FcMachine& m, uint16_t pc);
// PC while a slice runs.
inline uint16_t FcCpuPcNow(const FcCpuState& cpu) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(cpu.window.at) - cpu.window.origin);
}

// Bit 5 is never set in a pushed status byte.
inline uint8_t FcCpuPackStatus(const FcCpuState& cpu) {
  uint8_t p = 0;
  if (cpu.flagC != 0) p |= kFcStatusC;
  if (cpu.zeroByte == 0) p |= kFcStatusZ;
  if (cpu.flagI != 0) p |= kFcStatusI;
  if (cpu.flagD != 0) p |= kFcStatusD;
  if (cpu.flagB != 0) p |= kFcStatusB;
  if (cpu.flagV != 0) p |= kFcStatusV;
  p |= cpu.signByte & kFcStatusN;
  return p;
}

// The byte PHP, BRK and interrupt entries push. The plug-in model pushes the packed flags as
// they stand; the full picture's processor is the real chip, whose bit 5 always reads 1 and
// whose B exists only in the pushed byte: set by PHP and BRK, clear for NMI and IRQ.
inline uint8_t FcCpuPushedStatus(const FcCpuState& cpu, bool realChip, bool instruction) {
  uint8_t p = FcCpuPackStatus(cpu);
  if (!realChip) return p;
  p = static_cast<uint8_t>((p & ~kFcStatusB) | kFcStatusUnused);
  return instruction ? static_cast<uint8_t>(p | kFcStatusB) : p;
}

inline void FcCpuUnpackStatus(FcCpuState& cpu, uint8_t p) {
  cpu.flagC = p & kFcStatusC;
  cpu.zeroByte = (p & kFcStatusZ) ^ kFcStatusZ;
  cpu.flagI = p & kFcStatusI;
  cpu.flagD = p & kFcStatusD;
  cpu.flagB = p & kFcStatusB;
  cpu.flagV = p & kFcStatusV;
  cpu.signByte = p & kFcStatusN;
}

void FcCpuReset(FcMachine& m);
// The console's Run operation: runs line slices until a slice end finds m.running clear.
void FcCpuRun(FcMachine& m);
// Steps the devices of the coming slice end ahead of it, for a wait loop that rides through
// slice ends (see driver/wait_loop.h); true when that slice end enters no interrupt and the run
// goes on, and then it is done.
bool FcCpuQuietSliceEnd(FcMachine& m);
// Executes one instruction at the machine's PC, the run loop's checked step (for tests).
void FcCpuStep(FcMachine& m);

// The "FAMICOM CPU" chunk.
void FcCpuSerialize(FcCpuState& cpu, StateIo& io);
