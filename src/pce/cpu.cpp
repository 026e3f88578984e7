// HuC6280 run loop, data access, status byte, interrupts and the "PC-Engine CPU" chunk. The
// instruction handlers live in cpu_ops.h and their table in cpu_table.cpp.
#include "pce/cpu.h"

#include <initializer_list>

#include "driver/emu.h"
#include "driver/state.h"
#include "pce/cpu_table.h"
#include "pce/io.h"
#include "pce/memory.h"
#include "pce/timer.h"
#include "pce/vdc.h"

PceCpuState PceCpu;

namespace {

constexpr uint16_t kStackBase = 0x100;

// Status byte bits.
constexpr uint8_t kStatusC = 0x01;
constexpr uint8_t kStatusZ = 0x02;
constexpr uint8_t kStatusI = 0x04;
constexpr uint8_t kStatusD = 0x08;
constexpr uint8_t kStatusB = 0x10;
constexpr uint8_t kStatusT = 0x20;
constexpr uint8_t kStatusV = 0x40;
constexpr uint8_t kStatusN = 0x80;

}  // namespace

void PceSetMpr(int page, uint8_t bank) {
  PceCpu.Mpr[page] = bank;
  uint8_t* storage = PceMemory.BankMap[bank];
  PceCpu.PagePointer[page] = storage;
  PceCpu.readPointer[page] = bank == kPceBankIo ? nullptr : storage;
  bool writable = bank >= kPceBankBattery && bank <= kPceBankRamLast;
  PceCpu.writePointer[page] = writable ? storage : nullptr;
}

uint8_t PceReadDataOutside(uint16_t address) { return PceIoRead(address & (kPcePageSize - 1)); }

void PceWriteDataOutside(uint16_t address, uint8_t value) {
  if (PceCpu.Mpr[address >> 13] == kPceBankIo) {
    PceIoWrite(address & (kPcePageSize - 1), value);
  } else {
    PceRomWrite(address, value);
  }
}

uint16_t PceCpuReadVector(uint16_t address) {
  const uint8_t* at = PceCpu.PagePointer[address >> 13] + (address & (kPcePageSize - 1));
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint8_t PceCpuPackStatus(bool bit5) {
  uint8_t status = 0;
  if (PceCpu.FlagC) status |= kStatusC;
  if (PceCpu.ZeroValue == 0) status |= kStatusZ;
  if (PceCpu.FlagI) status |= kStatusI;
  if (PceCpu.FlagD) status |= kStatusD;
  if (PceCpu.FlagB) status |= kStatusB;
  if (bit5) status |= kStatusT;
  if (PceCpu.FlagV) status |= kStatusV;
  status |= PceCpu.SignValue & kStatusN;
  return status;
}

void PceCpuUnpackStatus(uint8_t status) {
  PceCpu.FlagC = status & kStatusC;
  PceCpu.ZeroValue = (status & kStatusZ) ? 0 : 2;
  PceCpu.FlagI = status & kStatusI;
  PceCpu.FlagD = status & kStatusD;
  PceCpu.FlagB = status & kStatusB;
  PceCpu.FlagV = status & kStatusV;
  PceCpu.SignValue = status & kStatusN;
}

void PceCpuPush(uint8_t value) {
  PceMemory.WorkRam[kStackBase + PceCpu.S] = value;
  --PceCpu.S;
}

uint8_t PceCpuPull() {
  ++PceCpu.S;
  return PceMemory.WorkRam[kStackBase + PceCpu.S];
}

void PceCpuInterrupt(uint16_t vector) {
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

void PceCpuStep() {
  const uint8_t* at = PceCodeAt(PceCpu.PC);
  PceCpu.PC = PceCodePc(PceOpHandlers[*at](at));
}

void PceCpuSliceEnd() {
  if (PceTimerTick()) PceCpu.IrqPending |= kPceIrqTimer;
  if (PceLineStep()) PceCpu.IrqPending |= kPceIrq1;
  // IRQ2 has no source on this machine; its bit is only ever set by a loaded state.
  if (!PceCpu.FlagI) {
    uint8_t open = PceCpu.IrqPending & static_cast<uint8_t>(~PceCpu.IrqMask);
    if (open & kPceIrq1) {
      PceCpu.IrqPending &= static_cast<uint8_t>(~kPceIrq1);
      PceCpuInterrupt(kPceVectorIrq1);
    } else if (PceCpu.IrqPending & kPceIrq2) {
      PceCpu.IrqPending &= static_cast<uint8_t>(~kPceIrq2);
      PceCpuInterrupt(kPceVectorIrq2);
    } else if (open & kPceIrqTimer) {
      // The timer's request stays until the program acknowledges it.
      PceCpuInterrupt(kPceVectorTimer);
    }
  }
  PceCpu.CycleBudget += PceCpu.SliceCycles;
  PceCpu.freeRun = 0;
}

// The loop keeps the instruction position as a host pointer and turns it back into PC only at
// slice ends, where interrupts and the state file see it.
void PceRun() {
  EmuRunning = -1;
  PceCpu.CycleBudget = PceCpu.SliceCycles;
  const uint8_t* at = PceCodeAt(PceCpu.PC);
  for (;;) {
    // Written as a do-while so that the hot path is the call and one comparison at its foot.
    if (at < PceCpu.runLimit) {
      do at = PceOpHandlers[*at](at);
      while (at < PceCpu.runLimit);
    }
    if (PceCpu.CycleBudget >= 0) {
      // Running straight on past the page end continues on the next logical page.
      at = PceCodeAt(PceCodePc(at));
      continue;
    }
    uint16_t pc = PceCodePc(at);
    PceCpu.PC = pc;
    PceCpuSliceEnd();
    if ((EmuRunning & 0xFF) == 0) return;
    if (PceCpu.PC != pc) at = PceCodeAt(PceCpu.PC);
    else PceCpu.runLimit = PceCpu.CycleBudget >= 0 ? PceCpu.codeEnd : PceCpu.codeEnd - kPcePageSize;
  }
}

void PceCpuSetSliceClock(uint32_t kilohertz) {
  PceCpu.SliceCycles =
      static_cast<int32_t>(static_cast<uint64_t>(kilohertz) * 1000 / kPceSlicesPerSecond);
}

int32_t PceCpuSaveState() {
  int32_t failed = StateWriteTag("PC-Engine CPU");
  for (uint8_t value : {PceCpu.A, PceCpu.X, PceCpu.Y, PceCpu.S}) failed |= StateWrite8(value);
  failed |= StateWrite16(PceCpu.PC);
  for (uint8_t value : {PceCpu.FlagC, PceCpu.ZeroValue, PceCpu.FlagV, PceCpu.FlagB, PceCpu.FlagD,
                        PceCpu.FlagI, PceCpu.SignValue, PceTimer.TimerEnable, PceTimer.TimerReload,
                        PceTimer.TimerCounter, static_cast<uint8_t>(PceTimer.TimerPhase),
                        PceCpu.IrqPending, PceCpu.IrqMask}) {
    failed |= StateWrite8(value);
  }
  return failed;
}

int32_t PceCpuLoadState() {
  if (StateReadTag("PC-Engine CPU") != 0) return -1;
  for (uint8_t* field : {&PceCpu.A, &PceCpu.X, &PceCpu.Y, &PceCpu.S}) *field = StateRead8();
  PceCpu.PC = StateRead16();
  for (uint8_t* field : {&PceCpu.FlagC, &PceCpu.ZeroValue, &PceCpu.FlagV, &PceCpu.FlagB,
                         &PceCpu.FlagD, &PceCpu.FlagI, &PceCpu.SignValue, &PceTimer.TimerEnable,
                         &PceTimer.TimerReload, &PceTimer.TimerCounter}) {
    *field = StateRead8();
  }
  PceTimer.TimerPhase = StateRead8();
  PceCpu.IrqPending = StateRead8();
  PceCpu.IrqMask = StateRead8();
  PceCpu.setPending = false;
  return 0;
}
