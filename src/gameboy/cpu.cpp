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
#include <initializer_list>
#include <limits>

#include "driver/emu.h"
#include "driver/log.h"
#include "driver/state.h"
#include "gameboy/bus.h"
#include "gameboy/cartridge.h"
#include "gameboy/cpu_table.h"
#include "gameboy/timer.h"
#include "gameboy/video.h"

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
  WaitLoopSliceEnd(GbCpu.waitLoop, GbCpu.CPUMode);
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
    WaitLoopForget(GbCpu.waitLoop);
    return;
  }
}

void SetSpeed(bool doubled) {
  GbCpu.GbSpeedFactor = doubled ? 2 : 1;
  GbCpu.CPUMode = kGbClocksPerTick * GbCpu.GbSpeedFactor;
  GbCpu.KEY1 =
      static_cast<uint8_t>(doubled ? GbCpu.KEY1 | kGbKey1Double : GbCpu.KEY1 & ~kGbKey1Double);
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
  WaitLoopSliceEnd(GbCpu.waitLoop, -GbCpu.deferredTicks * GbCpu.CPUMode);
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
// interrupts off, normal speed).
void GbCpuReset() {
  GbCpu = GbCpuState{};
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
  WaitLoopForget(GbCpu.waitLoop);
  GbCpuOpenWindow(GbCpu.PC);
}

namespace {

constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kIoFirst = 0xFE00;
constexpr int kLongestInstruction = 3;

}  // namespace

void GbCpuOpenWindow(uint16_t pc) {
  uint32_t first = pc & ~(kPageSize - 1);
  uint32_t last = first + kPageSize < kIoFirst ? first + kPageSize : kIoFirst;
  const uint8_t* page = GbBus.GbPageTable[pc >> 12];
  CodeWindow& window = GbCpu.window;
  window.origin = reinterpret_cast<uintptr_t>(page) - first;
  window.start = page;
  window.at = page + (pc - first);
  window.end = page + (last - first) - (kLongestInstruction - 1);
  int32_t span = static_cast<int32_t>(last - first) - GbFetchMargin(GbCpu.GbCycleBudget);
  window.limit = page + (span < 0 ? 0 : span);
  GbCpu.fastFloor = GbCpu.GbEiDelay == 0 && window.at < window.limit ? 0 : kGbFloorClosed;
}

// An instruction that runs across the end of its page or into the I/O page is gathered byte
// by byte through the bus, each at its own address, and run from a copy; PC is still the
// copy's position less `origin`. The window is left shut (`limit` at `start`), so that any
// jump opens it again.
void GbCpuStep() {
  uint16_t pc = GbCpu.PC;
  GbCpuOpenWindow(pc);
  uint8_t gathered[kLongestInstruction];
  if (GbCpu.window.at >= GbCpu.window.end) {
    for (int i = 0; i < kLongestInstruction; ++i) {
      gathered[i] = GbBusRead(static_cast<uint16_t>(pc + i));
    }
    GbCpu.window = {.at = gathered,
                    .start = gathered,
                    .end = gathered,
                    .limit = gathered,
                    .origin = reinterpret_cast<uintptr_t>(gathered) - pc};
  }
  GbCpuExecuteFast();
  GbCpu.PC = GbCpuPcNow();
  GbCpuOpenWindow(GbCpu.PC);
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
      GbCpu.fastFloor = GbCpu.window.at < GbCpu.window.limit ? 0 : kGbFloorClosed;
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

bool GbCpuRunStep() {
  GbCpuStep();
  if (GbCpu.GbCycleBudget >= 0 && GbCpu.GbEiDelay == 0) return true;
  return Tail();
}

namespace {

// The instructions of one tick, until its clocks are spent or an EI delay needs the tail.
inline void RunTick() {
  GbCpuJump(GbCpu.PC);  // PC moved on during the last tick, or an interrupt moved it
  do {
    if (GbCpu.window.at < GbCpu.window.limit) {
      do {
        GbCpuExecuteFast();
      } while (GbCpu.GbCycleBudget >= GbCpu.fastFloor);
      GbCpu.PC = GbCpuPcNow();
    } else {
      GbCpuStep();
    }
  } while (GbCpu.GbCycleBudget >= 0 && GbCpu.GbEiDelay == 0);
}

// Adds the clocks of the quiet ticks ahead to the budget, as many as keep PC inside the
// code window, and works the window out for the new budget. A HALT that waits does not move
// PC: only an interrupt request ends it, and quiet ticks raise none, so all of them are
// deferred, as a wait loop's passes are charged at once.
inline void DeferQuietTicks(bool halted) {
  uint32_t pc = GbCpu.PC;
  uint32_t limit = std::min((pc | (kPageSize - 1)) + 1, kIoFirst);
  int32_t room =
      pc < limit ? 4 * (static_cast<int32_t>(limit - pc) / 3 - 3) - GbCpu.GbCycleBudget : 0;
  if (halted && WaitLoopSkipping) room = std::numeric_limits<int32_t>::max();
  int32_t quiet = 0;
  if (room >= GbCpu.CPUMode)
    quiet = std::min(GbLcdQuietTicks(room / GbCpu.CPUMode), GbTimerQuietTicks());
  GbCpu.deferredTicks = quiet;
  GbCpu.GbCycleBudget += quiet * GbCpu.CPUMode;
  WaitLoopSliceEnd(GbCpu.waitLoop, quiet * GbCpu.CPUMode);
  GbCpuOpenWindow(GbCpu.PC);
}

}  // namespace

void GbRun() {
  GbCpuBegin();
  do {
    bool halted = GbCpu.haltWaiting != 0 && HaltRepeats();
    if (GbCpu.deferredTicks == 0) DeferQuietTicks(halted);
    // A HALT that waits gives up the deferred ticks too: they cannot end it.
    if (halted) {
      GbCpu.GbCycleBudget = -1;
      continue;
    }
    RunTick();
  } while (Tail());
  GbCpuEndDeferral();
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
