// The 6502's registers, reset, run loop and slice end, and its state chunk. The loop runs
// instructions until the line's cycle budget is spent (the last one completes and its overshoot
// shortens the next slice); everything line-related happens at the slice end.
#include "famicom/cpu.h"

#include <initializer_list>

#include "driver/emu.h"
#include "driver/state.h"
#include "famicom/cpu_ops.h"
#include "famicom/cpu_table.h"
#include "famicom/mappers.h"
#include "famicom/memory.h"
#include "famicom/ppu.h"

FcCpuState FcCpu{};
uint8_t* FcCpuPages[kFcCpuPageCount] = {};
const FcCpuBus kFcConsoleBus = {FcIoRead, FcIoWrite, FcMapperWrite, FcLineStep, FcIrqPoll};
FcCpuBus FcBus = kFcConsoleBus;

namespace {
constexpr char kCpuTag[] = "FAMICOM CPU";
}  // namespace

// Bit 5 is never set in a pushed status byte.
uint8_t FcCpuPackStatus() {
  uint8_t p = 0;
  if (FcCpu.FlagC != 0) p |= kFcStatusC;
  if (FcCpu.FlagZ == 0) p |= kFcStatusZ;
  if (FcCpu.FlagI != 0) p |= kFcStatusI;
  if (FcCpu.FlagD != 0) p |= kFcStatusD;
  if (FcCpu.FlagB != 0) p |= kFcStatusB;
  if (FcCpu.FlagV != 0) p |= kFcStatusV;
  p |= FcCpu.FlagN & kFcStatusN;
  return p;
}

void FcCpuUnpackStatus(uint8_t p) {
  FcCpu.FlagC = p & kFcStatusC;
  FcCpu.FlagZ = (p & kFcStatusZ) ^ kFcStatusZ;
  FcCpu.FlagI = p & kFcStatusI;
  FcCpu.FlagD = p & kFcStatusD;
  FcCpu.FlagB = p & kFcStatusB;
  FcCpu.FlagV = p & kFcStatusV;
  FcCpu.FlagN = p & kFcStatusN;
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
  const FcCpuOp& op = kFcCpuOps[FcCpuPeek(FcCpu.PC)];
  op.handler();
  FcCpu.CyclesLeft -= op.cycles;
}

void FcCpuSliceEnd() {
  if (FcBus.lineStep() != 0) FcCpu.IntPending |= kFcIntNmi;
  if (FcBus.irqPoll() != 0) FcCpu.IntPending |= kFcIntIrq;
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
}

void FcCpuRun() {
  EmuRunning = -1;
  FcCpu.CyclesLeft = kFcCyclesPerLine;
  for (;;) {
    while (FcCpu.CyclesLeft >= 0) FcCpuStep();
    FcCpuSliceEnd();
    if ((EmuRunning & 0xFF) == 0) return;
  }
}

int32_t FcCpuLoadState() {
  if (StateReadTag(kCpuTag) != 0) return -1;
  FcCpu.A = StateRead8();
  FcCpu.X = StateRead8();
  FcCpu.Y = StateRead8();
  FcCpu.S = StateRead8();
  FcCpu.PC = StateRead16();
  for (uint8_t* flag : {&FcCpu.FlagC, &FcCpu.FlagZ, &FcCpu.FlagV, &FcCpu.FlagB, &FcCpu.FlagD,
                        &FcCpu.FlagI, &FcCpu.FlagN}) {
    *flag = StateRead8();
  }
  FcCpu.IntPending = StateRead32();
  return 0;
}

int32_t FcCpuSaveState() {
  if (StateWriteTag(kCpuTag) != 0) return -1;
  StateWrite8(FcCpu.A);
  StateWrite8(FcCpu.X);
  StateWrite8(FcCpu.Y);
  StateWrite8(FcCpu.S);
  StateWrite16(FcCpu.PC);
  for (uint8_t flag : {FcCpu.FlagC, FcCpu.FlagZ, FcCpu.FlagV, FcCpu.FlagB, FcCpu.FlagD, FcCpu.FlagI,
                       FcCpu.FlagN}) {
    StateWrite8(flag);
  }
  StateWrite32(FcCpu.IntPending);
  return 0;
}
