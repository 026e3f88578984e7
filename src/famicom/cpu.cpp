// The 6502's registers, reset, run loop and slice end, and its state chunk. The loop runs
// instructions until the line's cycle budget is spent (the last one completes and its overshoot
// shortens the next slice); everything line-related happens at the slice end.
#include "famicom/cpu.h"

#include <initializer_list>

#include "driver/emu.h"
#include "driver/state.h"
#include "famicom/bus.h"
#include "famicom/cpu_ops.h"
#include "famicom/cpu_table.h"
#include "famicom/full_bus.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"
#include "famicom/video.h"

const FcCpuBus kFcConsoleBus = {FcIoRead, FcIoWrite, FcMapperWrite, FcLineStep, FcIrqPoll};

namespace {

constexpr char kCpuTag[] = "FAMICOM CPU";
constexpr int kLongestInstruction = 3;

// An instruction in the last two bytes of a page takes its operands from the next page: they
// are gathered through the page table, and the window still steps PC.
void StepAtPageEnd(FcMachine& m) {
  uint16_t pc = FcCpuPcNow(m.cpu);
  FcCpuOpenWindow(m, pc);  // PC may simply have entered the next page
  const uint8_t* code = m.cpu.window.at;
  uint8_t gathered[kLongestInstruction];
  if (m.cpu.window.at >= m.cpu.window.end) {
    for (int i = 0; i < kLongestInstruction; ++i)
      gathered[i] = FcCpuPeek(m.memory, static_cast<uint16_t>(pc + i));
    code = gathered;
  }
  kFcCpuOps[code[0]](m, code);
}

// A step that first makes sure the instruction lies whole in the window.
void StepChecked(FcMachine& m) {
  if (m.cpu.window.at < m.cpu.window.end) {
    const uint8_t* code = m.cpu.window.at;
    kFcCpuOps[code[0]](m, code);
  } else {
    StepAtPageEnd(m);
  }
}

// Runs the slice's instructions. Where the window says the slice cannot reach the page's end,
// an instruction costs a load, a call and a comparison.
void RunSlice(FcMachine& m) {
  for (;;) {
    while (m.cpu.CyclesLeft >= m.cpu.fastFloor) {
      const uint8_t* code = m.cpu.window.at;
      kFcCpuOps[code[0]](m, code);
    }
    if (m.cpu.CyclesLeft < 0) return;
    StepChecked(m);
  }
}

void StepSliceDevices(FcMachine& m) {
  if (m.bus.lineStep(m) != 0) m.cpu.IntPending |= kFcIntNmi;
  if (m.bus.irqPoll(m) != 0) m.cpu.IntPending |= kFcIntIrq;
}

bool InterruptDue(const FcCpuState& cpu) {
  return (cpu.IntPending & kFcIntNmi) != 0 || (cpu.flagI == 0 && (cpu.IntPending & kFcIntIrq) != 0);
}

// One slice end: line step, IRQ poll, at most one interrupt entry, the next slice's budget.
void SliceEnd(FcMachine& m) {
  if (!m.cpu.devicesAhead) StepSliceDevices(m);
  m.cpu.devicesAhead = false;
  // One interrupt per slice end at most; a waiting IRQ is taken at a later one. Entries cost
  // no cycles, except in the full picture.
  bool entered = true;
  if ((m.cpu.IntPending & kFcIntNmi) != 0) {
    m.cpu.IntPending &= ~kFcIntNmi;
    if (FcCpuPeek(m.memory, m.cpu.PC) == kFcOpcodeWait)
      m.cpu.PC = static_cast<uint16_t>(m.cpu.PC + 1);
    fc_cpu::EnterInterrupt(m, kFcVectorNmi);
  } else if (m.cpu.flagI == 0 && (m.cpu.IntPending & kFcIntIrq) != 0) {
    m.cpu.IntPending &= ~kFcIntIrq;
    fc_cpu::EnterInterrupt(m, kFcVectorIrq);
  } else {
    entered = false;
  }
  // The full picture's slices follow its devices (full_bus.h).
  if (m.fullPicture) return FcFullNextSlice(m, entered ? kFcInterruptCycles : 0);
  m.cpu.CyclesLeft += kFcCyclesPerLine;
  WaitLoopSliceEnd(m.cpu.waitLoop, kFcCyclesPerLine);
}

}  // namespace

bool FcCpuQuietSliceEnd(FcMachine& m) {
  StepSliceDevices(m);
  m.cpu.devicesAhead = true;
  if (InterruptDue(m.cpu) || (m.running & 0xFF) == 0) return false;
  m.cpu.devicesAhead = false;
  return true;
}

namespace fc_cpu {

void ReadOut(FcMachine& m, uint16_t address, void (*op)(FcMachine& m, uint8_t)) {
  op(m, m.bus.ioRead(m, address));
}

void WriteOut(FcMachine& m, uint16_t address, uint8_t value) {
  if (address < kRomFirst)
    m.bus.ioWrite(m, address, value);
  else
    m.bus.mapperWrite(m, address, value);
  FcCpuOpenWindow(m, FcCpuPcNow(m.cpu));
}

// I/O is read and written through the call-outs; ROM is read in place and the new value goes
// to the mapper. The real chip (the full picture's) first writes back the value it read, so a
// board sees both writes (the MMC1 resets on the first when its bit 7 is set).
void ModifyOut(FcMachine& m, uint16_t address, uint8_t (*op)(FcMachine& m, uint8_t)) {
  uint8_t value = address < kRomFirst ? m.bus.ioRead(m, address) : FcCpuPeek(m.memory, address);
  if (m.fullPicture) WriteOut(m, address, value);
  WriteOut(m, address, op(m, value));
}

}  // namespace fc_cpu

void FcCpuOpenWindow(FcMachine& m, uint16_t pc) {
  uint32_t offset = pc & kFcPageMask;
  const uint8_t* page = m.memory.cpuPages[pc >> kFcPageShift];
  m.cpu.window = {.at = page + offset,
                  .start = page,
                  .end = page + kFcWindowEnd,
                  .limit = page + kFcWindowLimit,
                  .origin = reinterpret_cast<uintptr_t>(page) - (pc - offset)};
  m.cpu.fastFloor = offset < kFcWindowLimit ? 0 : kFcFloorClosed;
}

void FcCpuReset(FcMachine& m) {
  m.cpu.PC = FcCpuPeekWord(m.memory, kFcVectorReset);
  m.cpu.A = m.cpu.X = m.cpu.Y = 0;
  m.cpu.S = 0xFF;
  m.cpu.flagC = 0;
  m.cpu.zeroByte = 1;
  m.cpu.flagI = 1;
  m.cpu.flagD = m.cpu.flagB = m.cpu.flagV = m.cpu.signByte = 0;
  m.cpu.IntPending = 0;
}

void FcCpuStep(FcMachine& m) {
  FcCpuOpenWindow(m, m.cpu.PC);
  StepChecked(m);
  m.cpu.PC = FcCpuPcNow(m.cpu);
}

// A slice end leaves the window where it is unless an interrupt moved PC or the page under PC
// changed; only the page-end checks are decided afresh for the new slice.
void FcCpuRun(FcMachine& m) {
  m.running = -1;
  m.cpu.CyclesLeft = kFcCyclesPerLine;
  m.cpu.devicesAhead = false;
  WaitLoopForget(m.cpu.waitLoop);
  FcCpuOpenWindow(m, m.cpu.PC);
  for (;;) {
    RunSlice(m);
    uint16_t pc = FcCpuPcNow(m.cpu);
    m.cpu.PC = pc;
    SliceEnd(m);
    if ((m.running & 0xFF) == 0) return;
    if (m.cpu.PC != pc || m.memory.cpuPages[pc >> kFcPageShift] != m.cpu.window.start)
      FcCpuOpenWindow(m, m.cpu.PC);
    else
      m.cpu.fastFloor = m.cpu.window.at < m.cpu.window.limit ? 0 : kFcFloorClosed;
  }
}

void FcCpuSerialize(FcCpuState& cpu, StateIo& io) {
  io.Tag(kCpuTag);
  io.U8(cpu.A);
  io.U8(cpu.X);
  io.U8(cpu.Y);
  io.U8(cpu.S);
  io.U16(cpu.PC);
  for (uint8_t* flag :
       {&cpu.flagC, &cpu.zeroByte, &cpu.flagV, &cpu.flagB, &cpu.flagD, &cpu.flagI, &cpu.signByte}) {
    io.U8(*flag);
  }
  // The carry takes part in arithmetic as 0 or 1; any other non-zero byte also means set.
  if (io.Loading()) cpu.flagC = cpu.flagC != 0 ? 1 : 0;
  io.U32(cpu.IntPending);
}
