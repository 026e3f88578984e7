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
#include "superfamicom/timing.h"

uint8_t (*SfcCpuIoRead)(uint32_t address) = SfcIoRead;
void (*SfcCpuIoWrite)(uint32_t address, uint8_t value) = SfcIoWrite;

void SfcSetPage(int page, SfcPageKind kind, uint8_t* storage) {
  SfcCpu.SfcPageType[page] = kind;
  SfcCpu.SfcPageData[page] = storage;
  SfcCpu.SfcPageWrite[page] = kind == kSfcPageRam ? storage : nullptr;
}

uint8_t SfcBusIoRead8(uint32_t address) { return SfcCpuIoRead(address); }

void SfcBusIoWrite8(uint32_t address, uint8_t value) { SfcCpuIoWrite(address, value); }

// The high byte goes through the page tables: the I/O area's last byte is followed by RAM.
uint16_t SfcBusIoRead16(uint32_t address) {
  uint8_t high = SfcRead8((address + 1) & kSfcAddressMask);
  return static_cast<uint16_t>(SfcCpuIoRead(address) | (high << 8));
}

void SfcBusIoWrite16(uint32_t address, uint16_t value) {
  SfcCpuIoWrite(address, static_cast<uint8_t>(value));
  SfcWrite8((address + 1) & kSfcAddressMask, static_cast<uint8_t>(value >> 8));
}

namespace {

constexpr char kSfcCpuChunk[] = "SUPER FAMICOM CPU";

// The code window's end: from any position below it the longest instruction (four bytes) lies
// in the page.
constexpr uint32_t kSfcWindowSpan = kSfcPageSize - 3;

// The furthest byte past D that direct-page data reaches: offset 0xFF, and the byte after it
// that a pointer read takes.
constexpr uint32_t kSfcDirectReach = 0x102;

int SfcCpuWidthIndex() {
  if (SfcCpu.e != 0) return 0;
  return (SfcCpu.m == 0 ? 1 : 0) | (SfcCpu.x == 0 ? 2 : 0);
}

// The window table for the widths, as the direct-page window stands.
const SfcCpuWindowTable& SfcCpuPickWindowTable(int widths) {
  return kSfcCpuWindowTables[widths + (SfcCpu.directOrigin != 0 ? 4 : 0)];
}

// PC from the window's position.
uint16_t SfcCpuWindowPc() {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(SfcCpu.window.at) -
                               SfcCpu.window.origin);
}

// One instruction with its operands fetched byte by byte through the page tables.
void SfcCpuStepBus(int widths) {
  uint8_t opcode = SfcRead8(SfcCpu.PBR | SfcCpu.PC);
  SfcCpu.PC = static_cast<uint16_t>(SfcCpu.PC + 1);
  kSfcCpuBusTables[widths][opcode]();
}

// Runs instructions from the window and steps those the window cannot hold. The fast path (see
// kSfcCheckedSteps) stops when the slice has no cycles left or after an instruction that leaves
// it; instructions in the window at or past `limit` run one at a time, checked against the
// window. The loop keeps the slice's budget in a register and stores it back when it stops: in
// memory, every instruction's charge would wait for the previous one's store (CPU-heavy
// fixture, 5,000 frames: 0.43 s against 0.34 s). A slice end with PC still inside the window
// keeps the window; otherwise the window opens at the new PC.
template <int Widths>
void SfcCpuRunWidths() {
  SfcCpuState& cpu = SfcCpu;
  SfcCpuDirectPageAt();
  SfcCpuOpenWindow(cpu.PC);
  const SfcCpuWindowTable* table = &SfcCpuPickWindowTable(Widths);
  for (;;) {
    // `at` and `budget` are the working copies of window.at and SfcCyclesLeft.
    const uint8_t* at = cpu.window.at;
    int32_t budget = cpu.SfcCyclesLeft;
    if (SfcCpuInFastPath(at)) {
      while (budget >= 0) {
        SfcCpuNext next = (*table)[*at](at);
        at = next.at;
        budget -= next.cycles;
      }
    } else if (budget >= 0 && at >= cpu.window.start && at < cpu.window.end) {
      SfcCpuNext next = (*table)[*at](at);
      at = next.at;
      budget -= next.cycles;
    }
    // Settling may call out: `at` waits in the window meanwhile, so that the loops above keep
    // it in the register the handlers take it in.
    cpu.window.at = at;
    budget = SfcCpuSettle(budget);
    at = cpu.window.at;
    cpu.SfcCyclesLeft = budget;
    if (cpu.SfcModeChanged != 0 || cpu.SfcWaiting != 0) break;
    if (budget < 0) {
      SfcCpuSliceEnd();
      if (EmuRunning == 0 || SfcCpuInterruptDue(cpu.i)) break;
    }
    if (at >= cpu.window.start && at < cpu.window.end) continue;
    cpu.PC = SfcCpuWindowPc();
    SfcCpuOpenWindow(cpu.PC);
    if (cpu.window.at >= cpu.window.end) {
      SfcCpuStepBus(Widths);
      if (cpu.SfcModeChanged != 0 || cpu.SfcWaiting != 0) return;
      SfcCpuOpenWindow(cpu.PC);
    }
    // A change of D closes the window (see sfc_cpu::RegSet): the table is picked again.
    table = &SfcCpuPickWindowTable(Widths);
  }
  cpu.PC = SfcCpuWindowPc();
}

// WAI gives up what is left of the slice: after it the slice ends at exactly zero.
void SfcCpuEndWaitingSlice() {
  if (SfcCpu.SfcWaiting != 0) SfcCpu.SfcCyclesLeft = 0;
}

// A processor waiting on WAI spends every slice executing it again, which changes nothing but
// the cycle count; SfcCpuRun takes that effect itself. Only RAM and ROM are looked at: peeking
// at an I/O page would read it once more than executing does.
bool SfcCpuSitsOnWai() {
  const uint8_t* storage = SfcCpu.SfcPageData[(SfcCpu.PBR | SfcCpu.PC) >> kSfcPageShift];
  return storage != nullptr && storage[SfcCpu.PC & kSfcPageMask] == kSfcOpcodeWai;
}

}  // namespace

void (*const SfcCpuRunners[4])() = {SfcCpuRunWidths<0>, SfcCpuRunWidths<1>, SfcCpuRunWidths<2>,
                                    SfcCpuRunWidths<3>};

// PC stays in the bank: the handler is a data access, not a jump.
// The run loop holds the budget meanwhile, so the bus step's charge is taken back out of
// SfcCyclesLeft and returned. Handed-over instructions only reach data (they change neither
// widths, D nor the bank), so the fast path goes on unless the next position lies past it.
SfcCpuNext SfcCpuHandOver(const uint8_t* opcode) {
  SfcCpu.PC = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(opcode) - SfcCpu.window.origin);
  int32_t before = SfcCpu.SfcCyclesLeft;
  SfcCpuStepBus(SfcCpuWidthIndex());
  int32_t cost = before - SfcCpu.SfcCyclesLeft;
  SfcCpu.SfcCyclesLeft = before;
  const auto* next = reinterpret_cast<const uint8_t*>(SfcCpu.window.origin + SfcCpu.PC);
  return {next, SfcCpuInFastPath(next) ? cost : cost + kSfcCheckedSteps};
}

// The limit lies two bytes per cycle of a slice before the window's end, or at its start where
// a slice reaches further (then every instruction runs checked). An I/O page has no storage and
// gives an empty window: its start and end are `at` itself, so the run loop stops at once and PC
// still comes out of `at`.
void SfcCpuOpenWindow(uint16_t pc) {
  CodeWindow& window = SfcCpu.window;
  const uint8_t* storage = SfcCpu.SfcPageData[(SfcCpu.PBR | pc) >> kSfcPageShift];
  if (storage != nullptr) [[likely]] {
    window.start = storage;
    window.end = storage + kSfcWindowSpan;
    window.at = storage + (pc & kSfcPageMask);
  } else {
    static const uint8_t noStorage = 0;
    window.at = window.start = window.end = &noStorage;
  }
  window.origin = reinterpret_cast<uintptr_t>(window.at) - pc;
  std::ptrdiff_t fastSpan =
      (window.end - window.start) - 2 * std::ptrdiff_t{SfcCpu.SfcCyclesPerLine};
  window.limit = window.start + std::max<std::ptrdiff_t>(fastSpan, 0);
}

void SfcCpuDirectPageAt() {
  uint32_t offset = SfcCpu.D & kSfcPageMask;
  uint8_t* ram = SfcCpu.SfcPageWrite[SfcCpu.D >> kSfcPageShift];
  bool inside = offset + kSfcDirectReach <= kSfcPageSize && ram != nullptr;
  SfcCpu.directOrigin = inside ? reinterpret_cast<uintptr_t>(ram + offset) - SfcCpu.D : 0;
}

namespace sfc_cpu {

// Decimal mode works one digit at a time from the lowest; `subtract` means the operand arrives
// complemented and digits that produced no carry are corrected downwards.
uint32_t AddDecimal(Cpu& cpu, uint32_t a, uint32_t operand, bool subtract, int bits) {
  int32_t sum = 0;
  int32_t carry = cpu.c;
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
  cpu.c = static_cast<uint8_t>(carry);
  return static_cast<uint32_t>(sum) & ((1u << bits) - 1);
}

}  // namespace sfc_cpu

uint8_t SfcCpuPackStatus() { return sfc_cpu::PackStatus(SfcCpu); }

void SfcCpuUnpackStatus(uint8_t p) { sfc_cpu::UnpackStatus(SfcCpu, p); }

void SfcCpuReset() {
  SfcCpuRegisters& registers = SfcCpu;
  registers = SfcCpuRegisters{};
  SfcCpu.S = 0x01FF;
  SfcCpu.PC = SfcRead16(kSfcVectorReset);
  SfcCpu.nz = 1;
  SfcCpu.i = SfcCpu.x = SfcCpu.m = SfcCpu.e = 1;
  SfcCpu.SfcIntPending = 0;
  SfcCpu.SfcWaiting = 0;
  SfcCpu.SfcModeChanged = 1;
}

void SfcCpuInterrupt(uint32_t vector) {
  uint16_t returnAddress = SfcCpu.PC;
  if (SfcRead8(SfcCpu.PBR | SfcCpu.PC) == kSfcOpcodeWai) {
    returnAddress = static_cast<uint16_t>(returnAddress + 1);
  }
  sfc_cpu::Cursor unused;
  sfc_cpu::EnterInterrupt<sfc_cpu::Code::Bus>(SfcCpu, unused, returnAddress, vector,
                                              sfc_cpu::PackStatus(SfcCpu));
}

namespace {

void StepSliceDevices() {
  if (SfcLineAdvance() != 0) SfcCpu.SfcIntPending |= kSfcIntIrq;
  if (SfcVblankCheck() != 0) SfcCpu.SfcIntPending |= kSfcIntNmi;
}

}  // namespace

void SfcCpuSliceEnd() {
  if (!SfcCpu.devicesAhead) StepSliceDevices();
  SfcCpu.devicesAhead = false;
  SfcCpu.SfcCyclesLeft += SfcCpu.SfcCyclesPerLine;
  SfcCpu.SfcWaiting = 0;
  // While the full picture is drawn, HDMA may write RAM at slice ends: a wait loop's proof
  // ends there (and no ride starts, see SfcCpuWaitLoopVisit).
  if (EmuFullPicture)
    WaitLoopForget(SfcCpu.waitLoop);
  else
    WaitLoopSliceEnd(SfcCpu.waitLoop, SfcCpu.SfcCyclesPerLine);
}

bool SfcCpuQuietSliceEnd() {
  StepSliceDevices();
  SfcCpu.devicesAhead = true;
  // Any request counts, taken or not: an IRQ also ends WAI while I is set.
  if ((SfcCpu.SfcIntPending & (kSfcIntNmi | kSfcIntIrq)) != 0 || EmuRunning == 0) return false;
  SfcCpu.devicesAhead = false;
  SfcCpu.SfcWaiting = 0;
  return true;
}

// An IRQ pending while the NMI is entered waits: the NMI entry sets I. While I is set an IRQ
// still ends WAI, and the processor goes on after it without entering the handler (only the
// full picture's timer ever requests an IRQ).
void SfcCpuTakeInterrupts() {
  if ((SfcCpu.SfcIntPending & kSfcIntNmi) != 0) {
    SfcCpu.SfcIntPending &= static_cast<uint16_t>(~kSfcIntNmi);
    SfcCpuInterrupt(kSfcVectorNmi);
  }
  if ((SfcCpu.SfcIntPending & kSfcIntIrq) == 0) return;
  if (SfcCpu.i == 0) {
    SfcCpu.SfcIntPending &= static_cast<uint16_t>(~kSfcIntIrq);
    SfcCpuInterrupt(kSfcVectorIrq);
  } else if (SfcCpuSitsOnWai()) {
    SfcCpu.PC = static_cast<uint16_t>(SfcCpu.PC + 1);
  }
}

// The instruction runs from the window when it lies whole in one, as in the run loop.
void SfcCpuStep() {
  int widths = SfcCpuWidthIndex();
  SfcCpu.SfcModeChanged = 0;
  SfcCpuDirectPageAt();
  SfcCpuOpenWindow(SfcCpu.PC);
  if (SfcCpu.window.at < SfcCpu.window.end) {
    const uint8_t* at = SfcCpu.window.at;
    SfcCpuNext next = SfcCpuPickWindowTable(widths)[*at](at);
    SfcCpu.window.at = next.at;
    SfcCpu.SfcCyclesLeft = SfcCpuSettle(SfcCpu.SfcCyclesLeft - next.cycles);
    SfcCpu.PC = SfcCpuWindowPc();
  } else {
    SfcCpuStepBus(widths);
  }
  SfcCpuEndWaitingSlice();
}

void SfcCpuRun() {
  EmuRunning = -1;
  SfcCpu.SfcCyclesLeft = SfcCpu.SfcCyclesPerLine;
  WaitLoopForget(SfcCpu.waitLoop);
  SfcCpu.SfcWaiting = 0;
  SfcCpu.devicesAhead = false;
  for (;;) {
    // The widths are looked at only here: a handler that may change them ends the runner.
    SfcCpu.SfcModeChanged = 0;
    if (SfcCpuSitsOnWai()) {
      // Each slice ends at once on the WAI; while its slice ends stay quiet, nothing else
      // happens to the processor, so it rides through them as a wait loop does.
      while (WaitLoopSkipping && SfcCpuQuietSliceEnd()) {
      }
      SfcCpu.SfcCyclesLeft = 0;
      SfcCpu.SfcWaiting = 1;
    } else {
      SfcCpuRunners[SfcCpuWidthIndex()]();
      SfcCpuEndWaitingSlice();
    }
    if (SfcCpu.SfcCyclesLeft < 0 || SfcCpu.SfcWaiting != 0) SfcCpuSliceEnd();
    SfcCpuTakeInterrupts();
    if (EmuRunning == 0) return;
  }
}

// The chunk keeps A X Y S PC P and the pending interrupts; a restored processor is always in
// native mode, with D and the banks as they stood.
void SfcCpuSerialize(StateIo& io) {
  io.Tag(kSfcCpuChunk);
  io.U16(SfcCpu.A);
  io.U16(SfcCpu.X);
  io.U16(SfcCpu.Y);
  io.U16(SfcCpu.S);
  io.U16(SfcCpu.PC);
  uint8_t status = SfcCpuPackStatus();
  io.U16(status);
  io.U16(SfcCpu.SfcIntPending);
  if (io.Loading() && io.Ok()) {
    SfcCpuUnpackStatus(status);
    // 8-bit index registers have no high byte, whatever the file holds.
    if (SfcCpu.x != 0) {
      SfcCpu.X &= 0xFF;
      SfcCpu.Y &= 0xFF;
    }
    SfcCpu.e = 0;
    SfcCpu.SfcModeChanged = 1;
  }
}
