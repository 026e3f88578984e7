// HuC6280 run loop, data access, interrupts, decimal arithmetic and the "PC-Engine CPU" chunk.
// The instruction handlers live in cpu_ops.h and their table in cpu_table.cpp.
#include "pce/cpu.h"

#include <initializer_list>

#include "driver/emu.h"
#include "driver/state.h"
#include "pce/bus.h"
#include "pce/console.h"
#include "pce/cpu_ops.h"
#include "pce/cpu_table.h"
#include "pce/timer.h"
#include "pce/video.h"
#include "pce/wait_loop.h"

void PceCpuInterrupt(uint16_t vector) {
  WaitLoopForget(PceCpu.waitLoop);
  PceCpuPush(static_cast<uint8_t>(PceCpu.PC >> 8));
  PceCpuPush(static_cast<uint8_t>(PceCpu.PC));
  PceCpuPush(PceCpuPackStatus(false));
  PceCpu.FlagI = 1;
  PceCpu.FlagD = 0;
  PceCpu.setPending = false;
  PceCpu.PC = PceCpuReadVector(vector);
}

void PceReset() {
  PceCpu.A = PceCpu.X = PceCpu.Y = 0;
  PceCpu.S = 0xFF;
  PceCpu.FlagC = 0;
  PceCpu.ZeroValue = 1;
  PceCpu.FlagI = 1;
  PceCpu.FlagD = 0;
  PceCpu.FlagB = 1;
  PceCpu.FlagV = 0;
  PceCpu.SignValue = 0;
  PceTimer = {};
  PceCpu.IrqPending = PceCpu.IrqMask = 0;
  PceCpu.setPending = false;
  PceSetMpr(0, kPceBankIo);
  PceSetMpr(1, kPceBankRam);
  for (int page = 2; page < kPcePageCount; ++page) PceSetMpr(page, 0x00);
  PceCpu.PC = PceCpuReadVector(kPceVectorReset);
}

// The limit lies a slice's cycles before the page end, or at the page start where a slice is
// longer than a page (then every instruction runs checked).
const uint8_t* PceCpuOpenWindow(uint16_t pc) {
  CodeWindow& w = PceCpu.window;
  uint16_t pageAddress = static_cast<uint16_t>(pc & ~(kPcePageSize - 1));
  int32_t fastSpan = static_cast<int32_t>(kPcePageSize) - PceOptions.SliceCycles;
  if (fastSpan < 0) fastSpan = 0;
  if (fastSpan > static_cast<int32_t>(kPcePageSize)) fastSpan = kPcePageSize;
  w.start = PceCpu.PagePointer[pc >> 13];
  w.end = w.start + kPcePageSize;
  w.limit = w.start + fastSpan;
  w.origin = reinterpret_cast<uintptr_t>(w.start) - pageAddress;
  w.at = w.start + (pc - pageAddress);
  return w.at;
}

PceCpuNext PceCpuReopenWindow(uint16_t pc) {
  const uint8_t* at = PceCpuOpenWindow(pc);
  return {at, at < PceCpu.window.limit ? 0 : kPceCheckedSteps};
}

PceCpuNext PceCpuJumpFar(uint16_t pc) {
  const CodeWindow& w = PceCpu.window;
  uintptr_t offset = w.origin + pc - reinterpret_cast<uintptr_t>(w.start);
  if (offset >= kPcePageSize) return PceCpuReopenWindow(pc);
  return {w.start + offset, kPceCheckedSteps};
}

// A jump onto itself changes nothing but the budget until the slice ends, so all its remaining
// repeats are charged at once: the budget ends exactly where repeating the jump would have left
// it. The budget already holds this pass.
int32_t PceCpuSettle(int32_t budget) {
  if (budget < -kPceCheckedSteps / 2) budget += kPceCheckedSteps;
  if (PceCpu.waitBranch != nullptr) budget = PceCpuWaitLoopVisit(budget);
  int32_t repeat = PceCpu.spinCycles;
  if (repeat != 0) {
    if (budget >= 0) budget -= (budget / repeat + 1) * repeat;
    PceCpu.spinCycles = 0;
  }
  return budget;
}

void PceCpuStep() {
  const uint8_t* at = PceCpuOpenWindow(PceCpu.PC);
  PceCpuNext next = kPceCpuOps[*at](at);
  PceCpu.CycleBudget = PceCpuSettle(PceCpu.CycleBudget - next.cycles);
  PceCpu.PC = PceCpuPc(next.at);
}

namespace {

void StepSliceDevices() {
  if (PceTimerTick()) PceCpu.IrqPending |= kPceIrqTimer;
  if (PceLineStep()) PceCpu.IrqPending |= kPceIrq1;
}

// IRQ2 has no source on this machine; its bit is only ever set by a loaded state.
bool InterruptDue() {
  uint8_t open = PceCpu.IrqPending & static_cast<uint8_t>(~PceCpu.IrqMask);
  return !PceCpu.FlagI && ((open & (kPceIrq1 | kPceIrqTimer)) || (PceCpu.IrqPending & kPceIrq2));
}

}  // namespace

void PceCpuSliceEnd() {
  if (!PceCpu.devicesAhead) StepSliceDevices();
  PceCpu.devicesAhead = false;
  if (InterruptDue()) {
    uint8_t open = PceCpu.IrqPending & static_cast<uint8_t>(~PceCpu.IrqMask);
    if (open & kPceIrq1) {
      PceCpu.IrqPending &= static_cast<uint8_t>(~kPceIrq1);
      PceCpuInterrupt(kPceVectorIrq1);
    } else if (PceCpu.IrqPending & kPceIrq2) {
      PceCpu.IrqPending &= static_cast<uint8_t>(~kPceIrq2);
      PceCpuInterrupt(kPceVectorIrq2);
    } else {
      // The timer's request stays until the program acknowledges it.
      PceCpuInterrupt(kPceVectorTimer);
    }
  }
  PceCpu.CycleBudget += PceOptions.SliceCycles;
  PceCpu.freeRun = 0;
  WaitLoopSliceEnd(PceCpu.waitLoop, PceOptions.SliceCycles);
}

bool PceCpuQuietSliceEnd() {
  StepSliceDevices();
  PceCpu.devicesAhead = true;
  if (InterruptDue() || (EmuRunning & 0xFF) == 0) return false;
  PceCpu.devicesAhead = false;
  PceCpu.freeRun = 0;
  return true;
}

// The loop holds the window's position and the budget in local variables and turns them back
// into PC and CycleBudget only at slice ends, where interrupts and the state file see them. A
// slice end keeps the window unless an interrupt moved PC.
void PceRun() {
  EmuRunning = -1;
  PceCpu.CycleBudget = PceOptions.SliceCycles;
  PceCpu.devicesAhead = false;
  WaitLoopForget(PceCpu.waitLoop);
  const uint8_t* at = PceCpuOpenWindow(PceCpu.PC);
  for (;;) {
    int32_t budget = PceCpu.CycleBudget;
    while (budget >= 0) {
      if (at < PceCpu.window.limit) {
        do {
          PceCpuNext next = kPceCpuOps[*at](at);
          at = next.at;
          budget -= next.cycles;
        } while (budget >= 0);
      } else {
        // One instruction checked against the page end: running straight on past it continues
        // on the next logical page.
        if (at >= PceCpu.window.end) at = PceCpuOpenWindow(PceCpuPc(at));
        PceCpuNext next = kPceCpuOps[*at](at);
        at = next.at;
        budget -= next.cycles;
      }
      // Settling may call out: `at` waits in the window meanwhile, so that the loops above keep
      // it in the register the handlers take it in (measured: one host instruction less per
      // emulated instruction).
      PceCpu.window.at = at;
      budget = PceCpuSettle(budget);
      at = PceCpu.window.at;
    }
    PceCpu.CycleBudget = budget;
    PceCpu.window.at = at;
    uint16_t pc = PceCpuPc(at);
    PceCpu.PC = pc;
    PceCpuSliceEnd();
    if ((EmuRunning & 0xFF) == 0) return;
    if (PceCpu.PC != pc) at = PceCpuOpenWindow(PceCpu.PC);
  }
}

void PceCpuSetSliceClock(uint32_t kilohertz) {
  PceOptions.SliceCycles =
      static_cast<int32_t>(static_cast<uint64_t>(kilohertz) * 1000 / kPceSlicesPerSecond);
}

// The timer's phase travels as its low byte only; a loaded state resumes at the start of a
// slice, where no speed switch has run yet.
void PceCpuSerialize(StateIo& io) {
  io.Tag("PC-Engine CPU");
  io.U8(PceCpu.A);
  io.U8(PceCpu.X);
  io.U8(PceCpu.Y);
  io.U8(PceCpu.S);
  io.U16(PceCpu.PC);
  for (uint8_t* flag : {&PceCpu.FlagC, &PceCpu.ZeroValue, &PceCpu.FlagV, &PceCpu.FlagB,
                        &PceCpu.FlagD, &PceCpu.FlagI, &PceCpu.SignValue}) {
    io.U8(*flag);
  }
  PceTimerSerialize(io);
  io.U8(PceCpu.IrqPending);
  io.U8(PceCpu.IrqMask);
  if (io.Loading() && io.Ok()) {
    PceCpu.FlagC = PceCpu.FlagC != 0;
    PceCpu.setPending = false;
    PceCpu.freeRun = 0;
  }
}

namespace pce_cpu {

const uint8_t* ReadOutside(uint16_t address, void (*apply)(uint8_t), const uint8_t* next) {
  apply(PceReadDataOutside(address));
  return next;
}

const uint8_t* ApplyOutside(uint8_t value, void (*apply)(uint8_t), const uint8_t* next) {
  apply(value);
  return next;
}

const uint8_t* WriteOutside(uint16_t address, uint8_t value, const uint8_t* next) {
  PceWriteDataOutside(address, value);
  return next;
}

const uint8_t* ModifyOutside(uint16_t address, uint8_t (*op)(uint8_t), const uint8_t* next) {
  PceWriteData(address, op(PceReadData(address)));
  return next;
}

// ADC in decimal mode adds as binary bytes first, then adjusts each nibble that passed 9 or
// carried.
uint8_t AdcDecimal(uint8_t a, uint8_t v) {
  unsigned carry = PceCpu.FlagC;
  unsigned sum = a + v + carry;
  unsigned result = sum & 0xFF;
  bool half = (a & 0xF) + (v & 0xF) + carry > 0xF;
  unsigned adjusted = result;
  if ((result & 0xF) > 9 || half) adjusted += 6;
  bool carryOut = result > 0x99 || sum > 0xFF;
  if (carryOut) adjusted += 0x60;
  PceCpu.FlagC = carryOut;
  SetNZ(static_cast<uint8_t>(adjusted));
  return static_cast<uint8_t>(adjusted);
}

// SBC in decimal mode subtracts the operand and the borrow, then adjusts nibble by nibble; the
// carry out is the borrow of the last step that took one.
uint8_t SbcDecimal(uint8_t a, uint8_t v) {
  unsigned borrow = PceCpu.FlagC ^ 1u;
  bool half = (a & 0xF) < (v & 0xF) + borrow;
  bool borrowOut = a < v + borrow;
  unsigned difference = (a - v - borrow) & 0xFF;
  unsigned adjusted = difference;
  bool stepBorrow = false;
  if ((difference & 0xF) > 9 || half) {
    stepBorrow = adjusted < 6;
    adjusted = (adjusted - 6) & 0xFF;
  }
  bool finalBorrow = stepBorrow;
  if (difference > 0x99 || borrowOut) {
    adjusted = (adjusted - 0x60) & 0xFF;
    finalBorrow = true;
  }
  PceCpu.FlagC = !finalBorrow;
  SetNZ(static_cast<uint8_t>(adjusted));
  return static_cast<uint8_t>(adjusted);
}

}  // namespace pce_cpu
