// The SUPER FAMICOM's 65816 processor: registers, page tables, the run loop that executes one
// 400-cycle slice per video line, and interrupt entry. The instruction handlers live in
// cpu_ops.h and cpu_control.h, on the working copy of cpu_core.h, and are gathered into four
// width tables by cpu_table.cpp.
//
// Deliberately simple timing: every opcode costs a fixed number of cycles (no extra cycle for
// 16-bit operands, page crossings or a non-zero direct-page low byte), and interrupts are taken
// only at slice ends.
#pragma once

#include <cstdint>

class StateIo;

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
// 24-bit address. The flags are kept unassembled: N and Z share `nz` (see SfcSetNZ), every
// other flag is a byte that is non-zero when set. The run loop's working copy (cpu_core.h) is
// built on these.
struct SfcCpuRegisters {
  uint16_t A = 0, X = 0, Y = 0, S = 0, D = 0, PC = 0;
  uint32_t PBR = 0, DBR = 0;
  uint8_t c = 0;
  // Z is set when the low 16 bits are zero; bit 31 is N.
  uint32_t nz = 0;
  uint8_t i = 0, d = 0, x = 0, m = 0, v = 0, e = 0;
};

// The processor: its registers, what the run loop and the interrupt entry share with them, and
// the page tables through which it reaches memory (cpu_bus.h), which the cartridge loader fills
// and a processor reset leaves alone.
struct SfcCpuState : SfcCpuRegisters {
  uint16_t SfcIntPending = 0;  // bit 1: NMI requested, bit 0: IRQ requested
  int32_t SfcCyclesLeft = 0;   // cycles left in the current line slice
  int32_t SfcCyclesPerLine = 400;
  int32_t SfcModeChanged = 0;  // set by instructions that may change E, M or X
  int32_t SfcWaiting = 0;      // set by WAI: the slice ends after it

  uint8_t SfcPageType[kSfcPageCount] = {};    // an SfcPageKind per page
  uint8_t* SfcPageData[kSfcPageCount] = {};   // the page's storage; null for I/O
  uint8_t* SfcPageWrite[kSfcPageCount] = {};  // the storage of RAM pages only
};

constexpr uint32_t kSfcNzSign = 0x80000000;
constexpr uint32_t kSfcNzZero = 0xFFFF;
extern SfcCpuState SfcCpu;

// An instruction that must end the inner loop (a width change, WAI) also pushes the cycle count
// this far below zero, so the loop tests one number per instruction; the loop adds it back.
constexpr int32_t kSfcLeaveLoop = 0x40000000;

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

uint8_t SfcCpuPackStatus();
void SfcCpuUnpackStatus(uint8_t p);

// 0, from a call the dispatch cannot see into (see the interrupt entry in cpu_control.h).
uint8_t SfcClearedDecimal();
void SfcCpuReset();
// The console's Run operation: slices until EmuRunning is found clear.
void SfcCpuRun();
// Executes one instruction from the table the current widths select.
void SfcCpuStep();
// The work of a slice end: the line step, the vertical-blank check, a fresh slice.
void SfcCpuSliceEnd();
// Enters a pending NMI, or else a pending IRQ when I is clear.
void SfcCpuTakeInterrupts();
// Whether SfcCpuTakeInterrupts would enter one, with I as given.
inline bool SfcCpuInterruptDue(uint8_t i) {
  return (SfcCpu.SfcIntPending & kSfcIntNmi) != 0 ||
         (i == 0 && (SfcCpu.SfcIntPending & kSfcIntIrq) != 0);
}
// Pushes the return state and jumps through `vector` (NMI and IRQ entry).
void SfcCpuInterrupt(uint32_t vector);

// The "SUPER FAMICOM CPU" state chunk.
void SfcCpuSerialize(StateIo& io);
