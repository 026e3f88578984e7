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
//   path for another reason) adds a value beyond any budget to its cycles (`kPceCheckedSteps`,
//   `kSfcCheckedSteps`), so that the budget test the loop makes anyway ends the fast path; the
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

struct CodeWindow {
  const uint8_t* at = nullptr;     // the byte at PC
  const uint8_t* start = nullptr;  // the first byte of PC's page in its storage
  const uint8_t* end = nullptr;    // below this, the longest instruction lies in the page
  const uint8_t* limit = nullptr;  // the run loop goes on while `at` is below this
  uintptr_t origin = 0;            // where processor address 0 would lie: PC = at - origin
};
