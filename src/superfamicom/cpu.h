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

// Registers. PBR and DBR are held pre-shifted (bank x 0x10000) so that bank | offset is the
// 24-bit address. The flags are kept unassembled: N and Z share `nz` (see SfcSetNZ), every
// other flag is a byte that is non-zero when set.
struct SfcCpuState {
  uint16_t A, X, Y, S, D, PC;
  uint32_t PBR, DBR;
  uint8_t c;
  // Z is set when the low 16 bits are zero; bit 31 is N.
  uint32_t nz;
  uint8_t i, d, x, m, v, e;
};

constexpr uint32_t kSfcNzSign = 0x80000000;
constexpr uint32_t kSfcNzZero = 0xFFFF;
extern SfcCpuState SfcCpu;

extern uint16_t SfcIntPending;  // bit 1: NMI requested, bit 0: IRQ requested
extern int32_t SfcCyclesLeft;   // cycles left in the current line slice
extern int32_t SfcCyclesPerLine;
extern int32_t SfcModeChanged;  // set by instructions that may change E, M or X
extern int32_t SfcCpuWaiting;   // set by WAI: the slice ends after it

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
  return (SfcIntPending & kSfcIntNmi) != 0 || (i == 0 && (SfcIntPending & kSfcIntIrq) != 0);
}
// Pushes the return state and jumps through `vector` (NMI and IRQ entry).
void SfcCpuInterrupt(uint32_t vector);

// The "SUPER FAMICOM CPU" state chunk.
int32_t SfcCpuLoadState();
int32_t SfcCpuSaveState();
