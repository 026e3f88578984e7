// The H/V IRQ timer, placed on a machine whose lines have no horizontal position: a line is one
// slice of the processor's time, and the full picture draws it whole as its slice ends, as
// though the console drew it the moment its H-blank begins (dot 274 of 340). A timer due at
// dot h of line v therefore fires at the slice end that begins line v when h lies before that
// point, and at the one that begins line v + 1 when h lies in the H-blank: a game that writes
// from its handler then changes the line the console would show the change on. So an H timer
// fires once per line, a V timer as its line begins, and an H+V timer on line v or v + 1.
// Splitting slices at the exact dot would move the handler within its line and change no line.
//
// The IRQ is level-triggered, as on the console: TIMEUP stays set until read, and while it is
// set every slice end requests the IRQ again; reading it also withdraws a request that the
// processor has not taken yet.
//
// The H-blank flag of 0x4212 has no position to come from either. It changes with every read,
// so that a game waiting for either edge of the H-blank sees it within two reads.
#include "superfamicom/timer.h"

#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/cpu.h"
#include "superfamicom/machine.h"
#include "superfamicom/timing.h"

namespace {

// Each timer value's low byte; its ninth bit is bit 0 of the next register.
constexpr uint32_t kSfcRegHTimeLow = 0x4207;
constexpr uint32_t kSfcRegVTimeLow = 0x4209;
constexpr uint8_t kSfcTimerH = 0x10;  // NMITIMEN: IRQ at dot HTIME (of line VTIME with V)
constexpr uint8_t kSfcTimerV = 0x20;  // NMITIMEN: IRQ on line VTIME
constexpr uint8_t kSfcTimerUp = 0x80;
constexpr uint8_t kSfcHblank = 0x40;  // HVBJOY
// Timer values past the console's 340 dots and 262 lines never match.
constexpr uint32_t kSfcDotsPerLine = 340;
constexpr uint32_t kSfcConsoleLines = 262;
constexpr uint32_t kSfcHblankDot = 274;

// A 9-bit timer value from its two registers (HTIME 0x4207/0x4208, VTIME 0x4209/0x420A).
uint32_t SfcTimerValue(SfcMachine& m, uint32_t low) {
  return static_cast<uint32_t>(SfcIoReg(m.memory, low) | (SfcIoReg(m.memory, low + 1) & 1) << 8);
}

bool SfcTimerDue(SfcMachine& m, int32_t line) {
  uint8_t control = SfcIoReg(m.memory, kSfcRegNmiEnable);
  bool horizontal = (control & kSfcTimerH) != 0;
  bool vertical = (control & kSfcTimerV) != 0;
  if (!horizontal && !vertical) return false;
  uint32_t h = SfcTimerValue(m, kSfcRegHTimeLow);
  uint32_t v = SfcTimerValue(m, kSfcRegVTimeLow);
  if (horizontal && h >= kSfcDotsPerLine) return false;
  if (vertical && v >= kSfcConsoleLines) return false;
  if (!vertical) return horizontal;
  uint32_t firingLine = horizontal && h >= kSfcHblankDot ? v + 1 : v;
  return static_cast<uint32_t>(line) == firingLine;
}

}  // namespace

int32_t SfcTimerLineStart(SfcMachine& m, int32_t line) {
  if (SfcTimerDue(m, line)) SfcIoReg(m.memory, kSfcRegIrqFlag) |= kSfcTimerUp;
  return (SfcIoReg(m.memory, kSfcRegIrqFlag) & kSfcTimerUp) != 0 ? -1 : 0;
}

// TODO: unverified on the console: that switching both timers off also clears TIMEUP (and so
// the IRQ), rather than leaving it set until read.
void SfcTimerControlWrite(SfcMachine& m, uint8_t value) {
  if ((value & (kSfcTimerH | kSfcTimerV)) != 0) return;
  SfcIoReg(m.memory, kSfcRegIrqFlag) &= static_cast<uint8_t>(~kSfcTimerUp);
  m.cpu.intPending &= static_cast<uint16_t>(~kSfcIntIrq);
}

uint8_t SfcTimerRead(SfcMachine& m, uint32_t address) {
  uint8_t& reg = SfcIoReg(m.memory, address);
  if (address == kSfcRegVblankFlag) {
    reg ^= kSfcHblank;
    return reg;
  }
  uint8_t value = reg;
  reg = static_cast<uint8_t>(value & ~kSfcTimerUp);
  m.cpu.intPending &= static_cast<uint16_t>(~kSfcIntIrq);
  return value;
}
