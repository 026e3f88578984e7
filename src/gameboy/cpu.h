// The GAMEBOY processor: registers with unpacked flags, the run loop that drives every other
// device once per tick, the interrupt controller and the double-speed switch. The opcode
// handlers themselves live in cpu_ops.h and their dispatch table in cpu_table.cpp.
#pragma once

#include <cstdint>
#include <limits>

#include "driver/state.h"

// Register numbers of the opcode fields.
constexpr int kGbRegB = 0, kGbRegC = 1, kGbRegD = 2, kGbRegE = 3, kGbRegH = 4, kGbRegL = 5;
constexpr int kGbOperandHl = 6, kGbRegA = 7;

// Eight-bit registers by the numbers the opcodes encode them with: B C D E H L (6 is the (HL)
// operand and holds nothing) A. Each pair is stored low byte first, so that BC, DE and HL
// load and store as one word with no bytes to swap.
struct GbRegisters {
  uint8_t slots[8];
  constexpr uint8_t& operator[](int reg) { return slots[reg < kGbOperandHl ? reg ^ 1 : reg]; }
};

constexpr int32_t kGbClocksPerTick = 36;

struct GbCpuState {
  uint16_t PC;
  uint16_t SP;
  GbRegisters r;
  uint8_t KEY1;  // speed register: bit 0 switch armed, bit 7 double speed
  uint8_t IF;
  uint8_t IE;
  // Flags are kept apart: C and N are 0 or 1, H is any non-zero value when set, Z is set when
  // GbZeroByte is 0, and V (signed overflow of the add and subtract group) is read by nothing.
  // They live here with the clock state, so that every handler reaches all it touches from
  // one base address.
  uint8_t GbFlagC, GbFlagN, GbFlagH;
  uint8_t GbZeroByte = 1;  // Z clear
  uint8_t GbFlagV;
  uint8_t GbIrqDisabled = 1;
  int32_t CPUMode = kGbClocksPerTick;  // processor clocks per tick: 36, or 72 at double speed
  int32_t GbSpeedFactor = 1;           // 1, or 2 at double speed
  int32_t GbCycleBudget;               // clocks left in the current tick
  int32_t GbEiDelay;  // 0 idle, 1 EI just executed, 2 enable after this instruction
  // The run loop's fast path goes on while GbCycleBudget >= GbTailFloor. The floor is 0, or
  // above any budget while the EI delay runs or PC is outside the fetch window (below), so
  // one comparison per instruction covers every reason to leave the fast path.
  int32_t GbTailFloor;
  // Quiet ticks whose clocks the run loop has added to GbCycleBudget ahead of time and whose
  // device work is still to be done: see GbCpuCatchUp.
  int32_t deferredTicks;
  // Set by a HALT that waits for an interrupt: a hint for the run loop, which checks the
  // opcode again before it relies on it.
  uint8_t haltWaiting;
  // The fetch window: see GbCpuFetchLocate.
  uintptr_t fetchAt;  // host address of the byte at PC while instructions run
  uintptr_t fetchBase;
  uintptr_t fetchLow;  // host address of the window's first byte
  uint16_t fetchStart;
  uint16_t fetchSpan;
  int32_t fetchFloor;
  // The processor's view of memory (bus.h): sixteen 4 KB page pointers, kept in this record
  // so that handlers reach it from the same base address as the registers. A processor reset
  // leaves it as the cartridge mapped it.
  uint8_t* GbPageTable[16];
};

constexpr uint8_t kGbIrqVBlank = 0x01;
constexpr uint8_t kGbIrqLcdStat = 0x02;
constexpr uint8_t kGbIrqTimer = 0x04;
constexpr uint8_t kGbKey1Armed = 0x01;
constexpr uint8_t kGbKey1Double = 0x80;
constexpr uint8_t kGbHaltClocks = 4;

extern GbCpuState GbCpu;

constexpr int32_t kGbFloorClosed = std::numeric_limits<int32_t>::max();

// EI and RETI: starts the delay after which interrupts come on.
inline void GbStartEiDelay(int32_t delay) {
  GbCpu.GbEiDelay = delay;
  GbCpu.GbTailFloor = kGbFloorClosed;
}

// The fetch window. While instructions run, PC is kept as fetchAt, the host address of its
// byte (fetchBase + PC), so that the opcode and operands are read with no page look-up and
// no test for the I/O area, and GbCpu.PC is brought up to date when they stop. The window
// [fetchStart, fetchStart + fetchSpan) is the part of PC's page from which every instruction
// the budget still pays for stays inside the page and below 0xFE00: nothing but a jump can
// carry PC further in that many clocks. The window is worked out for the budget at the time,
// so only what raises the budget (a new tick, deferred ticks) must work it out again. Jumps
// leaving the window, bank switches and any other move of PC look the window up again;
// outside it (the end of a page, the I/O page) fetchFloor closes the fast path and
// instructions go one by one through GbCpuExecuteOne.
// The bytes the fast path can cover with a budget: at most one instruction of three bytes per
// four clocks, and one more.
constexpr int32_t GbFetchMargin(int32_t budget) { return 3 * ((budget < 0 ? 0 : budget) / 4 + 2); }

// Points the window at the page of `pc`, sets fetchAt and opens or closes the fast path.
void GbCpuFetchLocate(uint16_t pc);
// PC while instructions run.
inline uint16_t GbCpuPcNow() { return static_cast<uint16_t>(GbCpu.fetchAt - GbCpu.fetchBase); }
// A byte of the instruction at fetchAt, by host address.
inline uint8_t GbFetch(uintptr_t at) { return *reinterpret_cast<const uint8_t*>(at); }

// Deferred ticks. Ticks that change nothing but what I/O registers read back (no interrupt
// request, no frame end, no drawing; see GbLcdQuietTicks and GbTimerQuietTicks) are run
// late: the run loop adds their clocks to the budget at once, so that the processor runs
// through them without stopping, and does their work in one go when the budget runs out.
// Whatever could see the difference catches up first. A read of an I/O register calls
// GbCpuCatchUp, which does the work of the ticks that are due by then and leaves the others
// deferred. A write to one, or the speed switch, may change which ticks are quiet or let an
// interrupt in at the next tick: it calls GbCpuEndDeferral, which also gives the clocks of
// the ticks not yet due back, so the next tick comes where it would have come.
void GbCpuCatchUp();
void GbCpuEndDeferral();

void GbCpuReset();
// The Run operation: returns once the driver has asked to stop, at a tick boundary.
void GbRun();
// The loop of GbRun in two pieces, so tests can step it: GbCpuBegin starts a fresh tick and
// GbCpuStep runs one instruction with its tail; it returns false when the run must stop.
void GbCpuBegin();
bool GbCpuStep();

// Flags packed as the F register (Z N H C in bits 7..4), and back.
uint8_t GbCpuPackFlags();
void GbCpuUnpackFlags(uint8_t f);

// The "GAMEBOY CPU" chunk.
void GbCpuSerialize(StateIo& io);

// Frame end: frame hook, sound frame step, cartridge clock. Called from the vertical-blank check.
void GbFrameEnd();
