// The HuC6280 processor: registers, the run loop that is also the machine's clock, data
// access through the eight mapping registers, interrupts and the processor's state chunk.
//
// Flags are kept unassembled: `ZeroValue` is the byte whose zero-ness is Z and `SignValue` the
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
#include "driver/wait_loop.h"
#include "pce/bus.h"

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

// The processor record. The cycles per slice are a host setting and live in PceOptions.
struct PceCpuState {
  uint8_t A = 0, X = 0, Y = 0, S = 0;
  // FlagC is always 0 or 1, so that additions and rotations take it as it is.
  uint8_t FlagC = 0, ZeroValue = 0, FlagI = 0, FlagD = 0, FlagB = 0, FlagV = 0, SignValue = 0;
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

// Defined here, inline, so that every file that uses it holds the definition and addresses it
// directly rather than through the global offset table of position-independent code.
inline PceCpuState PceCpu{};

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
// Executes one instruction from PC and charges its cycles to CycleBudget (a jump onto itself
// runs all its repeats up to the slice end, see pce_cpu::Spin).
void PceCpuStep();
// Timer, line step and at most one interrupt; then the next slice's cycles.
void PceCpuSliceEnd();
// Steps the devices of the coming slice end ahead of it, for a wait loop that rides through
// slice ends (see driver/wait_loop.h); true when that slice end enters no interrupt and the run
// goes on, and then it is done.
bool PceCpuQuietSliceEnd();
void PceCpuSetSliceClock(uint32_t kilohertz);

// Data access by logical address: the I/O page calls out, RAM banks store, card banks see a
// write as a bank-switch request.
uint8_t PceReadData(uint16_t address);
void PceWriteData(uint16_t address, uint8_t value);

// Pushes PC and the status byte and jumps through the vector.
void PceCpuInterrupt(uint16_t vector);
// The little-endian word at a logical address, read straight through the page pointer.
inline uint16_t PceCpuReadVector(uint16_t address) {
  const uint8_t* at = PceCpu.PagePointer[address >> 13] + (address & (kPcePageSize - 1));
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// The "PC-Engine CPU" chunk: registers, flags, the timer's fields and the interrupt bytes.
void PceCpuSerialize(StateIo& io);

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
// the instruction adds kPceCheckedSteps to its cycles: the loop ends at once, takes them back
// (PceCpuSettle) and runs instructions one at a time, each checked against the page end, until
// `at` is below `limit` again. A jump onto itself leaves the loop the same way.
constexpr int32_t kPceCheckedSteps = 1 << 30;  // far beyond any budget or overshoot

struct PceCpuNext {
  const uint8_t* at;  // the next opcode
  int32_t cycles;     // what the instruction cost
};

// The budget after an instruction that left the loop: kPceCheckedSteps taken back, the
// remaining repeats of a jump onto itself charged, and a wait loop's visit reported.
int32_t PceCpuSettle(int32_t budget);

// Points the window at PC's page and returns the position of PC in it.
const uint8_t* PceCpuOpenWindow(uint16_t pc);

// The window opened afresh from inside an instruction (the page may have been remapped, or the
// target lies on another page): the fast path ends when `at` lands at or past `limit`. The
// cycles are those beyond the instruction's own.
PceCpuNext PceCpuReopenWindow(uint16_t pc);

// The logical address of a position in the window (or just beyond its end).
inline uint16_t PceCpuPc(const uint8_t* at) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(at) - PceCpu.window.origin);
}

// Whether a host address lies in the window below `limit`.
inline bool PceCpuBelowLimit(uintptr_t at) {
  return at >= reinterpret_cast<uintptr_t>(PceCpu.window.start) &&
         at < reinterpret_cast<uintptr_t>(PceCpu.window.limit);
}

// A jump that lands on the window's page at or past `limit`, or on another page.
PceCpuNext PceCpuJumpFar(uint16_t pc);

// A jump to a logical address: a pointer step while it lands below `limit`. The cycles are
// those beyond the instruction's own.
inline PceCpuNext PceCpuJump(uint16_t pc) {
  uintptr_t target = PceCpu.window.origin + pc;
  if (PceCpuBelowLimit(target)) [[likely]]
    return {reinterpret_cast<const uint8_t*>(target), 0};
  return PceCpuJumpFar(pc);
}

// The target of a relative jump from `next`: a pointer step while it lands below `limit`.
inline PceCpuNext PceCpuJumpBy(const uint8_t* next, int displacement) {
  uintptr_t target = reinterpret_cast<uintptr_t>(next) + static_cast<uintptr_t>(displacement);
  if (PceCpuBelowLimit(target)) [[likely]]
    return {reinterpret_cast<const uint8_t*>(target), 0};
  return PceCpuJumpFar(static_cast<uint16_t>(PceCpuPc(next) + displacement));
}

// Instruction byte n of the instruction at `at`, for the one instruction longer than the spare
// bytes: beyond them the logical address is mapped afresh, so nothing is read outside storage.
inline uint8_t PceCpuCodeByte(const uint8_t* at, int n) {
  std::ptrdiff_t offset = at - PceCpu.window.start + n;
  if (offset < static_cast<std::ptrdiff_t>(kPcePageSize + kPceBankSpare)) return at[n];
  uint16_t pc = static_cast<uint16_t>(PceCpuPc(at) + n);
  return PceCpu.PagePointer[pc >> 13][pc & (kPcePageSize - 1)];
}

inline uint8_t PceReadData(uint16_t address) {
  uintptr_t origin = PceCpu.readOrigin[address >> 13];
  if (origin != 0) [[likely]]
    return *reinterpret_cast<const uint8_t*>(origin + address);
  return PceReadDataOutside(address);
}

inline void PceWriteData(uint16_t address, uint8_t value) {
  uintptr_t origin = PceCpu.writeOrigin[address >> 13];
  if (origin != 0) [[likely]] {
    *reinterpret_cast<uint8_t*>(origin + address) = value;
    return;
  }
  PceWriteDataOutside(address, value);
}
