// The GAMEBOY processor's state, its run loop and interrupt controller.
//
// Time is counted in ticks of CPUMode processor clocks. Instructions run on a fast path that
// only charges clocks; once a tick's clocks are spent the devices are stepped (timer, LCD,
// vertical blank), and only then, or right after an EI or RETI takes effect, are interrupts
// looked at and the driver's stop request noticed. Runs of quiet ticks are charged as one
// (see the deferred ticks in cpu.h), so the fast path stops only where something happens.
#include "gameboy/cpu.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <initializer_list>

#include "driver/emu.h"
#include "driver/frame.h"
#include "driver/log.h"
#include "driver/state.h"
#include "gameboy/bus.h"
#include "gameboy/cartridge.h"
#include "gameboy/cpu_table.h"
#include "gameboy/lcd.h"
#include "gameboy/sound.h"
#include "gameboy/timer.h"

namespace {

constexpr char kCpuTag[] = "GAMEBOY CPU";
constexpr uint8_t kOpcodeHalt = 0x76;
constexpr uint8_t kFlagZ = 0x80, kFlagN = 0x40, kFlagH = 0x20, kFlagC = 0x10;

struct InterruptSource {
  uint8_t bit;
  uint16_t vector;
};
// Served in this order; serial and pad requests are never taken.
constexpr InterruptSource kSources[] = {
    {kGbIrqVBlank, 0x0040}, {kGbIrqLcdStat, 0x0048}, {kGbIrqTimer, 0x0050}};
constexpr uint8_t kServedSources = kGbIrqVBlank | kGbIrqLcdStat | kGbIrqTimer;

void RunDeferredTicks(int32_t ticks) {
  GbTimerSkip(ticks);
  GbLcdSkip(ticks);
}

// Tick and Tail are declared inline as a hint: folded into the run loop they cost no call,
// no saved registers and no second load of the processor record at every tick.
inline void Tick() {
  if (GbCpu.deferredTicks != 0) {  // all due: the budget has run out
    RunDeferredTicks(GbCpu.deferredTicks);
    GbCpu.deferredTicks = 0;
  }
  uint8_t raised = GbTimerTick() != 0 ? kGbIrqTimer : 0;
  raised |= GbLcdTickRequests();
  if (raised != 0) GbCpu.IF |= raised;
  GbCpu.GbCycleBudget += GbCpu.CPUMode;
}

uint8_t PendingInterrupts() { return GbCpu.IE & GbCpu.IF & kServedSources; }

// Called only with an interrupt pending; most ticks have none, and the test stays in the loop.
void TakeInterrupt() {
  uint8_t pending = PendingInterrupts();
  if (GbBusRead(GbCpu.PC) == kOpcodeHalt) {
    GbCpu.PC = static_cast<uint16_t>(GbCpu.PC + 1);
  }
  for (const InterruptSource& source : kSources) {
    if ((pending & source.bit) == 0) continue;
    GbCpu.IF = static_cast<uint8_t>(GbCpu.IF & ~source.bit);
    GbCpu.SP = static_cast<uint16_t>(GbCpu.SP - 2);
    GbBusWrite(static_cast<uint16_t>(GbCpu.SP + 1), static_cast<uint8_t>(GbCpu.PC >> 8));
    GbBusWrite(GbCpu.SP, static_cast<uint8_t>(GbCpu.PC));
    GbCpu.PC = source.vector;
    GbCpu.GbIrqDisabled = 1;
    return;
  }
}

void SetSpeed(bool doubled) {
  GbCpu.GbSpeedFactor = doubled ? 2 : 1;
  GbCpu.CPUMode = kGbClocksPerTick * GbCpu.GbSpeedFactor;
  GbCpu.KEY1 = static_cast<uint8_t>(doubled ? GbCpu.KEY1 | kGbKey1Double
                                            : GbCpu.KEY1 & ~kGbKey1Double);
  LogPrintf("CPUMode : %d\n", GbCpu.CPUMode);
}

}  // namespace

// Deferred tick m (counted back from the last) is due once the budget falls below
// m x CPUMode. Within an instruction the budget is still the one at its start.
void GbCpuCatchUp() {
  int32_t deferred = GbCpu.deferredTicks;
  if (deferred == 0) return;
  int32_t notDue =
      GbCpu.GbCycleBudget < 0 ? 0 : std::min(deferred, GbCpu.GbCycleBudget / GbCpu.CPUMode);
  if (notDue == deferred) return;
  GbCpu.deferredTicks = notDue;
  RunDeferredTicks(deferred - notDue);
}

void GbCpuEndDeferral() {
  GbCpuCatchUp();
  GbCpu.GbCycleBudget -= GbCpu.deferredTicks * GbCpu.CPUMode;
  GbCpu.deferredTicks = 0;
}

uint8_t GbCpuPackFlags() {
  return static_cast<uint8_t>(
      (GbCpu.GbZeroByte == 0 ? kFlagZ : 0) | (GbCpu.GbFlagN != 0 ? kFlagN : 0) |
      (GbCpu.GbFlagH != 0 ? kFlagH : 0) | (GbCpu.GbFlagC != 0 ? kFlagC : 0));
}

void GbCpuUnpackFlags(uint8_t f) {
  GbCpu.GbFlagC = (f & kFlagC) != 0;
  GbCpu.GbFlagH = f & kFlagH;
  GbCpu.GbFlagN = f & kFlagN;
  GbCpu.GbZeroByte = (f & kFlagZ) != 0 ? 0 : 1;
}

// Registers, flags and the clock state start from the record's initial values (Z clear,
// interrupts off, normal speed); the page table stays as the cartridge mapped it.
void GbCpuReset() {
  GbCpuState fresh{};
  std::copy(std::begin(GbCpu.GbPageTable), std::end(GbCpu.GbPageTable), fresh.GbPageTable);
  GbCpu = fresh;
  GbCpu.PC = 0x0100;
  GbCpu.SP = 0xDFFF;
  GbCpu.r[kGbRegA] = (GbCartridge.GbCartFlags & kGbCartColour) != 0 ? 0x11 : 0x00;
}

// The speed switch of colour cartridges; everywhere else STOP only says it is not there.
void GbStop() {
  GbCpuEndDeferral();  // deferred ticks were counted at the old speed
  if ((GbCartridge.GbCartFlags & kGbCartColour) != 0 && (GbCpu.KEY1 & kGbKey1Armed) != 0) {
    SetSpeed((GbCpu.KEY1 & kGbKey1Double) == 0);
  } else {
    LogPrintf("STOP is not implimented\n");
  }
}

void GbCpuBegin() {
  GbCpu.GbCycleBudget = GbCpu.CPUMode;
  EmuRunning = -1;
  GbCpu.GbEiDelay = 0;
  GbCpu.deferredTicks = 0;
  GbCpuFetchLocate(GbCpu.PC);
}

namespace {

constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kIoFirst = 0xFE00;
constexpr int kLongestInstruction = 3;

// Instructions that reach past their page or into the I/O page are copied here byte by byte
// through the bus, each at its own address, so that the window can read them like a page.
// fetchAt may run past the end by an instruction's length before PC wraps.
uint8_t gGathered[0x10000 + kLongestInstruction];

}  // namespace

void GbCpuFetchLocate(uint16_t pc) {
  uint32_t start = pc & ~(kPageSize - 1);
  uint32_t limit = start + kPageSize < kIoFirst ? start + kPageSize : kIoFirst;
  GbCpu.fetchBase = reinterpret_cast<uintptr_t>(GbCpu.GbPageTable[pc >> 12]) - start;
  GbCpu.fetchAt = GbCpu.fetchBase + pc;
  GbCpu.fetchLow = GbCpu.fetchBase + start;
  GbCpu.fetchStart = static_cast<uint16_t>(start);
  int32_t span = static_cast<int32_t>(limit - start) - GbFetchMargin(GbCpu.GbCycleBudget);
  GbCpu.fetchSpan = static_cast<uint16_t>(span < 0 ? 0 : span);
  GbCpu.fetchFloor = static_cast<uint16_t>(pc - start) < GbCpu.fetchSpan ? 0 : kGbFloorClosed;
  GbCpu.GbTailFloor = GbCpu.GbEiDelay != 0 ? kGbFloorClosed : GbCpu.fetchFloor;
}

void GbCpuExecuteOne() {
  uint16_t pc = GbCpu.PC;
  GbCpuFetchLocate(pc);
  bool pastPageEnd = (pc & (kPageSize - 1)) > kPageSize - kLongestInstruction;
  if (pc > kIoFirst - kLongestInstruction || pastPageEnd) {
    for (int i = 0; i < kLongestInstruction; ++i) {
      gGathered[pc + i] = GbBusRead(static_cast<uint16_t>(pc + i));
    }
    GbCpu.fetchBase = reinterpret_cast<uintptr_t>(gGathered);
    GbCpu.fetchAt = GbCpu.fetchBase + pc;
    GbCpu.fetchSpan = 0;  // any jump looks the window up again
  }
  GbCpuExecuteFast();
  GbCpu.PC = GbCpuPcNow();
  GbCpuFetchLocate(GbCpu.PC);
}

namespace {

// What follows an instruction once it has used up the tick or touched the EI delay; false
// when the run must stop.
inline bool Tail() {
  if (GbCpu.GbCycleBudget < 0) Tick();
  if (GbCpu.GbEiDelay != 0) {
    if (GbCpu.GbEiDelay == 1) {
      GbCpu.GbEiDelay = 2;
    } else {
      GbCpu.GbIrqDisabled = 0;
      GbCpu.GbEiDelay = 0;
      GbCpu.GbTailFloor = GbCpu.fetchFloor;
    }
  }
  if (GbCpu.GbIrqDisabled == 0 && PendingInterrupts() != 0) TakeInterrupt();
  return EmuRunning != 0;
}

// With interrupts enabled, a HALT under PC would only give up the tick again (PC stays, the
// budget becomes -1), so the loop does that without dispatching it.
bool HaltRepeats() {
  if (GbCpu.GbIrqDisabled == 0 && GbBusRead(GbCpu.PC) == kOpcodeHalt) return true;
  GbCpu.haltWaiting = 0;
  return false;
}

}  // namespace

bool GbCpuStep() {
  GbCpuExecuteOne();
  if (GbCpu.GbCycleBudget >= 0 && GbCpu.GbEiDelay == 0) return true;
  return Tail();
}

namespace {

// The instructions of one tick, until its clocks are spent or an EI delay needs the tail.
inline void RunTick() {
  // PC moved on during the last tick, or an interrupt moved it.
  if (static_cast<uint16_t>(GbCpu.PC - GbCpu.fetchStart) < GbCpu.fetchSpan) {
    GbCpu.fetchAt = GbCpu.fetchBase + GbCpu.PC;
  } else {
    GbCpuFetchLocate(GbCpu.PC);
  }
  do {
    if (GbCpu.fetchFloor == 0) {
      do {
        GbCpuExecuteFast();
      } while (GbCpu.GbCycleBudget >= GbCpu.GbTailFloor);
      GbCpu.PC = GbCpuPcNow();
    } else {
      GbCpuExecuteOne();
    }
  } while (GbCpu.GbCycleBudget >= 0 && GbCpu.GbEiDelay == 0);
}

// Adds the clocks of the quiet ticks ahead to the budget, as many as keep PC inside the
// fetch window, and works the window out for the new budget.
inline void DeferQuietTicks() {
  uint32_t pc = GbCpu.PC;
  uint32_t limit = std::min((pc | (kPageSize - 1)) + 1, kIoFirst);
  int32_t room =
      pc < limit ? 4 * (static_cast<int32_t>(limit - pc) / 3 - 3) - GbCpu.GbCycleBudget : 0;
  int32_t quiet = 0;
  if (room >= GbCpu.CPUMode)
    quiet = std::min(GbLcdQuietTicks(room / GbCpu.CPUMode), GbTimerQuietTicks());
  GbCpu.deferredTicks = quiet;
  GbCpu.GbCycleBudget += quiet * GbCpu.CPUMode;
  GbCpuFetchLocate(GbCpu.PC);
}

}  // namespace

void GbRun() {
  GbCpuBegin();
  do {
    if (GbCpu.deferredTicks == 0) DeferQuietTicks();
    // A HALT that waits gives up the deferred ticks too: they cannot end it.
    if (GbCpu.haltWaiting != 0 && HaltRepeats()) {
      GbCpu.GbCycleBudget = -1;
      continue;
    }
    RunTick();
  } while (Tail());
  GbCpuEndDeferral();
}

void GbFrameEnd() {
  if ((GbCartridge.GbCartFlags & kGbCartSuperFrame) != 0) FrameHook(256, 224);
  else FrameHook(160, 144);
  GbSoundFrame();
  GbClockStep();
}

void GbCpuSerialize(StateIo& io) {
  io.Tag(kCpuTag);
  io.U16(GbCpu.PC);
  io.U16(GbCpu.SP);
  io.U8(GbCpu.r[kGbRegA]);
  for (int pair = 0; pair < 3; ++pair) {  // BC, DE, HL: high byte first in the registers
    uint8_t& high = GbCpu.r[2 * pair];
    uint8_t& low = GbCpu.r[2 * pair + 1];
    auto value = static_cast<uint16_t>(high << 8 | low);
    io.U16(value);
    high = static_cast<uint8_t>(value >> 8);
    low = static_cast<uint8_t>(value);
  }
  for (uint8_t* field : {&GbCpu.GbFlagC, &GbCpu.GbFlagN, &GbCpu.GbFlagH, &GbCpu.GbZeroByte,
                         &GbCpu.GbFlagV, &GbCpu.GbIrqDisabled, &GbCpu.KEY1, &GbCpu.IF, &GbCpu.IE}) {
    io.U8(*field);
  }
}
