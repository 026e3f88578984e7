// The code window: how every processor core fetches instructions fast.
//
// While a core runs instructions, it keeps the program counter as `at`, the host address of
// the next instruction byte in the storage of the page that holds PC, so that fetching an
// opcode or operand is one load and stepping PC one add; PC itself is worked out only when
// something outside the run loop looks at it (PC = at - origin, in the processor's address
// width). The window covers [start, end): from any position below `end` the longest
// instruction lies wholly in the page. The run loop goes on while `at` is below `limit` and the
// slice has cycles left. Where the two tests cost, a core folds them into one:
// - A core that keeps its budget in memory keeps `limit` where the rest of the slice cannot carry
//   `at` to `end` and tests `at` against it only when the window opens, a slice starts or a jump
//   lands; each instruction then tests the budget alone, against the core's `fastFloor`, which
//   closes the fast path (a value no budget reaches) whenever `at` may come near `end` (the
//   FAMICOM, the GAMEBOY).
// - A core whose handlers return the cycles they cost, with the budget in a register, needs no
//   `fastFloor`: the instruction after which `at` may come near `end` (or that must end the fast
//   path for another reason) adds a value beyond any budget to its cycles (`kCpuCheckedSteps`), so that the budget test the loop makes anyway ends the fast path; the
//   loop takes that amount back and runs checked steps, each against the window, until `at` is
//   below `limit` again (the PC-Engine, the SUPER FAMICOM).
//
// Leaving the window: an instruction that starts at or past `end` (it may run across the page
// end), or on a page without storage (I/O), is run by the core's single step (`...CpuStep`),
// which fetches byte by byte through the page tables with PC in its field; then the core opens
// the window again at the new PC (`...CpuOpenWindow`). A core whose instructions must not call
// out of the processor from inside the run loop hands such an instruction over the same way:
// it changes nothing, sets its `handOver` flag, and the instruction runs again from its start
// by single step (the SUPER FAMICOM keeps the flag beside the position in the handler's
// `Cursor` and runs the instruction through its bus table at once).
#pragma once

#include <cstdint>

// What a handler of the fast path returns: the cycles its instruction cost (those of its row and
// any beyond), and where the next instruction starts. Cycles first: `at` then comes back in the
// register in which the next handler takes it.
struct CpuNext {
  int32_t cycles;
  const uint8_t* at;
};

// A handler of the fast path: the opcode it was dispatched on, and `at`, the position of that
// opcode in the window. The loop has the opcode in a register from the table look-up, and `at`
// then comes third, in the register in which the handler returns the next position, so that
// between two handlers the loop only puts the machine back in place.
template <class Machine>
using CpuHandler = CpuNext (*)(Machine& m, uint32_t opcode, const uint8_t* at);

// Added to an instruction's cycles to end the fast path at once (see above); the loop takes it
// back before it runs checked steps.
constexpr int32_t kCpuCheckedSteps = 1 << 30;  // far beyond any budget or overshoot

// The budget after an instruction that may have ended the fast path, kCpuCheckedSteps taken back.
constexpr int32_t CpuWithoutCheckedSteps(int32_t budget) {
  return budget < -kCpuCheckedSteps / 2 ? budget + kCpuCheckedSteps : budget;
}

struct CodeWindow {
  const uint8_t* at = nullptr;     // the byte at PC
  const uint8_t* start = nullptr;  // the first byte of PC's page in its storage
  const uint8_t* end = nullptr;    // below this, the longest instruction lies in the page
  const uint8_t* limit = nullptr;  // the run loop goes on while `at` is below this
  uintptr_t origin = 0;            // where processor address 0 would lie: PC = at - origin
};
