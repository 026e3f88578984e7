// The 65816 as its instructions see it while they run: the working copy of the registers that
// the run loop keeps in host registers, its memory accesses through the page tables, the
// instruction and operand fetches through the code window, and the stack.
#pragma once

#include <cstdint>

#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus.h"

// The processor as the handlers see it: the registers, the slice's cycle count and a window on
// the code page. The run loop keeps it in a local variable that never escapes, so the compiler
// holds the registers in host registers; as globals they would be stored and reloaded around
// every memory write (a byte store may alias any global) and every call.
//
// While instructions run from the window, PC is kept as `at`, the host address of the next
// byte to fetch, and the PC field is stale: SfcPc works it out when a handler needs it. The run
// loop goes on while `at` is below `runLimit`: the last position from which a whole instruction
// (four bytes at most) lies in the window's page while the slice has cycles left, the window's
// start (below every position in it) once it has none. So one comparison per instruction covers
// the page end and the slice end; jumps below the window's start look the window up again
// themselves.
struct SfcCpuCore : SfcCpuRegisters {
  int32_t cyclesLeft;
  const uint8_t* at;
  const uint8_t* runLimit;
  const uint8_t* codeStart;  // the window page's storage
  const uint8_t* codeEnd;    // one past the last whole-instruction position in it
  uintptr_t codeOrigin;      // the storage address of the program-bank offset 0
  // The direct-page window (see SfcDirectPageAt): D's place in its RAM page's storage, or null.
  uint8_t* directPage;
  // Where the instruction began: its opcode and S. An instruction from the window that reaches
  // an I/O page gives itself up (see SfcCpuGiveUp) and goes back to them.
  const uint8_t* start;
  uint16_t startS;
  bool givenUp;
  // Set when instructions run from the window. Clear for the rare instruction that runs across
  // a page end or on an I/O page: it fetches its operands byte by byte through the page tables,
  // with PC in its field. The flag is a constant in each copy of the dispatch, so neither copy
  // tests it at run time.
  bool windowed;
};

enum class SfcWidth { Byte, Word };

template <SfcWidth W>
constexpr uint32_t kSfcMask = W == SfcWidth::Byte ? 0xFFu : 0xFFFFu;
template <SfcWidth W>
constexpr uint32_t kSfcSign = W == SfcWidth::Byte ? 0x80u : 0x8000u;
template <SfcWidth W>
constexpr int kSfcBits = W == SfcWidth::Byte ? 8 : 16;

// ---- The direct-page window ---------------------------------------------------------------------

// Direct-page operands are offsets from D. While the bytes from D to the furthest one such an
// operand reaches (offset 0xFF, and the two bytes a pointer read goes past it) lie in one RAM
// page, `directPage` points at D in its storage and those accesses skip the page tables. Any
// other D leaves it null, and they go through the page tables.
constexpr uint32_t kSfcDirectReach = 0x102;

// D changes only through here, or on entering the working copy.
[[gnu::always_inline]] inline void SfcDirectPageAt(SfcCpuCore& cpu) {
  uint32_t page = cpu.D >> kSfcPageShift;
  uint32_t offset = cpu.D & kSfcPageMask;
  uint8_t* ram = SfcCpu.SfcPageWrite[page];
  bool inside = offset + kSfcDirectReach <= kSfcPageSize && ram != nullptr;
  cpu.directPage = inside ? ram + offset : nullptr;
}

// ---- Entering and leaving the working copy ----------------------------------------------------

// The copies go field by field: a whole-struct copy lets the compiler move several fields as
// one wide word and unpack them at every use.
[[gnu::always_inline]] inline void SfcCpuCopyRegisters(SfcCpuRegisters& to,
                                                       const SfcCpuRegisters& from) {
  to.A = from.A;
  to.X = from.X;
  to.Y = from.Y;
  to.S = from.S;
  to.D = from.D;
  to.PC = from.PC;
  to.PBR = from.PBR;
  to.DBR = from.DBR;
  to.c = from.c;
  to.nz = from.nz;
  to.i = from.i;
  to.d = from.d;
  to.x = from.x;
  to.m = from.m;
  to.v = from.v;
  to.e = from.e;
}

// ---- The code window ---------------------------------------------------------------------------

// The offset in the window's page of the last position from which a whole instruction (four
// bytes at most) can be read.
constexpr uint32_t kSfcLastWindowed = kSfcPageSize - 4;

// PC as the handlers see it: the field while fetching byte by byte, else worked out from `at`.
[[gnu::always_inline]] inline uint16_t SfcPc(const SfcCpuCore& cpu) {
  if (!cpu.windowed) return cpu.PC;
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(cpu.at) - cpu.codeOrigin);
}

// The run loop stops before the next instruction once the slice has no cycles left.
[[gnu::always_inline]] inline void SfcSetRunLimit(SfcCpuCore& cpu) {
  cpu.runLimit = cpu.cyclesLeft >= 0 ? cpu.codeEnd : cpu.codeStart;
}

// Points the window at the page of `pc` in the program bank. An I/O page has no storage and
// gives an empty window: its start and end are `at` itself, so the run loop stops at once and
// SfcPc still works.
[[gnu::always_inline]] inline void SfcCodeWindowAt(SfcCpuCore& cpu, uint16_t pc) {
  const uint8_t* storage = SfcCpu.SfcPageData[(cpu.PBR | pc) >> kSfcPageShift];
  uint32_t offset = pc & kSfcPageMask;
  if (storage != nullptr) [[likely]] {
    cpu.codeStart = storage;
    cpu.codeEnd = storage + kSfcLastWindowed + 1;
    cpu.at = storage + offset;
  } else {
    static const uint8_t noStorage = 0;
    cpu.at = cpu.codeStart = cpu.codeEnd = &noStorage;
  }
  cpu.codeOrigin = reinterpret_cast<uintptr_t>(cpu.at) - pc;
  SfcSetRunLimit(cpu);
}

// Sets PC within the program bank. While the target lies in the window only `at` moves; a target
// above it stops the run loop, which looks the window up again; a target below it does so here.
[[gnu::always_inline]] inline void SfcJump(SfcCpuCore& cpu, uint16_t pc) {
  if (!cpu.windowed) {
    cpu.PC = pc;
    return;
  }
  cpu.at = reinterpret_cast<const uint8_t*>(cpu.codeOrigin + pc);
  if (cpu.at < cpu.codeStart) [[unlikely]]
    SfcCodeWindowAt(cpu, pc);
}

// Moves PC by `offset`, wrapping within the program bank.
[[gnu::always_inline]] inline void SfcJumpRelative(SfcCpuCore& cpu, int32_t offset) {
  if (!cpu.windowed) {
    cpu.PC = static_cast<uint16_t>(cpu.PC + offset);
    return;
  }
  // Integer arithmetic: the target may lie outside the window's storage, and a pointer is
  // only formed for it once the window has been checked.
  uintptr_t target = reinterpret_cast<uintptr_t>(cpu.at) + static_cast<uintptr_t>(offset);
  if (target < reinterpret_cast<uintptr_t>(cpu.codeStart)) [[unlikely]] {
    SfcCodeWindowAt(cpu, static_cast<uint16_t>(target - cpu.codeOrigin));
  } else {
    cpu.at = reinterpret_cast<const uint8_t*>(target);
  }
}

// Every change of PBR moves the code elsewhere and goes through here, with the new PC.
[[gnu::always_inline]] inline void SfcJumpLong(SfcCpuCore& cpu, uint32_t bank, uint16_t pc) {
  cpu.PBR = bank << 16;
  if (cpu.windowed) {
    SfcCodeWindowAt(cpu, pc);
  } else {
    cpu.PC = pc;
  }
}

// ---- Entering and leaving the working copy ---------------------------------------------------

// Fills the working copy from SfcCpu; a windowed copy also gets its window on PC.
[[gnu::always_inline]] inline void SfcCpuReload(SfcCpuCore& cpu, bool windowed) {
  SfcCpuCopyRegisters(cpu, SfcCpu);
  cpu.cyclesLeft = SfcCpu.SfcCyclesLeft;
  cpu.windowed = windowed;
  cpu.givenUp = false;
  SfcDirectPageAt(cpu);
  if (windowed) {
    SfcCodeWindowAt(cpu, cpu.PC);
  } else {
    cpu.at = cpu.runLimit = cpu.codeStart = cpu.codeEnd = nullptr;
    cpu.codeOrigin = 0;
  }
}

[[gnu::always_inline]] inline SfcCpuCore SfcCpuEnter(bool windowed) {
  SfcCpuCore cpu;
  SfcCpuReload(cpu, windowed);
  return cpu;
}

// Before every I/O call: the sound port echoes A and X, the only registers the I/O side reads.
// It changes none, so nothing is read back. Handing over just these two, as call arguments,
// keeps the hundreds of I/O paths from tying the other registers to memory or packing A and X
// into one wide register for a combined store.
[[gnu::cold, gnu::noinline]] void SfcCpuPublishAX(uint16_t a, uint16_t x);

[[gnu::always_inline]] inline void SfcCpuPublish(const SfcCpuCore& cpu) {
  SfcCpuPublishAX(cpu.A, cpu.X);
}

[[gnu::always_inline]] inline void SfcCpuLeave(const SfcCpuCore& cpu) {
  SfcCpuCopyRegisters(SfcCpu, cpu);
  SfcCpu.PC = SfcPc(cpu);
  SfcCpu.SfcCyclesLeft = cpu.cyclesLeft;
}

// Sets `flag` (SfcModeChanged or SfcWaiting) and makes the inner loop stop after this
// instruction.
[[gnu::always_inline]] inline void SfcCpuLeaveLoop(SfcCpuCore& cpu, int32_t& flag) {
  flag = 1;
  cpu.cyclesLeft -= kSfcLeaveLoop;
}

// ---- Data accesses: the page-table rules of cpu_bus.h, publishing the registers before I/O ----

// The run loop makes no call: any value the loop holds across a call needs one of the few
// registers a call preserves, and the compiler would keep the rest of the registers in memory.
// So an instruction from the window that reaches an I/O page gives itself up: it goes back to
// where it began and stops the loop, to be run again from its start, byte by byte, by the
// caller (SfcCpuStepUnwindowed). Handlers check `givenUp` after each access and return at once;
// the compiler knows it is clear on every path that has not given up, so the checks cost
// nothing there. What a handler changed before giving up is taken back or harmless: `at` and S
// return to their start, the other registers change only after the last access that may give
// up, and any stack bytes already written to RAM are written again with the same values.
[[gnu::always_inline]] inline void SfcCpuGiveUp(SfcCpuCore& cpu) {
  cpu.givenUp = true;
  cpu.at = cpu.start;
  cpu.S = cpu.startS;
  cpu.runLimit = cpu.codeStart;
}

// The bus's I/O call as the processor makes it.
struct SfcCpuIoCall {
  SfcCpuCore& cpu;
  [[gnu::always_inline]] bool GivesUp() const {
    if (!cpu.windowed) return false;
    SfcCpuGiveUp(cpu);
    return true;
  }
  [[gnu::always_inline]] void Before() const { SfcCpuPublish(cpu); }
};

[[gnu::always_inline]] inline uint8_t SfcCpuRead8(SfcCpuCore& cpu, uint32_t address) {
  return SfcRead8(address, SfcCpuIoCall{cpu});
}

[[gnu::always_inline]] inline void SfcCpuWrite8(SfcCpuCore& cpu, uint32_t address, uint8_t value) {
  SfcWrite8(address, value, SfcCpuIoCall{cpu});
}

[[gnu::always_inline]] inline uint16_t SfcCpuRead16(SfcCpuCore& cpu, uint32_t address) {
  return SfcRead16(address, SfcCpuIoCall{cpu});
}

[[gnu::always_inline]] inline void SfcCpuWrite16(SfcCpuCore& cpu, uint32_t address,
                                                 uint16_t value) {
  SfcWrite16(address, value, SfcCpuIoCall{cpu});
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcReadSized(SfcCpuCore& cpu, uint32_t address) {
  if constexpr (W == SfcWidth::Byte) {
    return SfcCpuRead8(cpu, address);
  } else {
    return SfcCpuRead16(cpu, address);
  }
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcWriteSized(SfcCpuCore& cpu, uint32_t address,
                                                 uint32_t value) {
  if constexpr (W == SfcWidth::Byte) {
    SfcCpuWrite8(cpu, address, static_cast<uint8_t>(value));
  } else {
    SfcCpuWrite16(cpu, address, static_cast<uint16_t>(value));
  }
}

// Direct-page data at `offset` from D (at most kSfcDirectReach - 1), through the window when
// there is one. Without it the access goes to `address`, D + offset as the caller's mode wraps it.
template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcReadDirect(SfcCpuCore& cpu, uint32_t offset,
                                                     uint32_t address) {
  if (cpu.directPage != nullptr) [[likely]] {
    const uint8_t* at = cpu.directPage + offset;
    if constexpr (W == SfcWidth::Byte) return at[0];
    return static_cast<uint32_t>(at[0] | (at[1] << 8));
  }
  return SfcReadSized<W>(cpu, address);
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcWriteDirect(SfcCpuCore& cpu, uint32_t offset,
                                                  uint32_t address, uint32_t value) {
  if (cpu.directPage != nullptr) [[likely]] {
    uint8_t* at = cpu.directPage + offset;
    at[0] = static_cast<uint8_t>(value);
    if constexpr (W == SfcWidth::Word) at[1] = static_cast<uint8_t>(value >> 8);
    return;
  }
  SfcWriteSized<W>(cpu, address, value);
}

// ---- Instruction and operand fetches -----------------------------------------------------------

// From the window, operands are read straight behind the opcode; without it byte by byte through
// the page tables, wrapping within the program bank.
[[gnu::always_inline]] inline uint8_t SfcFetch8(SfcCpuCore& cpu) {
  if (cpu.windowed) return *cpu.at++;
  uint8_t value = SfcCpuRead8(cpu, cpu.PBR | cpu.PC);
  cpu.PC = static_cast<uint16_t>(cpu.PC + 1);
  return value;
}

// Address operands: low byte first.
[[gnu::always_inline]] inline uint16_t SfcFetch16(SfcCpuCore& cpu) {
  uint16_t low = SfcFetch8(cpu);
  return static_cast<uint16_t>(low | (SfcFetch8(cpu) << 8));
}

[[gnu::always_inline]] inline uint32_t SfcFetch24(SfcCpuCore& cpu) {
  uint32_t low = SfcFetch16(cpu);
  return low | (static_cast<uint32_t>(SfcFetch8(cpu)) << 16);
}

// An immediate operand is data: outside the window a 16-bit one follows the data-read rules
// (high byte first on an I/O page, the storage's next byte at a page end).
template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcFetchImmediate(SfcCpuCore& cpu) {
  if constexpr (W == SfcWidth::Byte) {
    return SfcFetch8(cpu);
  } else {
    if (cpu.windowed) return SfcFetch16(cpu);
    uint16_t value = SfcCpuRead16(cpu, cpu.PBR | cpu.PC);
    cpu.PC = static_cast<uint16_t>(cpu.PC + 2);
    return value;
  }
}

// ---- Stack: always bank 0, never confined to page 1 -------------------------------------

[[gnu::always_inline]] inline void SfcPush8(SfcCpuCore& cpu, uint8_t value) {
  SfcCpuWrite8(cpu, cpu.S, value);
  if (cpu.givenUp) return;
  cpu.S = static_cast<uint16_t>(cpu.S - 1);
}

[[gnu::always_inline]] inline void SfcPush16(SfcCpuCore& cpu, uint16_t value) {
  SfcCpuWrite16(cpu, static_cast<uint16_t>(cpu.S - 1), value);
  if (cpu.givenUp) return;
  cpu.S = static_cast<uint16_t>(cpu.S - 2);
}

[[gnu::always_inline]] inline uint8_t SfcPull8(SfcCpuCore& cpu) {
  cpu.S = static_cast<uint16_t>(cpu.S + 1);
  return SfcCpuRead8(cpu, cpu.S);
}

// Pulls read the low byte first, also from an I/O page.
[[gnu::always_inline]] inline uint16_t SfcPull16(SfcCpuCore& cpu) {
  cpu.S = static_cast<uint16_t>(cpu.S + 2);
  uint32_t address = static_cast<uint16_t>(cpu.S - 1);
  uint8_t low = SfcCpuRead8(cpu, address);
  return static_cast<uint16_t>(low | (SfcCpuRead8(cpu, address + 1) << 8));
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcPushSized(SfcCpuCore& cpu, uint32_t value) {
  if constexpr (W == SfcWidth::Byte) {
    SfcPush8(cpu, static_cast<uint8_t>(value));
  } else {
    SfcPush16(cpu, static_cast<uint16_t>(value));
  }
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcPullSized(SfcCpuCore& cpu) {
  if constexpr (W == SfcWidth::Byte) {
    return SfcPull8(cpu);
  } else {
    return SfcPull16(cpu);
  }
}
