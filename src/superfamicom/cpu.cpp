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
uint16_t SfcIntPending = 0;
int32_t SfcCyclesLeft = 0;
int32_t SfcCyclesPerLine = 400;
int32_t SfcModeChanged = 0;
int32_t SfcCpuWaiting = 0;

uint8_t SfcPageType[kSfcPageCount];
uint8_t* SfcPageData[kSfcPageCount];
uint8_t* SfcPageWrite[kSfcPageCount];
uint8_t (*SfcCpuIoRead)(uint32_t address) = SfcIoRead;
void (*SfcCpuIoWrite)(uint32_t address, uint8_t value) = SfcIoWrite;

void SfcSetPage(int page, SfcPageKind kind, uint8_t* storage) {
  SfcPageType[page] = kind;
  SfcPageData[page] = storage;
  SfcPageWrite[page] = kind == kSfcPageRam ? storage : nullptr;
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
  const uint8_t* storage = SfcPageData[(SfcCpu.PBR | SfcCpu.PC) >> kSfcPageShift];
  return storage != nullptr && storage[SfcCpu.PC & kSfcPageMask] == kSfcOpcodeWai;
}

// Takes back the offset an instruction added to leave the inner loop.
// A slice never overshoots by more than one instruction's cycles, far from half the offset.
void SfcCpuEndLeave() {
  if (SfcCyclesLeft < -kSfcLeaveLoop / 2) SfcCyclesLeft += kSfcLeaveLoop;
}

}  // namespace

uint8_t SfcCpuPackStatus() { return SfcPackStatus(SfcCpu); }

void SfcCpuUnpackStatus(uint8_t p) { SfcUnpackStatus(SfcCpu, p); }

void SfcCpuReset() {
  SfcCpu = SfcCpuState{};
  SfcCpu.S = 0x01FF;
  SfcCpu.PC = SfcRead16(kSfcVectorReset);
  SfcCpu.nz = 1;
  SfcCpu.i = SfcCpu.x = SfcCpu.m = SfcCpu.e = 1;
  SfcIntPending = 0;
  SfcCpuWaiting = 0;
  SfcModeChanged = 1;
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
  if (SfcLineAdvance() != 0) SfcIntPending |= kSfcIntIrq;
  if (SfcVblankCheck() != 0) SfcIntPending |= kSfcIntNmi;
  SfcCyclesLeft += SfcCyclesPerLine;
  SfcCpuWaiting = 0;
}

// An IRQ pending while the NMI is entered waits: the NMI entry sets I.
void SfcCpuTakeInterrupts() {
  if ((SfcIntPending & kSfcIntNmi) != 0) {
    SfcIntPending &= static_cast<uint16_t>(~kSfcIntNmi);
    SfcCpuInterrupt(kSfcVectorNmi);
  }
  if (SfcCpu.i == 0 && (SfcIntPending & kSfcIntIrq) != 0) {
    SfcIntPending &= static_cast<uint16_t>(~kSfcIntIrq);
    SfcCpuInterrupt(kSfcVectorIrq);
  }
}

void SfcCpuStep() {
  int index = SfcCpuWidthIndex();
  SfcModeChanged = 0;
  SfcCpuSteppers[index]();
  SfcCpuEndLeave();
}

void SfcCpuRun() {
  EmuRunning = -1;
  SfcCyclesLeft = SfcCyclesPerLine;
  SfcCpuWaiting = 0;
  for (;;) {
    // The widths are looked at only here: a handler that may change them ends the runner.
    SfcModeChanged = 0;
    if (SfcCpuSitsOnWai()) {
      SfcCyclesLeft = 0;
      SfcCpuWaiting = 1;
    } else {
      SfcCpuRunners[SfcCpuWidthIndex()]();
      SfcCpuEndLeave();
    }
    if (SfcCyclesLeft < 0 || SfcCpuWaiting != 0) SfcCpuSliceEnd();
    SfcCpuTakeInterrupts();
    if (EmuRunning == 0) return;
  }
}

// The chunk keeps A X Y S PC P and the pending interrupts; a restored processor is always in
// native mode, with D and the banks as they stood.
int32_t SfcCpuLoadState() {
  if (StateReadTag(kSfcCpuChunk) != 0) return -1;
  SfcCpu.A = StateRead16();
  SfcCpu.X = StateRead16();
  SfcCpu.Y = StateRead16();
  SfcCpu.S = StateRead16();
  SfcCpu.PC = StateRead16();
  SfcCpuUnpackStatus(static_cast<uint8_t>(StateRead16()));
  // 8-bit index registers have no high byte, whatever the file holds.
  if (SfcCpu.x != 0) {
    SfcCpu.X &= 0xFF;
    SfcCpu.Y &= 0xFF;
  }
  SfcIntPending = StateRead16();
  SfcCpu.e = 0;
  SfcModeChanged = 1;
  return 0;
}

int32_t SfcCpuSaveState() {
  StateWriteTag(kSfcCpuChunk);
  StateWrite16(SfcCpu.A);
  StateWrite16(SfcCpu.X);
  StateWrite16(SfcCpu.Y);
  StateWrite16(SfcCpu.S);
  StateWrite16(SfcCpu.PC);
  StateWrite16(SfcCpuPackStatus());
  StateWrite16(SfcIntPending);
  return 0;
}
