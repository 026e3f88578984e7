// The GAMEBOY processor: registers with unpacked flags, the run loop that drives every other
// device once per tick, the interrupt controller and the double-speed switch. The opcode
// handlers themselves live in cpu_ops.h and their dispatch table in cpu_table.cpp.
#pragma once

#include <cstdint>
#include <limits>

#include "driver/code_window.h"
#include "driver/state.h"
#include "driver/wait_loop.h"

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
// The full picture's tick: one machine cycle, so that interrupts, HALT and the LCD meet the
// processor at the cycle.
constexpr int32_t kGbFullClocksPerTick = 4;
// Clocks an interrupt's dispatch takes in the full model (two waits, two pushes, the jump).
constexpr int32_t kGbFullInterruptClocks = 20;

struct GbMachine;

struct GbCpuState {
  uint16_t PC = 0;
  uint16_t SP = 0;
  GbRegisters r = {};
  uint8_t KEY1 = 0;  // speed register: bit 0 switch armed, bit 7 double speed
  uint8_t IF = 0;
  uint8_t IE = 0;
  // Flags are kept apart: C and N are 0 or 1, H is any non-zero value when set, Z is set when
  // zeroByte is 0, and V (signed overflow of the add and subtract group) is read by nothing.
  // They live here with the clock state, so that every handler reaches all it touches from
  // one base address.
  uint8_t flagC = 0, flagN = 0, flagH = 0;
  uint8_t zeroByte = 1;  // Z clear
  uint8_t flagV = 0;
  uint8_t irqDisabled = 1;
  int32_t CPUMode = kGbClocksPerTick;  // processor clocks per tick: 36, or 72 at double speed
  int32_t speedFactor = 1;             // 1, or 2 at double speed
  int32_t cycleBudget = 0;             // clocks left in the current tick
  int32_t eiDelay = 0;  // 0 idle, 1 EI just executed, 2 enable after this instruction
  // The run loop's fast path goes on while cycleBudget >= fastFloor: 0 while `window.at`
  // lies below `window.limit` and no EI delay runs, else above any budget, so one comparison
  // per instruction covers every reason to leave the fast path.
  int32_t fastFloor = 0;
  // Quiet ticks whose clocks the run loop has added to cycleBudget ahead of time and whose
  // device work is still to be done: see GbCpuCatchUp.
  int32_t deferredTicks = 0;
  // Set by a HALT that waits for an interrupt: a hint for the run loop, which checks the
  // opcode again before it relies on it.
  uint8_t haltWaiting = 0;
  // The code window over PC's page (driver/code_window.h), opened by GbCpuOpenWindow.
  CodeWindow window;
  // The wait-loop visits (see gameboy/wait_loop.h).
  WaitLoop waitLoop;
};

constexpr uint8_t kGbIrqVBlank = 0x01;
constexpr uint8_t kGbIrqLcdStat = 0x02;
constexpr uint8_t kGbIrqTimer = 0x04;
constexpr uint8_t kGbKey1Armed = 0x01;
constexpr uint8_t kGbKey1Double = 0x80;
constexpr uint8_t kGbHaltClocks = 4;

constexpr int32_t kGbFloorClosed = std::numeric_limits<int32_t>::max();

// Processor clocks per tick at normal speed: kGbClocksPerTick, or kGbFullClocksPerTick in the
// full model (inline, in machine.h).
inline int32_t GbClocksPerTick(const GbMachine& m);

// EI and RETI: starts the delay after which interrupts come on (inline, in machine.h).
inline void GbStartEiDelay(GbMachine& m, int32_t delay);

// The code window (driver/code_window.h). While instructions run, PC is kept as window.at
// and cpu.PC is brought up to date when they stop. `end` is the page's end less two bytes
// (the longest instruction has three), or 0xFE00 less two in the page below the I/O area.
// `limit` takes the budget into account: from below it, every instruction the budget still
// pays for stays below `end`, since nothing but a jump carries PC further in that many
// clocks; so the run loop tests the budget alone and `at` against `limit` only when the
// window opens or a jump moves PC. The window is worked out for the budget at the time, so
// only what raises the budget (a new tick, deferred ticks) must open it again; so do jumps
// that leave it, bank switches and any other move of PC. Past `limit` (near the end of a
// page, in the I/O page) instructions go one by one through GbCpuStep, which gathers
// one that runs across the end of its page into a small array and runs it from there.
// The bytes the fast path can cover with a budget: at most one instruction of three bytes per
// four clocks, and one more.
constexpr int32_t GbFetchMargin(int32_t budget) { return 3 * ((budget < 0 ? 0 : budget) / 4 + 2); }

// Points the window at the page of `pc`, sets window.at and opens or closes the fast path.
void GbCpuOpenWindow(GbMachine& m, uint16_t pc);
// PC while instructions run, and the move of PC to `pc`: inside the window only window.at
// moves, elsewhere the window opens anew (both inline, in machine.h).
inline uint16_t GbCpuPcNow(const GbMachine& m);
inline void GbCpuJump(GbMachine& m, uint16_t pc);

// Deferred ticks. Ticks that change nothing but what I/O registers read back (no interrupt
// request, no frame end, no drawing; see GbLcdQuietTicks and GbTimerQuietTicks) are run
// late: the run loop adds their clocks to the budget at once, so that the processor runs
// through them without stopping, and does their work in one go when the budget runs out.
// Whatever could see the difference catches up first. A read of an I/O register calls
// GbCpuCatchUp, which does the work of the ticks that are due by then and leaves the others
// deferred. A write to one, or the speed switch, may change which ticks are quiet or let an
// interrupt in at the next tick: it calls GbCpuEndDeferral, which also gives the clocks of
// the ticks not yet due back, so the next tick comes where it would have come.
void GbCpuCatchUp(GbMachine& m);
void GbCpuEndDeferral(GbMachine& m);

void GbCpuReset(GbMachine& m);
// The Run operation: returns once the driver has asked to stop, at a tick boundary.
void GbRun(GbMachine& m);
// The loop of GbRun in two pieces, so tests can step it: GbCpuBegin starts a fresh tick and
// GbCpuRunStep runs one instruction with its tail; it returns false when the run must stop.
void GbCpuBegin(GbMachine& m);
bool GbCpuRunStep(GbMachine& m);
// One instruction at cpu.PC, wherever the window stands, read through the page tables; it
// leaves PC in its field and the window on it.
void GbCpuStep(GbMachine& m);

// Flags packed as the F register (Z N H C in bits 7..4), and back.
uint8_t GbCpuPackFlags(const GbMachine& m);
void GbCpuUnpackFlags(GbMachine& m, uint8_t f);

// The "GAMEBOY CPU" chunk.
void GbCpuSerialize(GbCpuState& cpu, StateIo& io);
