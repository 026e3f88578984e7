// The 65816 handlers that depend on no operand width: jumps, calls and returns, software
// interrupts, the status and mode instructions, bank and direct-page pushes, XBA and WAI.
// Each is shared by all four dispatch tables.
#pragma once

#include "superfamicom/cpu_ops.h"

[[gnu::always_inline]] inline uint8_t SfcPackStatus(const SfcCpuRegisters& cpu) {
  uint8_t p = 0;
  if ((cpu.nz & kSfcNzSign) != 0) p |= kSfcFlagN;
  if (cpu.c != 0) p |= kSfcFlagC;
  if ((cpu.nz & kSfcNzZero) == 0) p |= kSfcFlagZ;
  if (cpu.i != 0) p |= kSfcFlagI;
  if (cpu.d != 0) p |= kSfcFlagD;
  if (cpu.x != 0) p |= kSfcFlagX;
  if (cpu.m != 0) p |= kSfcFlagM;
  if (cpu.v != 0) p |= kSfcFlagV;
  return p;
}

[[gnu::always_inline]] inline void SfcUnpackStatus(SfcCpuRegisters& cpu, uint8_t p) {
  cpu.c = p & kSfcFlagC;
  cpu.nz = ((p & kSfcFlagN) != 0 ? kSfcNzSign : 0) | ((p & kSfcFlagZ) != 0 ? 0 : 1);
  cpu.i = p & kSfcFlagI;
  cpu.d = p & kSfcFlagD;
  cpu.x = p & kSfcFlagX;
  cpu.m = p & kSfcFlagM;
  cpu.v = p & kSfcFlagV;
}

// Interrupt entry, hardware or software: the return bank, address and status go on the stack in
// emulation mode too.
[[gnu::always_inline]] inline void SfcEnterInterrupt(SfcCpuCore& cpu, uint16_t returnAddress,
                                                     uint32_t vector, uint8_t status) {
  SfcPush8(cpu, static_cast<uint8_t>(cpu.PBR >> 16));
  if (cpu.givenUp) return;
  SfcPush16(cpu, returnAddress);
  if (cpu.givenUp) return;
  SfcPush8(cpu, status);
  if (cpu.givenUp) return;
  uint16_t target = SfcCpuRead16(cpu, vector);
  if (cpu.givenUp) return;
  // D is cleared with the zero of an out-of-line call: storing BRK's own opcode (also 0) there
  // made every dispatch keep a copy of the opcode for this one row (a host instruction per
  // emulated instruction). Interrupt entries are rare, so the call costs nothing measurable.
  cpu.d = SfcClearedDecimal();
  cpu.i = 1;
  SfcJumpLong(cpu, 0, target);
}

// REP, SEP, PLP and RTI may change the widths: the loop must pick its table again.
[[gnu::always_inline]] inline void SfcLoadStatus(SfcCpuCore& cpu, uint8_t p) {
  SfcUnpackStatus(cpu, p);
  SfcClearIndexHighIfNarrow(cpu);
  SfcCpuLeaveLoop(cpu, SfcCpu.SfcModeChanged);
}

[[gnu::always_inline]] inline void SfcOpNop(SfcCpuCore&) {}

// BRK and COP: the return address skips the signature byte after the opcode.
[[gnu::always_inline]] inline void SfcOpBrk(SfcCpuCore& cpu) {
  // In emulation mode the pushed bit 4 is the break bit, and X stays set.
  uint8_t status = SfcPackStatus(cpu);
  if (cpu.e != 0) status |= kSfcFlagX;
  SfcEnterInterrupt(cpu, static_cast<uint16_t>(SfcPc(cpu) + 1), kSfcVectorBrk, status);
  if (!cpu.givenUp && cpu.e != 0) cpu.x = 1;
}

[[gnu::always_inline]] inline void SfcOpCop(SfcCpuCore& cpu) {
  SfcEnterInterrupt(cpu, static_cast<uint16_t>(SfcPc(cpu) + 1), kSfcVectorCop, SfcPackStatus(cpu));
}

// The returns take nothing over until every byte is pulled.
[[gnu::always_inline]] inline void SfcOpRti(SfcCpuCore& cpu) {
  uint8_t status = SfcPull8(cpu);
  if (cpu.givenUp) return;
  uint16_t pc = SfcPull16(cpu);
  if (cpu.givenUp) return;
  uint8_t bank = SfcPull8(cpu);
  if (cpu.givenUp) return;
  SfcLoadStatus(cpu, status);
  SfcJumpLong(cpu, bank, pc);
}

[[gnu::always_inline]] inline void SfcOpRts(SfcCpuCore& cpu) {
  uint16_t pc = SfcPull16(cpu);
  if (cpu.givenUp) return;
  SfcJump(cpu, static_cast<uint16_t>(pc + 1));
}

[[gnu::always_inline]] inline void SfcOpRtl(SfcCpuCore& cpu) {
  auto pc = static_cast<uint16_t>(SfcPull16(cpu) + 1);
  if (cpu.givenUp) return;
  uint8_t bank = SfcPull8(cpu);
  if (cpu.givenUp) return;
  SfcJumpLong(cpu, bank, pc);
}

// The absolute jumps charge one cycle more than their table entry.
[[gnu::always_inline]] inline void SfcOpJmpAbs(SfcCpuCore& cpu) {
  SfcJump(cpu, SfcFetch16(cpu));
  cpu.cyclesLeft -= 1;
}

[[gnu::always_inline]] inline void SfcOpJmpLong(SfcCpuCore& cpu) {
  uint32_t target = SfcFetch24(cpu);
  SfcJumpLong(cpu, target >> 16, static_cast<uint16_t>(target));
}

// JMP (abs) reads its pointer from bank 0.
[[gnu::always_inline]] inline void SfcOpJmpInd(SfcCpuCore& cpu) {
  uint16_t target = SfcCpuRead16(cpu, SfcFetch16(cpu));
  if (cpu.givenUp) return;
  SfcJump(cpu, target);
  cpu.cyclesLeft -= 1;
}

// The (abs,X) forms read their pointer from the program bank.
[[gnu::always_inline]] inline void SfcOpJmpIndX(SfcCpuCore& cpu) {
  uint16_t pointer = static_cast<uint16_t>(SfcFetch16(cpu) + cpu.X);
  uint16_t target = SfcCpuRead16(cpu, cpu.PBR | pointer);
  if (cpu.givenUp) return;
  SfcJump(cpu, target);
  cpu.cyclesLeft -= 1;
}

[[gnu::always_inline]] inline void SfcOpJmpIndLong(SfcCpuCore& cpu) {
  uint16_t pointer = SfcFetch16(cpu);
  uint16_t target = SfcCpuRead16(cpu, pointer);
  if (cpu.givenUp) return;
  uint8_t bank = SfcCpuRead8(cpu, static_cast<uint16_t>(pointer + 2));
  if (cpu.givenUp) return;
  SfcJumpLong(cpu, bank, target);
}

// Calls push the address of their last operand byte; the returns add 1.
[[gnu::always_inline]] inline void SfcOpJsrAbs(SfcCpuCore& cpu) {
  uint16_t target = SfcFetch16(cpu);
  SfcPush16(cpu, static_cast<uint16_t>(SfcPc(cpu) - 1));
  if (cpu.givenUp) return;
  SfcJump(cpu, target);
}

[[gnu::always_inline]] inline void SfcOpJsrIndX(SfcCpuCore& cpu) {
  uint16_t pointer = static_cast<uint16_t>(SfcFetch16(cpu) + cpu.X);
  SfcPush16(cpu, static_cast<uint16_t>(SfcPc(cpu) - 1));
  if (cpu.givenUp) return;
  uint16_t target = SfcCpuRead16(cpu, cpu.PBR | pointer);
  if (cpu.givenUp) return;
  SfcJump(cpu, target);
}

[[gnu::always_inline]] inline void SfcOpJsl(SfcCpuCore& cpu) {
  uint32_t target = SfcFetch24(cpu);
  SfcPush8(cpu, static_cast<uint8_t>(cpu.PBR >> 16));
  if (cpu.givenUp) return;
  SfcPush16(cpu, static_cast<uint16_t>(SfcPc(cpu) - 1));
  if (cpu.givenUp) return;
  SfcJumpLong(cpu, target >> 16, static_cast<uint16_t>(target));
}

[[gnu::always_inline]] inline void SfcOpBrl(SfcCpuCore& cpu) {
  SfcJumpRelative(cpu, static_cast<int16_t>(SfcFetch16(cpu)));
  cpu.cyclesLeft -= 1;
}

[[gnu::always_inline]] inline void SfcOpPea(SfcCpuCore& cpu) { SfcPush16(cpu, SfcFetch16(cpu)); }

[[gnu::always_inline]] inline void SfcOpPei(SfcCpuCore& cpu) {
  uint32_t value = SfcReadDp<SfcWidth::Word>(cpu, SfcFetch8(cpu));
  if (cpu.givenUp) return;
  SfcPush16(cpu, static_cast<uint16_t>(value));
}

[[gnu::always_inline]] inline void SfcOpPer(SfcCpuCore& cpu) {
  uint16_t offset = SfcFetch16(cpu);
  SfcPush16(cpu, static_cast<uint16_t>(SfcPc(cpu) + offset));
}

[[gnu::always_inline]] inline void SfcOpPhk(SfcCpuCore& cpu) {
  SfcPush8(cpu, static_cast<uint8_t>(cpu.PBR >> 16));
}

[[gnu::always_inline]] inline void SfcOpPhb(SfcCpuCore& cpu) {
  SfcPush8(cpu, static_cast<uint8_t>(cpu.DBR >> 16));
}

[[gnu::always_inline]] inline void SfcOpPlb(SfcCpuCore& cpu) {
  uint8_t bank = SfcPull8(cpu);
  if (cpu.givenUp) return;
  cpu.DBR = static_cast<uint32_t>(bank) << 16;
  SfcSetNZ<SfcWidth::Byte>(cpu, bank);
}

[[gnu::always_inline]] inline void SfcOpPhp(SfcCpuCore& cpu) { SfcPush8(cpu, SfcPackStatus(cpu)); }

[[gnu::always_inline]] inline void SfcOpPlp(SfcCpuCore& cpu) {
  uint8_t status = SfcPull8(cpu);
  if (cpu.givenUp) return;
  SfcLoadStatus(cpu, status);
}

[[gnu::always_inline]] inline void SfcOpRep(SfcCpuCore& cpu) {
  uint8_t bits = SfcFetch8(cpu);
  SfcLoadStatus(cpu, static_cast<uint8_t>(SfcPackStatus(cpu) & ~bits));
}

[[gnu::always_inline]] inline void SfcOpSep(SfcCpuCore& cpu) {
  uint8_t bits = SfcFetch8(cpu);
  SfcLoadStatus(cpu, static_cast<uint8_t>(SfcPackStatus(cpu) | bits));
}

// M, X and S are left as they stand: in emulation mode the 8-bit table is used regardless.
[[gnu::always_inline]] inline void SfcOpXce(SfcCpuCore& cpu) {
  uint8_t carry = cpu.c;
  cpu.c = static_cast<uint8_t>(cpu.e != 0);
  cpu.e = carry;
  if (cpu.e != 0) {
    cpu.X &= 0xFF;
    cpu.Y &= 0xFF;
  }
  SfcCpuLeaveLoop(cpu, SfcCpu.SfcModeChanged);
}

[[gnu::always_inline]] inline void SfcOpXba(SfcCpuCore& cpu) {
  cpu.A = static_cast<uint16_t>((cpu.A >> 8) | (cpu.A << 8));
  SfcSetNZ<SfcWidth::Byte>(cpu, cpu.A & 0xFF);
}

// WAI stays on its own opcode and gives up the rest of the slice; interrupt entry steps past it.
// Its row charges `Cycles` after it, so the slice ends at exactly zero.
template <int32_t Cycles>
[[gnu::always_inline]] inline void SfcOpWai(SfcCpuCore& cpu) {
  SfcJumpRelative(cpu, -1);
  cpu.cyclesLeft = Cycles;
  SfcCpuLeaveLoop(cpu, SfcCpu.SfcWaiting);
}
