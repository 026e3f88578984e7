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
struct SfcCpuCore : SfcCpuState {
  int32_t cyclesLeft;
  // The code window: the program-bank offset of the 8 KB RAM or ROM page that holds PC, and
  // that page's storage. An instruction whose four possible bytes lie inside it is read with
  // one load, without a page look-up.
  uint32_t codeStart;
  const uint8_t* code;
  // Set when the instruction came from the window in one read: it waits in `operand`, the next
  // operand byte in bits 8-15. Clear for the rare instruction that runs across a page end or on an
  // I/O page: it fetches its operands byte by byte through the page tables. The flag is a
  // constant in each copy of the dispatch, so neither copy tests it at run time.
  bool prefetched;
  uint32_t operand;
};

// A window start no 16-bit PC lies behind: the next fetch looks the page up again.
constexpr uint32_t kSfcNoCodeWindow = 0x80000000;

enum class SfcWidth { Byte, Word };

template <SfcWidth W>
constexpr uint32_t kSfcMask = W == SfcWidth::Byte ? 0xFFu : 0xFFFFu;
template <SfcWidth W>
constexpr uint32_t kSfcSign = W == SfcWidth::Byte ? 0x80u : 0x8000u;
template <SfcWidth W>
constexpr int kSfcBits = W == SfcWidth::Byte ? 8 : 16;

// ---- Entering and leaving the working copy ----------------------------------------------------

// The copies go field by field: a whole-struct copy lets the compiler move several fields as
// one wide word and unpack them at every use.
[[gnu::always_inline]] inline void SfcCpuCopyRegisters(SfcCpuState& to, const SfcCpuState& from) {
  to.A = from.A;
  to.X = from.X;
  to.Y = from.Y;
  to.S = from.S;
  to.D = from.D;
  to.PC = from.PC;
  to.PBR = from.PBR;
  to.DBR = from.DBR;
  to.c = from.c;
  to.z = from.z;
  to.i = from.i;
  to.d = from.d;
  to.x = from.x;
  to.m = from.m;
  to.v = from.v;
  to.n = from.n;
  to.e = from.e;
}

// Fills the working copy from SfcCpu, with no code window yet.
[[gnu::always_inline]] inline void SfcCpuReload(SfcCpuCore& cpu, bool prefetched) {
  SfcCpuCopyRegisters(cpu, SfcCpu);
  cpu.cyclesLeft = SfcCyclesLeft;
  cpu.codeStart = kSfcNoCodeWindow;
  cpu.code = nullptr;
  cpu.prefetched = prefetched;
  cpu.operand = 0;
}

[[gnu::always_inline]] inline SfcCpuCore SfcCpuEnter(bool prefetched) {
  SfcCpuCore cpu;
  SfcCpuReload(cpu, prefetched);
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
  SfcCyclesLeft = cpu.cyclesLeft;
}

// Sets `flag` (SfcModeChanged or SfcCpuWaiting) and makes the inner loop stop after this
// instruction.
[[gnu::always_inline]] inline void SfcCpuLeaveLoop(SfcCpuCore& cpu, int32_t& flag) {
  flag = 1;
  cpu.cyclesLeft -= kSfcLeaveLoop;
}

// ---- Data accesses: the page-table rules of cpu_bus.h, publishing the registers before I/O ----

// The bus's I/O call as the processor makes it.
struct SfcCpuIoCall {
  const SfcCpuCore& cpu;
  [[gnu::always_inline]] void Before() const { SfcCpuPublish(cpu); }
};

[[gnu::always_inline]] inline uint8_t SfcCpuRead8(const SfcCpuCore& cpu, uint32_t address) {
  return SfcRead8(address, SfcCpuIoCall{cpu});
}

[[gnu::always_inline]] inline void SfcCpuWrite8(const SfcCpuCore& cpu, uint32_t address,
                                                uint8_t value) {
  SfcWrite8(address, value, SfcCpuIoCall{cpu});
}

[[gnu::always_inline]] inline uint16_t SfcCpuRead16(const SfcCpuCore& cpu, uint32_t address) {
  return SfcRead16(address, SfcCpuIoCall{cpu});
}

[[gnu::always_inline]] inline void SfcCpuWrite16(const SfcCpuCore& cpu, uint32_t address,
                                                 uint16_t value) {
  SfcWrite16(address, value, SfcCpuIoCall{cpu});
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcReadSized(const SfcCpuCore& cpu, uint32_t address) {
  if constexpr (W == SfcWidth::Byte) {
    return SfcCpuRead8(cpu, address);
  } else {
    return SfcCpuRead16(cpu, address);
  }
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcWriteSized(const SfcCpuCore& cpu, uint32_t address,
                                                 uint32_t value) {
  if constexpr (W == SfcWidth::Byte) {
    SfcCpuWrite8(cpu, address, static_cast<uint8_t>(value));
  } else {
    SfcCpuWrite16(cpu, address, static_cast<uint16_t>(value));
  }
}

// ---- Instruction and operand fetches -----------------------------------------------------------

// Points the window at the page of PC; an I/O page has no storage and gets no window.
[[gnu::always_inline]] inline void SfcCodeWindowAtPc(SfcCpuCore& cpu) {
  cpu.code = SfcPageData[(cpu.PBR | cpu.PC) >> kSfcPageShift];
  cpu.codeStart = cpu.code != nullptr ? (cpu.PC & ~kSfcPageMask) : kSfcNoCodeWindow;
}

// The offset of PC in the window when the four bytes from PC (the longest instruction) lie
// inside it, else more than kSfcLastPrefetch.
constexpr uint32_t kSfcLastPrefetch = kSfcPageSize - 4;

[[gnu::always_inline]] inline uint32_t SfcPrefetchOffset(SfcCpuCore& cpu) {
  uint32_t offset = cpu.PC - cpu.codeStart;
  if (offset > kSfcLastPrefetch) [[unlikely]] {
    SfcCodeWindowAtPc(cpu);
    offset = cpu.PC - cpu.codeStart;
  }
  return offset;
}

// Reads the opcode and keeps the three bytes after it as operand bytes.
[[gnu::always_inline]] inline uint8_t SfcPrefetchInstruction(SfcCpuCore& cpu, uint32_t offset) {
  // Written as a whole little-endian word so that the compiler makes it one load.
  const uint8_t* at = cpu.code + offset;
  uint32_t word = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                  (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
  // Kept whole: shifting out the opcode here would cost every instruction, while a handler
  // picks its first operand byte from bits 8-15 for free.
  cpu.operand = word;
  cpu.PC = static_cast<uint16_t>(cpu.PC + 1);
  return static_cast<uint8_t>(word);
}

// PBR changes move the code elsewhere: every write of it goes through here.
[[gnu::always_inline]] inline void SfcSetProgramBank(SfcCpuCore& cpu, uint32_t bank) {
  cpu.PBR = bank << 16;
  cpu.codeStart = kSfcNoCodeWindow;
}

// Without the prefetch, operands are read byte by byte, wrapping within the program bank.
[[gnu::always_inline]] inline uint8_t SfcFetch8(SfcCpuCore& cpu) {
  uint8_t value;
  if (cpu.prefetched) {
    value = static_cast<uint8_t>(cpu.operand >> 8);
    cpu.operand >>= 8;
  } else {
    value = SfcCpuRead8(cpu, cpu.PBR | cpu.PC);
  }
  cpu.PC = static_cast<uint16_t>(cpu.PC + 1);
  return value;
}

// Address operands: low byte first.
[[gnu::always_inline]] inline uint16_t SfcFetch16(SfcCpuCore& cpu) {
  if (cpu.prefetched) {
    auto value = static_cast<uint16_t>(cpu.operand >> 8);
    cpu.operand >>= 16;
    cpu.PC = static_cast<uint16_t>(cpu.PC + 2);
    return value;
  }
  uint16_t low = SfcFetch8(cpu);
  return static_cast<uint16_t>(low | (SfcFetch8(cpu) << 8));
}

[[gnu::always_inline]] inline uint32_t SfcFetch24(SfcCpuCore& cpu) {
  uint32_t low = SfcFetch16(cpu);
  return low | (static_cast<uint32_t>(SfcFetch8(cpu)) << 16);
}

// An immediate operand is data: without the prefetch a 16-bit one follows the data-read rules
// (high byte first on an I/O page, the storage's next byte at a page end).
template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcFetchImmediate(SfcCpuCore& cpu) {
  if constexpr (W == SfcWidth::Byte) {
    return SfcFetch8(cpu);
  } else {
    if (cpu.prefetched) return SfcFetch16(cpu);
    uint16_t value = SfcCpuRead16(cpu, cpu.PBR | cpu.PC);
    cpu.PC = static_cast<uint16_t>(cpu.PC + 2);
    return value;
  }
}

// ---- Stack: always bank 0, never confined to page 1 -------------------------------------

[[gnu::always_inline]] inline void SfcPush8(SfcCpuCore& cpu, uint8_t value) {
  SfcCpuWrite8(cpu, cpu.S, value);
  cpu.S = static_cast<uint16_t>(cpu.S - 1);
}

[[gnu::always_inline]] inline void SfcPush16(SfcCpuCore& cpu, uint16_t value) {
  SfcCpuWrite16(cpu, static_cast<uint16_t>(cpu.S - 1), value);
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
