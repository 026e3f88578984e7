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
#include "famicom/mappers.h"
#include "famicom/video.h"

const FcCpuBus kFcConsoleBus = {FcIoRead, FcIoWrite, FcMapperWrite, FcLineStep, FcIrqPoll};
FcCpuBus FcBus = kFcConsoleBus;

namespace {

constexpr char kCpuTag[] = "FAMICOM CPU";
constexpr int kLongestInstruction = 3;

// An instruction in the last two bytes of a page takes its operands from the next page: they
// are gathered through the page table, and the window still steps PC.
void StepAtPageEnd() {
  uint16_t pc = FcCpuPcNow();
  FcCpuOpenWindow(pc);  // PC may simply have entered the next page
  const uint8_t* code = FcCpu.window.at;
  uint8_t gathered[kLongestInstruction];
  if (FcCpu.window.at >= FcCpu.window.end) {
    for (int i = 0; i < kLongestInstruction; ++i)
      gathered[i] = FcCpuPeek(static_cast<uint16_t>(pc + i));
    code = gathered;
  }
  kFcCpuOps[code[0]](code);
}

// A step that first makes sure the instruction lies whole in the window.
void StepChecked() {
  if (FcCpu.window.at < FcCpu.window.end) {
    const uint8_t* code = FcCpu.window.at;
    kFcCpuOps[code[0]](code);
  } else {
    StepAtPageEnd();
  }
}

// Runs the slice's instructions. Where the window says the slice cannot reach the page's end,
// an instruction costs a load, a call and a comparison.
void RunSlice() {
  for (;;) {
    while (FcCpu.CyclesLeft >= FcCpu.fastFloor) {
      const uint8_t* code = FcCpu.window.at;
      kFcCpuOps[code[0]](code);
    }
    if (FcCpu.CyclesLeft < 0) return;
    StepChecked();
  }
}

void StepSliceDevices() {
  if (FcBus.lineStep() != 0) FcCpu.IntPending |= kFcIntNmi;
  if (FcBus.irqPoll() != 0) FcCpu.IntPending |= kFcIntIrq;
}

bool InterruptDue() {
  return (FcCpu.IntPending & kFcIntNmi) != 0 ||
         (FcCpu.FlagI == 0 && (FcCpu.IntPending & kFcIntIrq) != 0);
}

// One slice end: line step, IRQ poll, at most one interrupt entry, the next slice's budget.
void SliceEnd() {
  if (!FcCpu.devicesAhead) StepSliceDevices();
  FcCpu.devicesAhead = false;
  // One interrupt per slice end at most; a waiting IRQ is taken at a later one. Entries cost
  // no cycles.
  if ((FcCpu.IntPending & kFcIntNmi) != 0) {
    FcCpu.IntPending &= ~kFcIntNmi;
    if (FcCpuPeek(FcCpu.PC) == kFcOpcodeWait) FcCpu.PC = static_cast<uint16_t>(FcCpu.PC + 1);
    fc_cpu::EnterInterrupt(kFcVectorNmi);
  } else if (FcCpu.FlagI == 0 && (FcCpu.IntPending & kFcIntIrq) != 0) {
    FcCpu.IntPending &= ~kFcIntIrq;
    fc_cpu::EnterInterrupt(kFcVectorIrq);
  }
  FcCpu.CyclesLeft += kFcCyclesPerLine;
  WaitLoopSliceEnd(FcCpu.waitLoop, kFcCyclesPerLine);
}

}  // namespace

bool FcCpuQuietSliceEnd() {
  StepSliceDevices();
  FcCpu.devicesAhead = true;
  if (InterruptDue() || (EmuRunning & 0xFF) == 0) return false;
  FcCpu.devicesAhead = false;
  return true;
}

namespace fc_cpu {

void ReadOut(uint16_t address, void (*op)(uint8_t)) { op(FcBus.ioRead(address)); }

void WriteOut(uint16_t address, uint8_t value) {
  if (address < kRomFirst)
    FcBus.ioWrite(address, value);
  else
    FcBus.mapperWrite(address, value);
  FcCpuOpenWindow(FcCpuPcNow());
}

// I/O is read and written through the call-outs; ROM is read in place and the new value goes
// to the mapper.
void ModifyOut(uint16_t address, uint8_t (*op)(uint8_t)) {
  uint8_t value = address < kRomFirst ? FcBus.ioRead(address) : FcCpuPeek(address);
  WriteOut(address, op(value));
}

}  // namespace fc_cpu

void FcCpuOpenWindow(uint16_t pc) {
  uint32_t offset = pc & kFcPageMask;
  const uint8_t* page = FcMemory.FcCpuPages[pc >> kFcPageShift];
  FcCpu.window = {.at = page + offset,
                  .start = page,
                  .end = page + kFcWindowEnd,
                  .limit = page + kFcWindowLimit,
                  .origin = reinterpret_cast<uintptr_t>(page) - (pc - offset)};
  FcCpu.fastFloor = offset < kFcWindowLimit ? 0 : kFcFloorClosed;
}

void FcCpuReset() {
  FcCpu.PC = FcCpuPeekWord(kFcVectorReset);
  FcCpu.A = FcCpu.X = FcCpu.Y = 0;
  FcCpu.S = 0xFF;
  FcCpu.FlagC = 0;
  FcCpu.FlagZ = 1;
  FcCpu.FlagI = 1;
  FcCpu.FlagD = FcCpu.FlagB = FcCpu.FlagV = FcCpu.FlagN = 0;
  FcCpu.IntPending = 0;
}

void FcCpuStep() {
  FcCpuOpenWindow(FcCpu.PC);
  StepChecked();
  FcCpu.PC = FcCpuPcNow();
}

// A slice end leaves the window where it is unless an interrupt moved PC or the page under PC
// changed; only the page-end checks are decided afresh for the new slice.
void FcCpuRun() {
  EmuRunning = -1;
  FcCpu.CyclesLeft = kFcCyclesPerLine;
  FcCpu.devicesAhead = false;
  WaitLoopForget(FcCpu.waitLoop);
  FcCpuOpenWindow(FcCpu.PC);
  for (;;) {
    RunSlice();
    uint16_t pc = FcCpuPcNow();
    FcCpu.PC = pc;
    SliceEnd();
    if ((EmuRunning & 0xFF) == 0) return;
    if (FcCpu.PC != pc || FcMemory.FcCpuPages[pc >> kFcPageShift] != FcCpu.window.start)
      FcCpuOpenWindow(FcCpu.PC);
    else
      FcCpu.fastFloor = FcCpu.window.at < FcCpu.window.limit ? 0 : kFcFloorClosed;
  }
}

void FcCpuSerialize(StateIo& io) {
  io.Tag(kCpuTag);
  io.U8(FcCpu.A);
  io.U8(FcCpu.X);
  io.U8(FcCpu.Y);
  io.U8(FcCpu.S);
  io.U16(FcCpu.PC);
  for (uint8_t* flag : {&FcCpu.FlagC, &FcCpu.FlagZ, &FcCpu.FlagV, &FcCpu.FlagB, &FcCpu.FlagD,
                        &FcCpu.FlagI, &FcCpu.FlagN}) {
    io.U8(*flag);
  }
  // The carry takes part in arithmetic as 0 or 1; any other non-zero byte also means set.
  if (io.Loading()) FcCpu.FlagC = FcCpu.FlagC != 0 ? 1 : 0;
  io.U32(FcCpu.IntPending);
}
