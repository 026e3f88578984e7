// Wait loops: how every processor core skips a program's waiting without changing what it does.
//
// Programs wait in short loops that read and branch back: poll a flag in RAM that an interrupt
// handler sets, or spin until the next interrupt. Nothing outside the processor changes what
// such a loop reads before an interrupt is entered (devices step and interrupts are taken at
// slice ends, no device writes RAM, and the reads a core lets a loop make are of storage, with
// no side effects). So a pass that starts from the same registers as the one before it, and
// writes nothing, does exactly what that one did, and so does every further pass.
//
// The core recognises such a loop by the bytes between its backward branch and the branch's
// target (only reads of storage, checked by the core's own decoder, which also gives the cycles
// of one pass, off the handlers' common path), and reports each taken branch back to the start
// as a visit. Two visits with equal registers and one pass's cycles between them (so nothing else
// ran in between) prove the loop changes nothing; the whole passes that fit in the rest of the
// budget are then charged at once, and the loop runs on for real from where the last of them
// would have left it, so the slice ends at the very instruction and cycle it would have ended at.
// The proof holds across slice ends until an interrupt is entered.
//
// Once proven, the loop can also ride through slice ends (`WaitLoopRide`): nothing the loop
// reads changes at a quiet slice end (one that enters no interrupt and does not stop the run),
// so the core steps the devices of the slice end ahead before the rest of the pass runs, and
// while they stay quiet the whole slices are charged at once as well.
//
// Where the visit happens follows where the core keeps its budget (see driver/code_window.h): a
// core that keeps it in memory visits from the branch handler (`FcWaitLoopJumpBack`); a core
// whose handlers return their cycles notes the candidate (`waitBranch`, `waitStart`,
// `waitCycles`), leaves the fast path, and visits while settling (`...CpuWaitLoopVisit`).
#pragma once

#include <cstdint>

// Whether cores skip wait loops is the run's (EmuMachine::waitLoopSkipping): tests turn it off
// to compare with plain execution.

// The processor's registers and flags packed into two words, equal exactly when they are.
struct WaitLoopRegisters {
  uint64_t low = 0, high = 0;
  bool operator==(const WaitLoopRegisters&) const = default;
};

// What a wait loop reads besides storage.
enum class WaitPoll : uint8_t {
  kNone,
  // A device register whose read has no effect and that changes only at slice ends (or, on the
  // GAMEBOY, at ticks the core can name): the proof ends at the next slice end.
  kSteady,
  // As steady, except that its read clears a flag that a slice end may set. After a slice end
  // the first read may see the flag and the later ones do not, so only a pass that follows a
  // whole pass of the same loop proves anything.
  kClearedByRead,
};

struct WaitLoop {
  const uint8_t* branch = nullptr;  // the branch of the last visit; null: forgotten since
  WaitLoopRegisters registers;      // the processor's registers at that visit
  int32_t budget = 0;               // the budget then
  int32_t period = 0;               // the cycles of one pass then
  // Whether that visit repeated the one before. While it did, the loop has been running pass
  // after pass, so what its decoder found then still holds, and the core need not decode again.
  bool chained = false;
  uint8_t streak = 0;    // visits of this branch in a row since it was last forgotten, up to 3
  uint32_t skipped = 0;  // passes charged at once, counted for tests
  WaitPoll poll = WaitPoll::kNone;  // what the decoder found the loop reads
  // The last branch whose loop was found not to be made of reads: not looked at again, so that
  // a busy loop pays one comparison per pass. (Stale, it costs a skip, never a wrong one.)
  const uint8_t* rejected = nullptr;
};

// A visit: the loop's branch was just taken back to its start, leaving `budget` (which may be
// negative); one pass through the loop costs `period` cycles. A loop that polls a register whose
// value may change once the budget falls below `floor` has no pass charged that would end below
// it. Returns the budget to go on with.
// Inline and without calls, so that a run loop that reports visits keeps its working values in
// the registers the handler calls leave alone.
inline int32_t WaitLoopVisit(WaitLoop& loop, const uint8_t* branch, WaitLoopRegisters registers,
                             int32_t period, int32_t budget, int32_t floor = 0) {
  uint8_t before = loop.branch == branch ? loop.streak : 0;
  bool repeated = before != 0 && loop.registers == registers && loop.budget - budget == period &&
                  period > 0 && (loop.poll != WaitPoll::kClearedByRead || before >= 2);
  if (repeated && budget - floor >= period) {
    int32_t passes = (budget - floor) / period;
    budget -= passes * period;
    loop.skipped += static_cast<uint32_t>(passes);
  }
  loop.branch = branch;
  loop.streak = before < 3 ? static_cast<uint8_t>(before + 1) : before;
  loop.registers = registers;
  loop.budget = budget;
  loop.period = period;
  loop.chained = repeated;
  return budget;
}

// The cycles of one pass of the loop closed by `branch` when the last visits proved it, else 0:
// then the core decodes it.
inline int32_t WaitLoopKnownPeriod(const WaitLoop& loop, const uint8_t* branch) {
  return loop.chained && loop.branch == branch ? loop.period : 0;
}

// Whenever the processor may have changed otherwise (an interrupt entry, a run that starts with
// a new budget): the next visit starts a new measure.
inline void WaitLoopForget(WaitLoop& loop) {
  loop.branch = nullptr;
  loop.chained = false;
}

// A visit that proved the loop leaves it at its start with `budget` cycles, fewer than a pass:
// the slice ends within that pass. `quietSliceEnd` steps the devices of that slice end ahead of
// time (the core's slice end then leaves them out) and says whether the slice end stays quiet;
// then all it does to the processor is give it a slice's cycles, and the rest of this pass, the
// slice end and the whole passes of the next slice are charged at once, and the next slice end is
// looked at. The rest of the pass before the first slice end that is not quiet runs for real, so
// every slice still ends at the instruction and cycle where plain execution ends it; the devices
// only step earlier in host time, which nothing the loop reads can show. Returns the budget to go
// on with, at the loop's start.
template <typename QuietSliceEnd>
inline int32_t WaitLoopRide(WaitLoop& loop, int32_t budget, int32_t slice,
                            QuietSliceEnd quietSliceEnd) {
  int32_t period = loop.period;
  if (!loop.chained || loop.poll != WaitPoll::kNone) return budget;
  while (budget >= 0 && budget < period && budget + slice >= period && quietSliceEnd()) {
    budget += slice - period;
    int32_t passes = budget / period;
    budget -= passes * period;
    loop.skipped += static_cast<uint32_t>(passes + 1);
  }
  loop.budget = budget;
  return budget;
}

// A slice end that enters no interrupt leaves the registers, RAM and ROM as they were (devices
// change only their own registers), so what the visits proved still holds, unless the loop
// polls a device; the budget of the last visit gains the new slice's cycles, as the running
// budget does.
inline void WaitLoopSliceEnd(WaitLoop& loop, int32_t added) {
  if (loop.poll != WaitPoll::kNone)
    WaitLoopForget(loop);
  else
    loop.budget += added;
}
