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

void PceCpuInterrupt(PceMachine& m, uint16_t vector) {
  WaitLoopForget(m.cpu.waitLoop);
  PceCpuPush(m, static_cast<uint8_t>(m.cpu.PC >> 8));
  PceCpuPush(m, static_cast<uint8_t>(m.cpu.PC));
  PceCpuPush(m, PceCpuPackStatus(m, false));
  m.cpu.flagI = 1;
  m.cpu.flagD = 0;
  m.cpu.setPending = false;
  m.cpu.PC = PceCpuReadVector(m, vector);
}

void PceReset(PceMachine& m) {
  m.cpu.A = m.cpu.X = m.cpu.Y = 0;
  m.cpu.S = 0xFF;
  m.cpu.flagC = 0;
  m.cpu.zeroByte = 1;
  m.cpu.flagI = 1;
  m.cpu.flagD = 0;
  m.cpu.flagB = 1;
  m.cpu.flagV = 0;
  m.cpu.signByte = 0;
  m.timer = {};
  m.cpu.IrqPending = m.cpu.IrqMask = 0;
  m.cpu.setPending = false;
  PceSetMpr(m, 0, kPceBankIo);
  PceSetMpr(m, 1, kPceBankRam);
  for (int page = 2; page < kPcePageCount; ++page) PceSetMpr(m, page, 0x00);
  m.cpu.PC = PceCpuReadVector(m, kPceVectorReset);
}

// The limit lies a slice's cycles before the page end, or at the page start where a slice is
// longer than a page (then every instruction runs checked).
const uint8_t* PceCpuOpenWindow(PceMachine& m, uint16_t pc) {
  CodeWindow& w = m.cpu.window;
  uint16_t pageAddress = static_cast<uint16_t>(pc & ~(kPcePageSize - 1));
  int32_t fastSpan = static_cast<int32_t>(kPcePageSize) - m.options.SliceCycles;
  if (fastSpan < 0) fastSpan = 0;
  if (fastSpan > static_cast<int32_t>(kPcePageSize)) fastSpan = kPcePageSize;
  w.start = m.cpu.PagePointer[pc >> 13];
  w.end = w.start + kPcePageSize;
  w.limit = w.start + fastSpan;
  w.origin = reinterpret_cast<uintptr_t>(w.start) - pageAddress;
  w.at = w.start + (pc - pageAddress);
  return w.at;
}

CpuNext PceCpuReopenWindow(PceMachine& m, uint16_t pc) {
  const uint8_t* at = PceCpuOpenWindow(m, pc);
  return {at < m.cpu.window.limit ? 0 : kCpuCheckedSteps, at};
}

CpuNext PceCpuJumpFar(PceMachine& m, uint16_t pc) {
  const CodeWindow& w = m.cpu.window;
  uintptr_t offset = w.origin + pc - reinterpret_cast<uintptr_t>(w.start);
  if (offset >= kPcePageSize) return PceCpuReopenWindow(m, pc);
  return {kCpuCheckedSteps, w.start + offset};
}

// A jump onto itself changes nothing but the budget until the slice ends, so all its remaining
// repeats are charged at once: the budget ends exactly where repeating the jump would have left
// it. The budget already holds this pass.
int32_t PceCpuSettle(PceMachine& m, int32_t budget) {
  budget = CpuWithoutCheckedSteps(budget);
  if (m.cpu.waitBranch != nullptr) budget = PceCpuWaitLoopVisit(m, budget);
  int32_t repeat = m.cpu.spinCycles;
  if (repeat != 0) {
    if (budget >= 0) budget -= (budget / repeat + 1) * repeat;
    m.cpu.spinCycles = 0;
  }
  return budget;
}

void PceCpuStep(PceMachine& m) {
  const uint8_t* at = PceCpuOpenWindow(m, m.cpu.PC);
  CpuNext next = kPceCpuOps[*at](m, at);
  m.cpu.CycleBudget = PceCpuSettle(m, m.cpu.CycleBudget - next.cycles);
  m.cpu.PC = PceCpuPc(m, next.at);
}

namespace {

void StepSliceDevices(PceMachine& m) {
  if (PceTimerTick(m)) m.cpu.IrqPending |= kPceIrqTimer;
  if (PceLineStep(m)) m.cpu.IrqPending |= kPceIrq1;
}

// IRQ2 has no source on this machine; its bit is only ever set by a loaded state.
bool InterruptDue(PceMachine& m) {
  uint8_t open = m.cpu.IrqPending & static_cast<uint8_t>(~m.cpu.IrqMask);
  return !m.cpu.flagI && ((open & (kPceIrq1 | kPceIrqTimer)) || (m.cpu.IrqPending & kPceIrq2));
}

// One instruction checked against the page end: running straight on past it continues on the
// next logical page.
CpuNext CheckedStep(PceMachine& m, const uint8_t* at) {
  if (at >= m.cpu.window.end) at = PceCpuOpenWindow(m, PceCpuPc(m, at));
  return kPceCpuOps[*at](m, at);
}

}  // namespace

void PceCpuSliceEnd(PceMachine& m) {
  if (!m.cpu.devicesAhead) StepSliceDevices(m);
  m.cpu.devicesAhead = false;
  if (InterruptDue(m)) {
    uint8_t open = m.cpu.IrqPending & static_cast<uint8_t>(~m.cpu.IrqMask);
    if (open & kPceIrq1) {
      m.cpu.IrqPending &= static_cast<uint8_t>(~kPceIrq1);
      PceCpuInterrupt(m, kPceVectorIrq1);
    } else if (m.cpu.IrqPending & kPceIrq2) {
      m.cpu.IrqPending &= static_cast<uint8_t>(~kPceIrq2);
      PceCpuInterrupt(m, kPceVectorIrq2);
    } else {
      // The timer's request stays until the program acknowledges it.
      PceCpuInterrupt(m, kPceVectorTimer);
    }
  }
  m.cpu.CycleBudget += m.options.SliceCycles;
  m.cpu.freeRun = 0;
  WaitLoopSliceEnd(m.cpu.waitLoop, m.options.SliceCycles);
}

bool PceCpuQuietSliceEnd(PceMachine& m) {
  StepSliceDevices(m);
  m.cpu.devicesAhead = true;
  if (InterruptDue(m) || (m.running & 0xFF) == 0) return false;
  m.cpu.devicesAhead = false;
  m.cpu.freeRun = 0;
  return true;
}

// The loop holds the window's position and the budget in local variables and turns them back
// into PC and CycleBudget only at slice ends, where interrupts and the state file see them. A
// slice end keeps the window unless an interrupt moved PC.
void PceRun(PceMachine& m) {
  m.running = -1;
  m.cpu.CycleBudget = m.options.SliceCycles;
  m.cpu.devicesAhead = false;
  WaitLoopForget(m.cpu.waitLoop);
  PceCpuOpenWindow(m, m.cpu.PC);
  for (;;) {
    int32_t budget = m.cpu.CycleBudget;
    while (budget >= 0) {
      // The working copy of window.at, in the register the handlers take it in.
      const uint8_t* at = m.cpu.window.at;
      if (at < m.cpu.window.limit) {
        while (budget >= 0) {
          CpuNext next = kPceCpuOps[*at](m, at);
          at = next.at;
          budget -= next.cycles;
        }
      } else {
        CpuNext next = CheckedStep(m, at);
        at = next.at;
        budget -= next.cycles;
      }
      // Settling may call out: `at` waits in the window meanwhile.
      m.cpu.window.at = at;
      budget = PceCpuSettle(m, budget);
    }
    m.cpu.CycleBudget = budget;
    uint16_t pc = PceCpuPc(m, m.cpu.window.at);
    m.cpu.PC = pc;
    PceCpuSliceEnd(m);
    if ((m.running & 0xFF) == 0) return;
    if (m.cpu.PC != pc) PceCpuOpenWindow(m, m.cpu.PC);
  }
}

void PceCpuSetSliceClock(PceMachine& m, uint32_t kilohertz) {
  m.options.SliceCycles =
      static_cast<int32_t>(static_cast<uint64_t>(kilohertz) * 1000 / kPceSlicesPerSecond);
}

// The timer's phase travels as its low byte only; a loaded state resumes at the start of a
// slice, where no speed switch has run yet.
void PceCpuSerialize(PceMachine& m, StateIo& io) {
  io.Tag("PC-Engine CPU");
  io.U8(m.cpu.A);
  io.U8(m.cpu.X);
  io.U8(m.cpu.Y);
  io.U8(m.cpu.S);
  io.U16(m.cpu.PC);
  for (uint8_t* flag : {&m.cpu.flagC, &m.cpu.zeroByte, &m.cpu.flagV, &m.cpu.flagB, &m.cpu.flagD,
                        &m.cpu.flagI, &m.cpu.signByte}) {
    io.U8(*flag);
  }
  PceTimerSerialize(m, io);
  io.U8(m.cpu.IrqPending);
  io.U8(m.cpu.IrqMask);
  if (io.Loading() && io.Ok()) {
    m.cpu.flagC = m.cpu.flagC != 0;
    m.cpu.setPending = false;
    m.cpu.freeRun = 0;
  }
}

namespace pce_cpu {

const uint8_t* ReadOutside(PceMachine& m, uint16_t address, void (*apply)(PceMachine&, uint8_t),
                           const uint8_t* next) {
  apply(m, PceReadDataOutside(m, address));
  return next;
}

const uint8_t* ApplyOutside(PceMachine& m, uint8_t value, void (*apply)(PceMachine&, uint8_t),
                            const uint8_t* next) {
  apply(m, value);
  return next;
}

const uint8_t* WriteOutside(PceMachine& m, uint16_t address, uint8_t value, const uint8_t* next) {
  PceWriteDataOutside(m, address, value);
  return next;
}

const uint8_t* ModifyOutside(PceMachine& m, uint16_t address, uint8_t (*op)(PceMachine&, uint8_t),
                             const uint8_t* next) {
  PceWriteData(m, address, op(m, PceReadData(m, address)));
  return next;
}

// ADC in decimal mode adds as binary bytes first, then adjusts each nibble that passed 9 or
// carried.
uint8_t AdcDecimal(PceMachine& m, uint8_t a, uint8_t v) {
  unsigned carry = m.cpu.flagC;
  unsigned sum = a + v + carry;
  unsigned result = sum & 0xFF;
  bool half = (a & 0xF) + (v & 0xF) + carry > 0xF;
  unsigned adjusted = result;
  if ((result & 0xF) > 9 || half) adjusted += 6;
  bool carryOut = result > 0x99 || sum > 0xFF;
  if (carryOut) adjusted += 0x60;
  m.cpu.flagC = carryOut;
  SetNZ(m, static_cast<uint8_t>(adjusted));
  return static_cast<uint8_t>(adjusted);
}

// SBC in decimal mode subtracts the operand and the borrow, then adjusts nibble by nibble; the
// carry out is the borrow of the last step that took one.
uint8_t SbcDecimal(PceMachine& m, uint8_t a, uint8_t v) {
  unsigned borrow = m.cpu.flagC ^ 1u;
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
  m.cpu.flagC = !finalBorrow;
  SetNZ(m, static_cast<uint8_t>(adjusted));
  return static_cast<uint8_t>(adjusted);
}

}  // namespace pce_cpu
