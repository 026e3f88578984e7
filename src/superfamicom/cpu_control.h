// The 65816 handlers that depend on no operand width: jumps, calls and returns, software
// interrupts, the status and mode instructions, bank and direct-page pushes, XBA and WAI.
// Each is shared by all four width tables.
#pragma once

#include "superfamicom/cpu_ops.h"

namespace sfc_cpu {

inline uint8_t PackStatus(const SfcCpuRegisters& cpu) {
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

inline void UnpackStatus(SfcCpuRegisters& cpu, uint8_t p) {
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
template <Code F>
void EnterInterrupt(Cpu& cpu, Cursor& code, uint16_t returnAddress, uint32_t vector,
                    uint8_t status) {
  WaitLoopForget(cpu.waitLoop);
  Push8(cpu, static_cast<uint8_t>(cpu.PBR >> 16));
  Push16(cpu, returnAddress);
  Push8(cpu, status);
  uint16_t target = SfcRead16(vector);
  cpu.d = 0;
  cpu.i = 1;
  JumpLong<F>(cpu, code, 0, target);
}

// REP, SEP, PLP and RTI may change the widths: the loop must pick its table again.
inline void LoadStatus(Cpu& cpu, Cursor& code, uint8_t p) {
  UnpackStatus(cpu, p);
  ClearIndexHighIfNarrow(cpu);
  LeaveLoop(code, cpu.SfcModeChanged);
}

inline void Nop(Cpu&, Cursor&) {}

// BRK and COP: the return address skips the signature byte after the opcode.
template <Code F>
void Brk(Cpu& cpu, Cursor& code) {
  // In emulation mode the pushed bit 4 is the break bit, and X stays set.
  uint8_t status = PackStatus(cpu);
  if (cpu.e != 0) status |= kSfcFlagX;
  EnterInterrupt<F>(cpu, code, static_cast<uint16_t>(Pc<F>(cpu, code) + 1), kSfcVectorBrk, status);
  if (cpu.e != 0) cpu.x = 1;
}

template <Code F>
void Cop(Cpu& cpu, Cursor& code) {
  EnterInterrupt<F>(cpu, code, static_cast<uint16_t>(Pc<F>(cpu, code) + 1), kSfcVectorCop,
                    PackStatus(cpu));
}

template <Code F>
void Rti(Cpu& cpu, Cursor& code) {
  uint8_t status = Pull8(cpu);
  uint16_t pc = Pull16(cpu);
  uint8_t bank = Pull8(cpu);
  JumpLong<F>(cpu, code, bank, pc);
  LoadStatus(cpu, code, status);
}

// Calls push the address of their last operand byte; the returns add 1.
template <Code F>
void Rts(Cpu& cpu, Cursor& code) {
  Jump<F>(cpu, code, static_cast<uint16_t>(Pull16(cpu) + 1));
}

template <Code F>
void Rtl(Cpu& cpu, Cursor& code) {
  auto pc = static_cast<uint16_t>(Pull16(cpu) + 1);
  JumpLong<F>(cpu, code, Pull8(cpu), pc);
}

// The absolute jumps charge one cycle more than their table entry.
template <Code F>
void JmpAbs(Cpu& cpu, Cursor& code) {
  const uint8_t* jump = F == Code::Window ? code.at - 1 : nullptr;  // the opcode
  Jump<F>(cpu, code, Fetch16<F>(cpu, code));
  code.cycles += 1;
  if constexpr (F == Code::Window) {
    if (code.at <= jump && jump - code.at <= kSfcWaitLoopReach) LeaveIfWaitLoop(cpu, code, jump);
  }
}

template <Code F>
void JmpLong(Cpu& cpu, Cursor& code) {
  uint32_t target = Fetch24<F>(cpu, code);
  JumpLong<F>(cpu, code, target >> 16, static_cast<uint16_t>(target));
}

// JMP (abs) reads its pointer from bank 0.
template <Code F>
void JmpInd(Cpu& cpu, Cursor& code) {
  Jump<F>(cpu, code, SfcRead16(Fetch16<F>(cpu, code)));
  code.cycles += 1;
}

// The (abs,X) forms read their pointer from the program bank.
template <Code F>
void JmpIndX(Cpu& cpu, Cursor& code) {
  auto pointer = static_cast<uint16_t>(Fetch16<F>(cpu, code) + cpu.X);
  Jump<F>(cpu, code, SfcRead16(cpu.PBR | pointer));
  code.cycles += 1;
}

// JML [abs]
template <Code F>
void JmpIndLong(Cpu& cpu, Cursor& code) {
  uint16_t pointer = Fetch16<F>(cpu, code);
  uint16_t target = SfcRead16(pointer);
  JumpLong<F>(cpu, code, SfcRead8(static_cast<uint16_t>(pointer + 2)), target);
}

template <Code F>
void JsrAbs(Cpu& cpu, Cursor& code) {
  uint16_t target = Fetch16<F>(cpu, code);
  Push16(cpu, static_cast<uint16_t>(Pc<F>(cpu, code) - 1));
  Jump<F>(cpu, code, target);
}

template <Code F>
void JsrIndX(Cpu& cpu, Cursor& code) {
  auto pointer = static_cast<uint16_t>(Fetch16<F>(cpu, code) + cpu.X);
  Push16(cpu, static_cast<uint16_t>(Pc<F>(cpu, code) - 1));
  Jump<F>(cpu, code, SfcRead16(cpu.PBR | pointer));
}

template <Code F>
void Jsl(Cpu& cpu, Cursor& code) {
  uint32_t target = Fetch24<F>(cpu, code);
  Push8(cpu, static_cast<uint8_t>(cpu.PBR >> 16));
  Push16(cpu, static_cast<uint16_t>(Pc<F>(cpu, code) - 1));
  JumpLong<F>(cpu, code, target >> 16, static_cast<uint16_t>(target));
}

template <Code F>
void Brl(Cpu& cpu, Cursor& code) {
  JumpRelative<F>(cpu, code, static_cast<int16_t>(Fetch16<F>(cpu, code)));
  code.cycles += 1;
}

template <Code F>
void Pea(Cpu& cpu, Cursor& code) {
  Push16(cpu, Fetch16<F>(cpu, code));
}

template <Code F>
void Pei(Cpu& cpu, Cursor& code) {
  uint32_t value =
      ReadDirect<Width::Word>(cpu, static_cast<uint16_t>(cpu.D + Fetch8<F>(cpu, code)));
  Push16(cpu, static_cast<uint16_t>(value));
}

template <Code F>
void Per(Cpu& cpu, Cursor& code) {
  uint16_t offset = Fetch16<F>(cpu, code);
  Push16(cpu, static_cast<uint16_t>(Pc<F>(cpu, code) + offset));
}

inline void Phk(Cpu& cpu, Cursor&) { Push8(cpu, static_cast<uint8_t>(cpu.PBR >> 16)); }

inline void Phb(Cpu& cpu, Cursor&) { Push8(cpu, static_cast<uint8_t>(cpu.DBR >> 16)); }

inline void Plb(Cpu& cpu, Cursor&) {
  uint8_t bank = Pull8(cpu);
  cpu.DBR = static_cast<uint32_t>(bank) << 16;
  SetNZ<Width::Byte>(cpu, bank);
}

inline void Php(Cpu& cpu, Cursor&) { Push8(cpu, PackStatus(cpu)); }

inline void Plp(Cpu& cpu, Cursor& code) { LoadStatus(cpu, code, Pull8(cpu)); }

template <Code F>
void Rep(Cpu& cpu, Cursor& code) {
  uint8_t bits = Fetch8<F>(cpu, code);
  LoadStatus(cpu, code, static_cast<uint8_t>(PackStatus(cpu) & ~bits));
}

template <Code F>
void Sep(Cpu& cpu, Cursor& code) {
  uint8_t bits = Fetch8<F>(cpu, code);
  LoadStatus(cpu, code, static_cast<uint8_t>(PackStatus(cpu) | bits));
}

// M, X and S are left as they stand: in emulation mode the 8-bit table is used regardless.
inline void Xce(Cpu& cpu, Cursor& code) {
  uint8_t carry = cpu.c;
  cpu.c = static_cast<uint8_t>(cpu.e != 0);
  cpu.e = carry;
  if (cpu.e != 0) {
    cpu.X &= 0xFF;
    cpu.Y &= 0xFF;
  }
  LeaveLoop(code, cpu.SfcModeChanged);
}

inline void Xba(Cpu& cpu, Cursor&) {
  cpu.A = static_cast<uint16_t>((cpu.A >> 8) | (cpu.A << 8));
  SetNZ<Width::Byte>(cpu, cpu.A & 0xFF);
}

// WAI stays on its own opcode and gives up the rest of the slice (see SfcCpuEndWaitingSlice);
// interrupt entry steps past it.
template <Code F>
void Wai(Cpu& cpu, Cursor& code) {
  JumpRelative<F>(cpu, code, -1);
  LeaveLoop(code, cpu.SfcWaiting);
}

}  // namespace sfc_cpu
