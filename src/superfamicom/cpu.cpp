// 65816 state, status packing, the slice-based run loop and interrupt entry.
#include "superfamicom/cpu.h"

#include <algorithm>
#include <cstddef>

#include "driver/emu.h"
#include "driver/state.h"
#include "superfamicom/bus.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/cpu_control.h"
#include "superfamicom/cpu_table.h"
#include "superfamicom/machine.h"
#include "superfamicom/timing.h"

void SfcSetPage(SfcMachine& m, int page, SfcPageKind kind, uint8_t* storage) {
  m.cpu.pageType[page] = kind;
  m.cpu.pageData[page] = storage;
  m.cpu.pageWrite[page] = kind == kSfcPageRam ? storage : nullptr;
}

uint8_t SfcBusIoRead8(SfcMachine& m, uint32_t address) { return m.cpu.ioRead(m, address); }

void SfcBusIoWrite8(SfcMachine& m, uint32_t address, uint8_t value) {
  m.cpu.ioWrite(m, address, value);
}

// The high byte goes through the page tables: the I/O area's last byte is followed by RAM.
uint16_t SfcBusIoRead16(SfcMachine& m, uint32_t address) {
  uint8_t high = SfcRead8(m, (address + 1) & kSfcAddressMask);
  return static_cast<uint16_t>(m.cpu.ioRead(m, address) | (high << 8));
}

void SfcBusIoWrite16(SfcMachine& m, uint32_t address, uint16_t value) {
  m.cpu.ioWrite(m, address, static_cast<uint8_t>(value));
  SfcWrite8(m, (address + 1) & kSfcAddressMask, static_cast<uint8_t>(value >> 8));
}

namespace {

constexpr char kSfcCpuChunk[] = "SUPER FAMICOM CPU";

// The code window's end: from any position below it the longest instruction (four bytes) lies
// in the page.
constexpr uint32_t kSfcWindowSpan = kSfcPageSize - 3;

// The furthest byte past D that direct-page data reaches: offset 0xFF, and the byte after it
// that a pointer read takes.
constexpr uint32_t kSfcDirectReach = 0x102;

int SfcCpuWidthIndex(SfcMachine& m) {
  if (m.cpu.flagE != 0) return 0;
  return (m.cpu.flagM == 0 ? 1 : 0) | (m.cpu.flagX == 0 ? 2 : 0);
}

// The window table for the widths, as the direct-page window stands.
const SfcCpuWindowTable& SfcCpuPickWindowTable(SfcMachine& m, int widths) {
  return kSfcCpuWindowTables[widths + (m.cpu.directOrigin != 0 ? 4 : 0)];
}

// PC from the window's position.
uint16_t SfcCpuWindowPc(SfcMachine& m) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(m.cpu.window.at) - m.cpu.window.origin);
}

// One instruction with its operands fetched byte by byte through the page tables.
void SfcCpuStepBus(SfcMachine& m, int widths) {
  uint8_t opcode = SfcRead8(m, m.cpu.PBR | m.cpu.PC);
  m.cpu.PC = static_cast<uint16_t>(m.cpu.PC + 1);
  kSfcCpuBusTables[widths][opcode](m);
}

// The budget after an instruction that left the fast path: kCpuCheckedSteps taken back, and a
// wait loop's visit reported (see superfamicom/wait_loop.h).
int32_t SfcCpuSettle(SfcMachine& m, int32_t budget) {
  budget = CpuWithoutCheckedSteps(budget);
  if (m.cpu.waitBranch != nullptr) budget = SfcCpuWaitLoopVisit(m, budget);
  return budget;
}

// Runs instructions from the window and steps those the window cannot hold. The fast path (see
// kCpuCheckedSteps) stops when the slice has no cycles left or after an instruction that leaves
// it; instructions in the window at or past `limit` run one at a time, checked against the
// window. The loop keeps the slice's budget in a register and stores it back when it stops: in
// memory, every instruction's charge would wait for the previous one's store (measured). A slice
// end with PC still inside the window keeps the window; otherwise the window opens at the new PC.
template <int Widths>
void SfcCpuRunWidths(SfcMachine& m) {
  SfcCpuState& cpu = m.cpu;
  SfcCpuDirectPageAt(m);
  SfcCpuOpenWindow(m, cpu.PC);
  const SfcCpuWindowTable* table = &SfcCpuPickWindowTable(m, Widths);
  for (;;) {
    // `at` and `budget` are the working copies of window.at and cyclesLeft.
    const uint8_t* at = cpu.window.at;
    int32_t budget = cpu.cyclesLeft;
    if (SfcCpuInFastPath(cpu, at)) {
      while (budget >= 0) {
        CpuNext next = (*table)[*at](m, *at, at);
        at = next.at;
        budget -= next.cycles;
      }
    } else if (budget >= 0 && at >= cpu.window.start && at < cpu.window.end) {
      CpuNext next = (*table)[*at](m, *at, at);
      at = next.at;
      budget -= next.cycles;
    }
    // Settling may call out: `at` waits in the window meanwhile, so that the loops above keep
    // it in the register the handlers take it in.
    cpu.window.at = at;
    budget = SfcCpuSettle(m, budget);
    at = cpu.window.at;
    cpu.cyclesLeft = budget;
    if (cpu.modeChanged != 0 || cpu.waiting != 0) break;
    if (budget < 0) {
      SfcCpuSliceEnd(m);
      if (m.running == 0 || SfcCpuInterruptDue(cpu, cpu.flagI)) break;
    }
    if (at >= cpu.window.start && at < cpu.window.end) continue;
    cpu.PC = SfcCpuWindowPc(m);
    SfcCpuOpenWindow(m, cpu.PC);
    if (cpu.window.at >= cpu.window.end) {
      SfcCpuStepBus(m, Widths);
      if (cpu.modeChanged != 0 || cpu.waiting != 0) return;
      SfcCpuOpenWindow(m, cpu.PC);
    }
    // A change of D closes the window (see sfc_cpu::RegSet): the table is picked again.
    table = &SfcCpuPickWindowTable(m, Widths);
  }
  cpu.PC = SfcCpuWindowPc(m);
}

// WAI gives up what is left of the slice: after it the slice ends at exactly zero.
void SfcCpuEndWaitingSlice(SfcMachine& m) {
  if (m.cpu.waiting != 0) m.cpu.cyclesLeft = 0;
}

// A processor waiting on WAI spends every slice executing it again, which changes nothing but
// the cycle count; SfcCpuRun takes that effect itself. Only RAM and ROM are looked at: peeking
// at an I/O page would read it once more than executing does.
bool SfcCpuSitsOnWai(SfcMachine& m) {
  const uint8_t* storage = m.cpu.pageData[(m.cpu.PBR | m.cpu.PC) >> kSfcPageShift];
  return storage != nullptr && storage[m.cpu.PC & kSfcPageMask] == kSfcOpcodeWai;
}

}  // namespace

void (*const kSfcCpuRunners[4])(SfcMachine& m) = {SfcCpuRunWidths<0>, SfcCpuRunWidths<1>,
                                                 SfcCpuRunWidths<2>, SfcCpuRunWidths<3>};

// PC stays in the bank: the handler is a data access, not a jump.
// The run loop holds the budget meanwhile, so the bus step's charge is taken back out of
// cyclesLeft and returned. Handed-over instructions only reach data (they change neither
// widths, D nor the bank), so the fast path goes on unless the next position lies past it.
CpuNext SfcCpuHandOver(SfcMachine& m, const uint8_t* opcode) {
  m.cpu.PC = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(opcode) - m.cpu.window.origin);
  int32_t before = m.cpu.cyclesLeft;
  SfcCpuStepBus(m, SfcCpuWidthIndex(m));
  int32_t cost = before - m.cpu.cyclesLeft;
  m.cpu.cyclesLeft = before;
  const auto* next = reinterpret_cast<const uint8_t*>(m.cpu.window.origin + m.cpu.PC);
  return {SfcCpuInFastPath(m.cpu, next) ? cost : cost + kCpuCheckedSteps, next};
}

// The limit lies two bytes per cycle of a slice before the window's end, or at its start where
// a slice reaches further (then every instruction runs checked). An I/O page has no storage and
// gives an empty window: its start and end are `at` itself, so the run loop stops at once and PC
// still comes out of `at`.
void SfcCpuOpenWindow(SfcMachine& m, uint16_t pc) {
  CodeWindow& window = m.cpu.window;
  const uint8_t* storage = m.cpu.pageData[(m.cpu.PBR | pc) >> kSfcPageShift];
  if (storage != nullptr) [[likely]] {
    window.start = storage;
    window.end = storage + kSfcWindowSpan;
    window.at = storage + (pc & kSfcPageMask);
  } else {
    static const uint8_t noStorage = 0;
    window.at = window.start = window.end = &noStorage;
  }
  window.origin = reinterpret_cast<uintptr_t>(window.at) - pc;
  std::ptrdiff_t fastSpan = (window.end - window.start) - 2 * std::ptrdiff_t{m.cpu.cyclesPerLine};
  window.limit = window.start + std::max<std::ptrdiff_t>(fastSpan, 0);
}

void SfcCpuDirectPageAt(SfcMachine& m) {
  uint32_t offset = m.cpu.D & kSfcPageMask;
  uint8_t* ram = m.cpu.pageWrite[m.cpu.D >> kSfcPageShift];
  bool inside = offset + kSfcDirectReach <= kSfcPageSize && ram != nullptr;
  m.cpu.directOrigin = inside ? reinterpret_cast<uintptr_t>(ram + offset) - m.cpu.D : 0;
}

namespace sfc_cpu {

// Decimal mode works one digit at a time from the lowest; `subtract` means the operand arrives
// complemented and digits that produced no carry are corrected downwards.
uint32_t AddDecimal(SfcMachine& m, uint32_t a, uint32_t operand, bool subtract, int bits) {
  int32_t sum = 0;
  int32_t carry = m.cpu.flagC;
  for (int shift = 0; shift < bits; shift += 4) {
    int32_t digit = 0xF << shift;
    int32_t limit = (0x10 << shift) - 1;
    sum = static_cast<int32_t>(a & digit) + static_cast<int32_t>(operand & digit) +
          (carry << shift) + (sum & ((1 << shift) - 1));
    if (subtract) {
      carry = sum > limit;
      if (!carry) sum -= 6 << shift;
    } else {
      if (sum > (0xA << shift) - 1) sum += 6 << shift;
      carry = sum > limit;
    }
  }
  m.cpu.flagC = static_cast<uint8_t>(carry);
  return static_cast<uint32_t>(sum) & ((1u << bits) - 1);
}

}  // namespace sfc_cpu

uint8_t SfcCpuPackStatus(SfcMachine& m) { return sfc_cpu::PackStatus(m.cpu); }

void SfcCpuUnpackStatus(SfcMachine& m, uint8_t p) { sfc_cpu::UnpackStatus(m.cpu, p); }

void SfcCpuReset(SfcMachine& m) {
  SfcCpuRegisters& registers = m.cpu;
  registers = SfcCpuRegisters{};
  m.cpu.S = 0x01FF;
  m.cpu.PC = SfcRead16(m, kSfcVectorReset);
  m.cpu.zeroSign = 1;
  m.cpu.flagI = m.cpu.flagX = m.cpu.flagM = m.cpu.flagE = 1;
  m.cpu.intPending = 0;
  m.cpu.waiting = 0;
  m.cpu.modeChanged = 1;
}

void SfcCpuInterrupt(SfcMachine& m, uint32_t vector) {
  uint16_t returnAddress = m.cpu.PC;
  if (SfcRead8(m, m.cpu.PBR | m.cpu.PC) == kSfcOpcodeWai) {
    returnAddress = static_cast<uint16_t>(returnAddress + 1);
  }
  sfc_cpu::Cursor unused;
  sfc_cpu::EnterInterrupt<sfc_cpu::Code::Bus>(m, unused, returnAddress, vector,
                                              sfc_cpu::PackStatus(m.cpu));
}

namespace {

void StepSliceDevices(SfcMachine& m) {
  if (SfcLineAdvance(m) != 0) m.cpu.intPending |= kSfcIntIrq;
  if (SfcVblankCheck(m) != 0) m.cpu.intPending |= kSfcIntNmi;
}

}  // namespace

void SfcCpuSliceEnd(SfcMachine& m) {
  if (!m.cpu.devicesAhead) StepSliceDevices(m);
  m.cpu.devicesAhead = false;
  m.cpu.cyclesLeft += m.cpu.cyclesPerLine;
  m.cpu.waiting = 0;
  // While the full picture is drawn, HDMA may write RAM at slice ends: a wait loop's proof
  // ends there (and no ride starts, see SfcCpuWaitLoopVisit).
  if (m.fullPicture)
    WaitLoopForget(m.cpu.waitLoop);
  else
    WaitLoopSliceEnd(m.cpu.waitLoop, m.cpu.cyclesPerLine);
}

bool SfcCpuQuietSliceEnd(SfcMachine& m) {
  StepSliceDevices(m);
  m.cpu.devicesAhead = true;
  // Any request counts, taken or not: an IRQ also ends WAI while I is set.
  if ((m.cpu.intPending & (kSfcIntNmi | kSfcIntIrq)) != 0 || m.running == 0) return false;
  m.cpu.devicesAhead = false;
  m.cpu.waiting = 0;
  return true;
}

// An IRQ pending while the NMI is entered waits: the NMI entry sets I. While I is set an IRQ
// still ends WAI, and the processor goes on after it without entering the handler (only the
// full picture's timer ever requests an IRQ).
void SfcCpuTakeInterrupts(SfcMachine& m) {
  if ((m.cpu.intPending & kSfcIntNmi) != 0) {
    m.cpu.intPending &= static_cast<uint16_t>(~kSfcIntNmi);
    SfcCpuInterrupt(m, kSfcVectorNmi);
  }
  if ((m.cpu.intPending & kSfcIntIrq) == 0) return;
  if (m.cpu.flagI == 0) {
    m.cpu.intPending &= static_cast<uint16_t>(~kSfcIntIrq);
    SfcCpuInterrupt(m, kSfcVectorIrq);
  } else if (SfcCpuSitsOnWai(m)) {
    m.cpu.PC = static_cast<uint16_t>(m.cpu.PC + 1);
  }
}

// The instruction runs from the window when it lies whole in one, as in the run loop.
void SfcCpuStep(SfcMachine& m) {
  int widths = SfcCpuWidthIndex(m);
  m.cpu.modeChanged = 0;
  SfcCpuDirectPageAt(m);
  SfcCpuOpenWindow(m, m.cpu.PC);
  if (m.cpu.window.at < m.cpu.window.end) {
    const uint8_t* at = m.cpu.window.at;
    CpuNext next = SfcCpuPickWindowTable(m, widths)[*at](m, *at, at);
    m.cpu.window.at = next.at;
    m.cpu.cyclesLeft = SfcCpuSettle(m, m.cpu.cyclesLeft - next.cycles);
    m.cpu.PC = SfcCpuWindowPc(m);
  } else {
    SfcCpuStepBus(m, widths);
  }
  SfcCpuEndWaitingSlice(m);
}

void SfcCpuRun(SfcMachine& m) {
  m.running = -1;
  m.cpu.cyclesLeft = m.cpu.cyclesPerLine;
  WaitLoopForget(m.cpu.waitLoop);
  m.cpu.waiting = 0;
  m.cpu.devicesAhead = false;
  for (;;) {
    // The widths are looked at only here: a handler that may change them ends the runner.
    m.cpu.modeChanged = 0;
    if (SfcCpuSitsOnWai(m)) {
      // Each slice ends at once on the WAI; while its slice ends stay quiet, nothing else
      // happens to the processor, so it rides through them as a wait loop does.
      while (m.waitLoopSkipping && SfcCpuQuietSliceEnd(m)) {
      }
      m.cpu.cyclesLeft = 0;
      m.cpu.waiting = 1;
    } else {
      kSfcCpuRunners[SfcCpuWidthIndex(m)](m);
      SfcCpuEndWaitingSlice(m);
    }
    if (m.cpu.cyclesLeft < 0 || m.cpu.waiting != 0) SfcCpuSliceEnd(m);
    SfcCpuTakeInterrupts(m);
    if (m.running == 0) return;
  }
}

// The chunk keeps A X Y S PC P and the pending interrupts; a restored processor is always in
// native mode, with D and the banks as they stood.
void SfcCpuSerialize(SfcCpuState& cpu, StateIo& io) {
  io.Tag(kSfcCpuChunk);
  io.U16(cpu.A);
  io.U16(cpu.X);
  io.U16(cpu.Y);
  io.U16(cpu.S);
  io.U16(cpu.PC);
  uint8_t status = sfc_cpu::PackStatus(cpu);
  io.U16(status);
  io.U16(cpu.intPending);
  if (io.Loading() && io.Ok()) {
    sfc_cpu::UnpackStatus(cpu, status);
    // 8-bit index registers have no high byte, whatever the file holds.
    if (cpu.flagX != 0) {
      cpu.X &= 0xFF;
      cpu.Y &= 0xFF;
    }
    cpu.flagE = 0;
    cpu.modeChanged = 1;
  }
}
