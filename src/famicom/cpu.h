// The FAMICOM's 6502 processor and its run loop. Registers and flags are plain global bytes;
// the status byte exists only while it is pushed or pulled. Memory is a table of 32 page
// pointers (2 KB each): RAM and ROM never leave the core, and only the I/O window
// 0x2000-0x7FFF and writes to 0x8000-0xFFFF call out through `FcBus`.
#pragma once

#include <cstdint>

struct FcCpuState {
  uint16_t PC;
  uint8_t A, X, Y, S;
  uint8_t FlagC;  // non-zero: set
  uint8_t FlagZ;  // the last result byte: Z is set when it is 0
  uint8_t FlagI, FlagD, FlagB, FlagV;
  uint8_t FlagN;  // bit 7 is the flag (the last result byte)
  uint32_t IntPending;
  int32_t CyclesLeft;
};

extern FcCpuState FcCpu;

constexpr int32_t kFcCyclesPerLine = 113;
constexpr uint32_t kFcIntIrq = 0x1;
constexpr uint32_t kFcIntNmi = 0x2;

constexpr uint8_t kFcStatusC = 0x01;
constexpr uint8_t kFcStatusZ = 0x02;
constexpr uint8_t kFcStatusI = 0x04;
constexpr uint8_t kFcStatusD = 0x08;
constexpr uint8_t kFcStatusB = 0x10;
constexpr uint8_t kFcStatusV = 0x40;
constexpr uint8_t kFcStatusN = 0x80;

constexpr uint16_t kFcVectorNmi = 0xFFFA;
constexpr uint16_t kFcVectorReset = 0xFFFC;
constexpr uint16_t kFcVectorIrq = 0xFFFE;
constexpr uint8_t kFcOpcodeWait = 0x02;

constexpr int kFcPageShift = 11;
constexpr uint16_t kFcPageMask = 0x7FF;
constexpr int kFcCpuPageCount = 32;

// Page n covers addresses n x 2 KB .. n x 2 KB + 0x7FF; no entry is ever null once loaded.
extern uint8_t* FcCpuPages[kFcCpuPageCount];
// The 2 KB internal RAM; zero page and stack address it directly.
extern uint8_t* FcRam;

// The call-outs of the core. They point at the console's own handlers; a unit test may point
// them at recorders.
struct FcCpuBus {
  uint8_t (*ioRead)(uint16_t address);                   // 0x2000-0x7FFF reads
  void (*ioWrite)(uint16_t address, uint8_t value);      // 0x2000-0x7FFF writes
  void (*mapperWrite)(uint16_t address, uint8_t value);  // 0x8000-0xFFFF writes
  int32_t (*lineStep)();  // at every slice end; non-zero requests an NMI
  int32_t (*irqPoll)();   // right after it; non-zero requests an IRQ
};
extern FcCpuBus FcBus;
extern const FcCpuBus kFcConsoleBus;

inline uint8_t FcCpuPeek(uint16_t address) {
  return FcCpuPages[address >> kFcPageShift][address & kFcPageMask];
}
inline uint16_t FcCpuPeekWord(uint16_t address) {
  return static_cast<uint16_t>(FcCpuPeek(address) | FcCpuPeek(static_cast<uint16_t>(address + 1))
                                                        << 8);
}

uint8_t FcCpuPackStatus();
void FcCpuUnpackStatus(uint8_t p);

void FcCpuReset();
// The console's Run operation: runs line slices until a slice end finds EmuRunning clear.
void FcCpuRun();
// One slice end: line step, IRQ poll, at most one interrupt entry, the next slice's budget.
void FcCpuSliceEnd();
// Executes one instruction at PC (for tests and the run loop alike).
void FcCpuStep();

int32_t FcCpuLoadState();
int32_t FcCpuSaveState();
