// 65816 state, status packing, the slice-based run loop and interrupt entry.
#include "superfamicom/cpu.h"

#include "driver/emu.h"
#include "driver/state.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/cpu_control.h"
#include "superfamicom/cpu_core.h"
#include "superfamicom/cpu_table.h"
#include "superfamicom/io.h"
#include "superfamicom/timing.h"

SfcCpuState SfcCpu;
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

void SfcCpuPublishAX(uint16_t a, uint16_t x) {
  SfcCpu.A = a;
  SfcCpu.X = x;
}

namespace {

constexpr char kSfcCpuChunk[] = "SUPER FAMICOM CPU";

int SfcCpuWidthIndex() {
  if (SfcCpu.e != 0) return 0;
  return (SfcCpu.m == 0 ? 1 : 0) | (SfcCpu.x == 0 ? 2 : 0);
}

// A processor waiting on WAI spends every slice executing it again, which changes nothing but
// the cycle count; SfcCpuRun takes that effect itself and spares the runner's register hand-over
// on each of the hundreds of idle slices of a frame. Only RAM and ROM are looked at: peeking at
// an I/O page would read it once more than executing does.
bool SfcCpuSitsOnWai() {
  const uint8_t* storage = SfcCpu.SfcPageData[(SfcCpu.PBR | SfcCpu.PC) >> kSfcPageShift];
  return storage != nullptr && storage[SfcCpu.PC & kSfcPageMask] == kSfcOpcodeWai;
}

// Takes back the offset an instruction added to leave the inner loop.
// A slice never overshoots by more than one instruction's cycles, far from half the offset.
void SfcCpuEndLeave() {
  if (SfcCpu.SfcCyclesLeft < -kSfcLeaveLoop / 2) SfcCpu.SfcCyclesLeft += kSfcLeaveLoop;
}

}  // namespace

uint8_t SfcCpuPackStatus() { return SfcPackStatus(SfcCpu); }

void SfcCpuUnpackStatus(uint8_t p) { SfcUnpackStatus(SfcCpu, p); }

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
  SfcCpuCore cpu = SfcCpuEnter(false);
  uint16_t returnAddress = cpu.PC;
  if (SfcCpuRead8(cpu, cpu.PBR | cpu.PC) == kSfcOpcodeWai) {
    returnAddress = static_cast<uint16_t>(returnAddress + 1);
  }
  SfcEnterInterrupt(cpu, returnAddress, vector, SfcPackStatus(cpu));
  SfcCpuLeave(cpu);
}

void SfcCpuSliceEnd() {
  if (SfcLineAdvance() != 0) SfcCpu.SfcIntPending |= kSfcIntIrq;
  if (SfcVblankCheck() != 0) SfcCpu.SfcIntPending |= kSfcIntNmi;
  SfcCpu.SfcCyclesLeft += SfcCpu.SfcCyclesPerLine;
  SfcCpu.SfcWaiting = 0;
}

// An IRQ pending while the NMI is entered waits: the NMI entry sets I.
void SfcCpuTakeInterrupts() {
  if ((SfcCpu.SfcIntPending & kSfcIntNmi) != 0) {
    SfcCpu.SfcIntPending &= static_cast<uint16_t>(~kSfcIntNmi);
    SfcCpuInterrupt(kSfcVectorNmi);
  }
  if (SfcCpu.i == 0 && (SfcCpu.SfcIntPending & kSfcIntIrq) != 0) {
    SfcCpu.SfcIntPending &= static_cast<uint16_t>(~kSfcIntIrq);
    SfcCpuInterrupt(kSfcVectorIrq);
  }
}

void SfcCpuStep() {
  int index = SfcCpuWidthIndex();
  SfcCpu.SfcModeChanged = 0;
  SfcCpuSteppers[index]();
  SfcCpuEndLeave();
}

void SfcCpuRun() {
  EmuRunning = -1;
  SfcCpu.SfcCyclesLeft = SfcCpu.SfcCyclesPerLine;
  SfcCpu.SfcWaiting = 0;
  for (;;) {
    // The widths are looked at only here: a handler that may change them ends the runner.
    SfcCpu.SfcModeChanged = 0;
    if (SfcCpuSitsOnWai()) {
      SfcCpu.SfcCyclesLeft = 0;
      SfcCpu.SfcWaiting = 1;
    } else {
      SfcCpuRunners[SfcCpuWidthIndex()]();
      SfcCpuEndLeave();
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

uint8_t SfcClearedDecimal() { return 0; }
