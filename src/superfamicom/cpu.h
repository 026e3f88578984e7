// The SUPER FAMICOM's 65816 processor: registers, page tables, the run loop that executes one
// 400-cycle slice per video line, and interrupt entry. The instruction handlers are composed in
// cpu_ops.h and cpu_control.h and gathered into one handler table per operand-width combination
// by cpu_table.cpp.
//
// Deliberately simple timing: every opcode costs a fixed number of cycles (no extra cycle for
// 16-bit operands, page crossings or a non-zero direct-page low byte), and interrupts are taken
// only at slice ends.
#pragma once

#include <cstdint>

#include "driver/code_window.h"
#include "driver/wait_loop.h"
#include "superfamicom/bus.h"

class StateIo;
struct SfcMachine;

// The address space: 2048 pages of 8 KB (page number = address >> 13), each RAM, ROM or I/O.
enum SfcPageKind : uint8_t {
  kSfcPageRam = 0,
  kSfcPageRom = 1,
  kSfcPageIo = 2,
};

constexpr int kSfcPageShift = 13;
constexpr uint32_t kSfcPageSize = 0x2000;
constexpr uint32_t kSfcPageMask = kSfcPageSize - 1;
constexpr int kSfcPageCount = 2048;
constexpr uint32_t kSfcAddressMask = 0xFFFFFF;

// Registers. PBR and DBR are held pre-shifted (bank x 0x10000) so that bank | offset is the
// 24-bit address. The flags are kept unassembled, by the names the other cores use: every flag
// but N and Z is a byte that is non-zero when set (flagC 0 or 1). N and Z share one word,
// `zeroSign`, where the others keep zeroByte and signByte: a result of either width then sets
// both with one store (see sfc_cpu::SetNZ).
struct SfcCpuRegisters {
  uint16_t A = 0, X = 0, Y = 0, S = 0, D = 0, PC = 0;
  uint32_t PBR = 0, DBR = 0;
  uint8_t flagC = 0;
  // Z is set when the low 16 bits are zero; bit 31 is N.
  uint32_t zeroSign = 0;
  uint8_t flagI = 0, flagD = 0, flagX = 0, flagM = 0, flagV = 0, flagE = 0;
};

// The processor: its registers, what the run loop and the interrupt entry share with them, and
// the page tables and I/O bus through which it reaches memory (cpu_bus.h), which the cartridge
// loader fills and a processor reset leaves alone. The handlers work on this record itself, so the
// I/O side (the sound port echoes A and X) always sees the registers as they stand.
struct SfcCpuState : SfcCpuRegisters {
  // While instructions run from the code window, PC is the run loop's working copy of
  // `window.at`, stored back when the loop stops, and the PC field is stale (see
  // SfcCpuOpenWindow); a single step through the page tables keeps PC in its field.
  CodeWindow window;
  // The direct-page window: while the bytes from D to the furthest a direct-page operand reaches
  // lie in one RAM page, direct-page data at D + n is the byte at directOrigin + D + n and skips
  // the page tables; 0 otherwise (see SfcCpuDirectPageAt).
  uintptr_t directOrigin = 0;

  uint16_t intPending = 0;  // bit 1: NMI requested, bit 0: IRQ requested
  int32_t cyclesLeft = 0;   // cycles left in the current line slice
  int32_t cyclesPerLine = 400;
  int32_t modeChanged = 0;  // set by instructions that may change E, M or X
  int32_t waiting = 0;      // set by WAI: the slice ends after it
  // A branch or jump that may close a wait loop was just taken back to `waitStart`, costing
  // `waitCycles`, for SfcCpuSettle (see superfamicom/wait_loop.h); the visits of this slice.
  const uint8_t* waitBranch = nullptr;
  const uint8_t* waitStart = nullptr;
  int32_t waitCycles = 0;
  WaitLoop waitLoop;
  // The devices of the coming slice end have stepped already: a wait loop rode up to it.
  bool devicesAhead = false;

  uint8_t pageType[kSfcPageCount] = {};    // an SfcPageKind per page
  uint8_t* pageData[kSfcPageCount] = {};   // the page's storage; null for I/O
  uint8_t* pageWrite[kSfcPageCount] = {};  // the storage of RAM pages only
  // The I/O bus called for I/O pages: the console's register routing, or a test bus.
  uint8_t (*ioRead)(SfcMachine& m, uint32_t address) = SfcIoRead;
  void (*ioWrite)(SfcMachine& m, uint32_t address, uint8_t value) = SfcIoWrite;
};

constexpr uint32_t kSfcZeroSignN = 0x80000000;
constexpr uint32_t kSfcZeroSignZ = 0xFFFF;
constexpr uint16_t kSfcIntIrq = 0x01;
constexpr uint16_t kSfcIntNmi = 0x02;

// Status byte bits.
constexpr uint8_t kSfcFlagC = 0x01;
constexpr uint8_t kSfcFlagZ = 0x02;
constexpr uint8_t kSfcFlagI = 0x04;
constexpr uint8_t kSfcFlagD = 0x08;
constexpr uint8_t kSfcFlagX = 0x10;
constexpr uint8_t kSfcFlagM = 0x20;
constexpr uint8_t kSfcFlagV = 0x40;
constexpr uint8_t kSfcFlagN = 0x80;

constexpr uint32_t kSfcVectorCop = 0x00FFF4;
constexpr uint32_t kSfcVectorNmi = 0x00FFEA;
constexpr uint32_t kSfcVectorIrq = 0x00FFEE;
constexpr uint32_t kSfcVectorBrk = 0x00FFFE;
constexpr uint32_t kSfcVectorReset = 0x00FFFC;
constexpr uint8_t kSfcOpcodeWai = 0xCB;

uint8_t SfcCpuPackStatus(SfcMachine& m);
void SfcCpuUnpackStatus(SfcMachine& m, uint8_t p);

void SfcCpuReset(SfcMachine& m);
// The console's Run operation: slices until m.running is found clear.
void SfcCpuRun(SfcMachine& m);
// Runs instructions from the table of one width combination (index as for SfcCpuWidthIndex)
// until one of them may change the widths or waits, or until a slice ends with an interrupt to
// enter or m.running clear: that slice end it does itself.
extern void (*const kSfcCpuRunners[4])(SfcMachine& m);
// Executes one instruction from the table the current widths select, PC in its field.
void SfcCpuStep(SfcMachine& m);
// Points the code window at the page of `pc` in the program bank.
void SfcCpuOpenWindow(SfcMachine& m, uint16_t pc);

// The run loop's fast path tests the cycle budget alone: each window handler returns where the
// next instruction starts and what it cost. The page end needs no test of its own while `at`
// lies below `limit`, two bytes per cycle of a slice before `end`: no instruction is longer than
// two bytes per cycle it costs, and the budget never exceeds a slice, so the rest of the slice
// cannot carry `at` to `end`. Where `at` may land elsewhere (a jump outside [start, limit)), and
// after an instruction that changes the widths, D or the program bank, or waits, the instruction
// adds kCpuCheckedSteps to its cycles: the fast path ends at once, the loop takes them back
// (SfcCpuSettle) and runs instructions one at a time, each checked against the window, or opens
// the window afresh.

// A branch or jump back that may close a wait loop: the visit when it does, with the budget to
// go on with (see superfamicom/wait_loop.h).
int32_t SfcCpuWaitLoopVisit(SfcMachine& m, int32_t budget);

// Whether a host address lies in the window below `limit`.
inline bool SfcCpuInFastPath(const SfcCpuState& cpu, const uint8_t* at) {
  return at >= cpu.window.start && at < cpu.window.limit;
}
// Points the direct-page window at D.
void SfcCpuDirectPageAt(SfcMachine& m);
// The work of a slice end: the line step, the vertical-blank check, a fresh slice.
void SfcCpuSliceEnd(SfcMachine& m);
// Steps the devices of the coming slice end ahead of it, for a wait loop that rides through
// slice ends (see driver/wait_loop.h); true when that slice end enters no interrupt and the run
// goes on, and then it is done.
bool SfcCpuQuietSliceEnd(SfcMachine& m);
// Enters a pending NMI, or else a pending IRQ when I is clear.
void SfcCpuTakeInterrupts(SfcMachine& m);
// Whether SfcCpuTakeInterrupts would enter one, with I as given.
inline bool SfcCpuInterruptDue(const SfcCpuState& cpu, uint8_t i) {
  return (cpu.intPending & kSfcIntNmi) != 0 || (i == 0 && (cpu.intPending & kSfcIntIrq) != 0);
}
// Pushes the return state and jumps through `vector` (NMI and IRQ entry).
void SfcCpuInterrupt(SfcMachine& m, uint32_t vector);

// The "SUPER FAMICOM CPU" state chunk.
void SfcCpuSerialize(SfcCpuState& cpu, StateIo& io);
