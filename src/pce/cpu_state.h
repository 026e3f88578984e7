// The HuC6280's record: registers, flags, the code window, the mapping registers and their page
// pointers, and interrupt requests; with the numbers that size and address them. A header of its
// own so that the machine (pce/machine.h) can hold it while cpu.h's inline helpers, which reach
// across the machine's devices, take the machine whole.
#pragma once

#include <cstdint>

#include "driver/code_window.h"
#include "driver/wait_loop.h"

constexpr int kPcePageCount = 8;
constexpr uint32_t kPcePageSize = 0x2000;
constexpr int32_t kPceDefaultSliceCycles = 192;  // 7372.8 kHz at 38400 slices a second
constexpr int32_t kPceSlicesPerSecond = 38400;
// Speed switches cost no cycles; past this many in one slice each costs one (see
// pce_cpu::SpeedSwitch).
constexpr int32_t kPceFreeRunLimit = 1024;

// Interrupt request and disable bits (IrqPending, IrqMask).
constexpr uint8_t kPceIrq2 = 0x1;
constexpr uint8_t kPceIrq1 = 0x2;  // video
constexpr uint8_t kPceIrqTimer = 0x4;

constexpr uint16_t kPceVectorIrq2 = 0xFFF6;  // also BRK
constexpr uint16_t kPceVectorIrq1 = 0xFFF8;
constexpr uint16_t kPceVectorTimer = 0xFFFA;
constexpr uint16_t kPceVectorReset = 0xFFFE;

// The processor record. The cycles per slice are a host setting and live in m.options.
struct PceCpuState {
  uint8_t A = 0, X = 0, Y = 0, S = 0;
  // flagC is always 0 or 1, so that additions and rotations take it as it is.
  uint8_t flagC = 0, zeroByte = 0, flagI = 0, flagD = 0, flagB = 0, flagV = 0, signByte = 0;
  uint16_t PC = 0;
  // Cycles left in the slice; the instruction that takes it below 0 ends the slice. While the
  // run loop runs, it holds the budget in a local variable and stores it back here at slice ends.
  int32_t CycleBudget = 0;
  // A jump onto itself just ran: the cycles of one repeat, for PceCpuSettle (see pce_cpu::Spin).
  int32_t spinCycles = 0;
  // A branch that may close a wait loop was just taken back to `waitStart`, costing
  // `waitCycles`, for PceCpuSettle (see pce/wait_loop.h); the visits so far.
  const uint8_t* waitBranch = nullptr;
  const uint8_t* waitStart = nullptr;
  int32_t waitCycles = 0;
  WaitLoop waitLoop;
  // Instruction fetch while the run loop runs (see driver/code_window.h). The window is the
  // whole 8 KB page: the spare bytes behind every page's storage hold the operands of an
  // instruction that starts in its last bytes (the 7-byte block transfers alone read theirs
  // through PceCpuCodeByte). `limit` lies a slice's cycles before `end` (see PceCpuOpenWindow).
  // While instructions run, the loop holds `at` in a local variable that every handler takes
  // and returns, and stores it back here when it stops.
  CodeWindow window;
  uint8_t Mpr[kPcePageCount] = {};
  uint8_t* PagePointer[kPcePageCount] = {};
  // The same storage split by what data access may do with it, each as the page's origin (its
  // storage minus its logical address, as in CodeWindow), so that the byte at a logical address
  // lies at origin + address and the common case is one test: 0 in readOrigin means the I/O
  // page, 0 in writeOrigin a page whose writes call out (I/O, or a card bank that takes them as
  // switch requests).
  uintptr_t readOrigin[kPcePageCount] = {};
  uintptr_t writeOrigin[kPcePageCount] = {};
  uint8_t IrqPending = 0, IrqMask = 0;
  bool setPending = false;  // SET ran and PHP follows it: the pushed status byte shows bit 5
  int32_t freeRun = 0;      // speed switches run in this slice
  // The devices of the coming slice end have stepped already: a wait loop rode up to it.
  bool devicesAhead = false;
};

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
