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
#include "gameboy/cpu_table.h"
#include "gameboy/machine.h"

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

void RunDeferredTicks(GbMachine& m, int32_t ticks) {
  GbTimerSkip(m, ticks);
  GbLcdSkip(m, ticks);
}

// Tick and Tail are declared inline as a hint: folded into the run loop they cost no call,
// no saved registers and no second load of the processor record at every tick.
inline void Tick(GbMachine& m) {
  if (m.cpu.deferredTicks != 0) {  // all due: the budget has run out
    RunDeferredTicks(m, m.cpu.deferredTicks);
    m.cpu.deferredTicks = 0;
  }
  uint8_t raised = GbTimerTick(m) != 0 ? kGbIrqTimer : 0;
  raised |= GbLcdTickRequests(m);
  if (raised != 0) m.cpu.IF |= raised;
  m.cpu.cycleBudget += m.cpu.CPUMode;
  WaitLoopSliceEnd(m.cpu.waitLoop, m.cpu.CPUMode);
}

uint8_t PendingInterrupts(GbMachine& m) { return m.cpu.IE & m.cpu.IF & kServedSources; }

// Called only with an interrupt pending; most ticks have none, and the test stays in the loop.
void TakeInterrupt(GbMachine& m) {
  uint8_t pending = PendingInterrupts(m);
  if (GbBusRead(m, m.cpu.PC) == kOpcodeHalt) {
    m.cpu.PC = static_cast<uint16_t>(m.cpu.PC + 1);
  }
  for (const InterruptSource& source : kSources) {
    if ((pending & source.bit) == 0) continue;
    m.cpu.IF = static_cast<uint8_t>(m.cpu.IF & ~source.bit);
    m.cpu.SP = static_cast<uint16_t>(m.cpu.SP - 2);
    GbBusWrite(m, static_cast<uint16_t>(m.cpu.SP + 1), static_cast<uint8_t>(m.cpu.PC >> 8));
    GbBusWrite(m, m.cpu.SP, static_cast<uint8_t>(m.cpu.PC));
    m.cpu.PC = source.vector;
    m.cpu.irqDisabled = 1;
    if (m.fullPicture) m.cpu.cycleBudget -= kGbFullInterruptClocks;
    WaitLoopForget(m.cpu.waitLoop);
    return;
  }
}

void SetSpeed(GbMachine& m, bool doubled) {
  m.cpu.speedFactor = doubled ? 2 : 1;
  m.cpu.CPUMode = GbClocksPerTick(m) * m.cpu.speedFactor;
  m.cpu.KEY1 =
      static_cast<uint8_t>(doubled ? m.cpu.KEY1 | kGbKey1Double : m.cpu.KEY1 & ~kGbKey1Double);
  LogPrintf("CPUMode : %d\n", m.cpu.CPUMode);
}

}  // namespace

// Deferred tick m (counted back from the last) is due once the budget falls below
// m x CPUMode. Within an instruction the budget is still the one at its start.
void GbCpuCatchUp(GbMachine& m) {
  int32_t deferred = m.cpu.deferredTicks;
  if (deferred == 0) return;
  int32_t notDue =
      m.cpu.cycleBudget < 0 ? 0 : std::min(deferred, m.cpu.cycleBudget / m.cpu.CPUMode);
  if (notDue == deferred) return;
  m.cpu.deferredTicks = notDue;
  RunDeferredTicks(m, deferred - notDue);
}

void GbCpuEndDeferral(GbMachine& m) {
  GbCpuCatchUp(m);
  m.cpu.cycleBudget -= m.cpu.deferredTicks * m.cpu.CPUMode;
  WaitLoopSliceEnd(m.cpu.waitLoop, -m.cpu.deferredTicks * m.cpu.CPUMode);
  m.cpu.deferredTicks = 0;
}

uint8_t GbCpuPackFlags(const GbMachine& m) {
  return static_cast<uint8_t>((m.cpu.zeroByte == 0 ? kFlagZ : 0) | (m.cpu.flagN != 0 ? kFlagN : 0) |
                              (m.cpu.flagH != 0 ? kFlagH : 0) | (m.cpu.flagC != 0 ? kFlagC : 0));
}

void GbCpuUnpackFlags(GbMachine& m, uint8_t f) {
  m.cpu.flagC = (f & kFlagC) != 0;
  m.cpu.flagH = f & kFlagH;
  m.cpu.flagN = f & kFlagN;
  m.cpu.zeroByte = (f & kFlagZ) != 0 ? 0 : 1;
}

// Registers, flags and the clock state start from the record's initial values (Z clear,
// interrupts off, normal speed).
void GbCpuReset(GbMachine& m) {
  m.cpu = GbCpuState{};
  m.cpu.CPUMode = GbClocksPerTick(m);
  m.cpu.PC = 0x0100;
  m.cpu.SP = 0xDFFF;
  m.cpu.r[kGbRegA] = (m.cartridge.cartFlags & kGbCartColour) != 0 ? 0x11 : 0x00;
}

// The speed switch of colour cartridges; everywhere else STOP only says it is not there.
void GbStop(GbMachine& m) {
  GbCpuEndDeferral(m);  // deferred ticks were counted at the old speed
  if ((m.cartridge.cartFlags & kGbCartColour) != 0 && (m.cpu.KEY1 & kGbKey1Armed) != 0) {
    SetSpeed(m, (m.cpu.KEY1 & kGbKey1Double) == 0);
  } else {
    LogPrintf("STOP is not implimented\n");
  }
}

void GbCpuBegin(GbMachine& m) {
  m.cpu.cycleBudget = m.cpu.CPUMode;
  m.running = -1;
  m.cpu.eiDelay = 0;
  m.cpu.deferredTicks = 0;
  WaitLoopForget(m.cpu.waitLoop);
  GbCpuOpenWindow(m, m.cpu.PC);
}

namespace {

constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kIoFirst = 0xFE00;
constexpr int kLongestInstruction = 3;

}  // namespace

void GbCpuOpenWindow(GbMachine& m, uint16_t pc) {
  uint32_t first = pc & ~(kPageSize - 1);
  uint32_t last = first + kPageSize < kIoFirst ? first + kPageSize : kIoFirst;
  const uint8_t* page = m.bus.pageTable[pc >> 12];
  CodeWindow& window = m.cpu.window;
  window.origin = reinterpret_cast<uintptr_t>(page) - first;
  window.start = page;
  window.at = page + (pc - first);
  window.end = page + (last - first) - (kLongestInstruction - 1);
  int32_t span = static_cast<int32_t>(last - first) - GbFetchMargin(m.cpu.cycleBudget);
  window.limit = page + (span < 0 ? 0 : span);
  if (m.fullPicture) window.limit = page;  // every instruction through GbCpuStep's table
  m.cpu.fastFloor = m.cpu.eiDelay == 0 && window.at < window.limit ? 0 : kGbFloorClosed;
}

// An instruction that runs across the end of its page or into the I/O page is gathered byte
// by byte through the bus, each at its own address, and run from a copy; PC is still the
// copy's position less `origin`. The window is left shut (`limit` at `start`), so that any
// jump opens it again.
void GbCpuStep(GbMachine& m) {
  uint16_t pc = m.cpu.PC;
  GbCpuOpenWindow(m, pc);
  uint8_t gathered[kLongestInstruction];
  if (m.cpu.window.at >= m.cpu.window.end) {
    for (int i = 0; i < kLongestInstruction; ++i) {
      gathered[i] = GbBusRead(m, static_cast<uint16_t>(pc + i));
    }
    m.cpu.window = {.at = gathered,
                    .start = gathered,
                    .end = gathered,
                    .limit = gathered,
                    .origin = reinterpret_cast<uintptr_t>(gathered) - pc};
  }
  if (m.fullPicture)
    GbCpuExecuteFull(m);
  else
    GbCpuExecuteFast(m);
  m.cpu.PC = GbCpuPcNow(m);
  GbCpuOpenWindow(m, m.cpu.PC);
}

namespace {

// What follows an instruction once it has used up the tick or touched the EI delay; false
// when the run must stop.
inline bool Tail(GbMachine& m) {
  if (m.cpu.cycleBudget < 0) Tick(m);
  if (m.cpu.eiDelay != 0) {
    if (m.cpu.eiDelay == 1) {
      m.cpu.eiDelay = 2;
    } else {
      m.cpu.irqDisabled = 0;
      m.cpu.eiDelay = 0;
      m.cpu.fastFloor = m.cpu.window.at < m.cpu.window.limit ? 0 : kGbFloorClosed;
    }
  }
  if (m.cpu.irqDisabled == 0 && PendingInterrupts(m) != 0) TakeInterrupt(m);
  return m.running != 0;
}

// With interrupts enabled, a HALT under PC would only give up the tick again (PC stays, the
// budget becomes -1), so the loop does that without dispatching it.
bool HaltRepeats(GbMachine& m) {
  if (m.cpu.irqDisabled == 0 && GbBusRead(m, m.cpu.PC) == kOpcodeHalt) return true;
  m.cpu.haltWaiting = 0;
  return false;
}

}  // namespace

bool GbCpuRunStep(GbMachine& m) {
  GbCpuStep(m);
  if (m.cpu.cycleBudget >= 0 && m.cpu.eiDelay == 0) return true;
  return Tail(m);
}

namespace {

// The instructions of one tick, until its clocks are spent or an EI delay needs the tail.
inline void RunTick(GbMachine& m) {
  GbCpuJump(m, m.cpu.PC);  // PC moved on during the last tick, or an interrupt moved it
  do {
    if (m.cpu.window.at < m.cpu.window.limit) {
      do {
        GbCpuExecuteFast(m);
      } while (m.cpu.cycleBudget >= m.cpu.fastFloor);
      m.cpu.PC = GbCpuPcNow(m);
    } else {
      GbCpuStep(m);
    }
  } while (m.cpu.cycleBudget >= 0 && m.cpu.eiDelay == 0);
}

// Adds the clocks of the quiet ticks ahead to the budget, as many as keep PC inside the
// code window, and works the window out for the new budget. A HALT that waits does not move
// PC: only an interrupt request ends it, and quiet ticks raise none, so all of them are
// deferred, as a wait loop's passes are charged at once.
inline void DeferQuietTicks(GbMachine& m, bool halted) {
  uint32_t pc = m.cpu.PC;
  uint32_t limit = std::min((pc | (kPageSize - 1)) + 1, kIoFirst);
  int32_t room =
      pc < limit ? 4 * (static_cast<int32_t>(limit - pc) / 3 - 3) - m.cpu.cycleBudget : 0;
  if (halted && m.waitLoopSkipping) room = std::numeric_limits<int32_t>::max();
  int32_t quiet = 0;
  if (room >= m.cpu.CPUMode)
    quiet = std::min(GbLcdQuietTicks(m, room / m.cpu.CPUMode), GbTimerQuietTicks(m));
  m.cpu.deferredTicks = quiet;
  m.cpu.cycleBudget += quiet * m.cpu.CPUMode;
  WaitLoopSliceEnd(m.cpu.waitLoop, quiet * m.cpu.CPUMode);
  GbCpuOpenWindow(m, m.cpu.PC);
}

}  // namespace

void GbRun(GbMachine& m) {
  GbCpuBegin(m);
  do {
    bool halted = m.cpu.haltWaiting != 0 && HaltRepeats(m);
    if (m.cpu.deferredTicks == 0) DeferQuietTicks(m, halted);
    // A HALT that waits gives up the deferred ticks too: they cannot end it.
    if (halted) {
      m.cpu.cycleBudget = -1;
      continue;
    }
    RunTick(m);
  } while (Tail(m));
  GbCpuEndDeferral(m);
}

void GbCpuSerialize(GbCpuState& cpu, StateIo& io) {
  io.Tag(kCpuTag);
  io.U16(cpu.PC);
  io.U16(cpu.SP);
  io.U8(cpu.r[kGbRegA]);
  for (int pair = 0; pair < 3; ++pair) {  // BC, DE, HL: high byte first in the registers
    uint8_t& high = cpu.r[2 * pair];
    uint8_t& low = cpu.r[2 * pair + 1];
    auto value = static_cast<uint16_t>(high << 8 | low);
    io.U16(value);
    high = static_cast<uint8_t>(value >> 8);
    low = static_cast<uint8_t>(value);
  }
  for (uint8_t* field : {&cpu.flagC, &cpu.flagN, &cpu.flagH, &cpu.zeroByte, &cpu.flagV,
                         &cpu.irqDisabled, &cpu.KEY1, &cpu.IF, &cpu.IE}) {
    io.U8(*field);
  }
}
