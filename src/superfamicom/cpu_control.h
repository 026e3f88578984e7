// The 65816 handlers that depend on no operand width: jumps, calls and returns, software
// interrupts, the status and mode instructions, bank and direct-page pushes, XBA and WAI.
// Each is shared by all four width tables.
#pragma once

#include "superfamicom/cpu_ops.h"

namespace sfc_cpu {

inline uint8_t PackStatus(const SfcCpuRegisters& cpu) {
  uint8_t p = 0;
  if ((cpu.zeroSign & kSfcZeroSignN) != 0) p |= kSfcFlagN;
  if (cpu.flagC != 0) p |= kSfcFlagC;
  if ((cpu.zeroSign & kSfcZeroSignZ) == 0) p |= kSfcFlagZ;
  if (cpu.flagI != 0) p |= kSfcFlagI;
  if (cpu.flagD != 0) p |= kSfcFlagD;
  if (cpu.flagX != 0) p |= kSfcFlagX;
  if (cpu.flagM != 0) p |= kSfcFlagM;
  if (cpu.flagV != 0) p |= kSfcFlagV;
  return p;
}

inline void UnpackStatus(SfcCpuRegisters& cpu, uint8_t p) {
  cpu.flagC = p & kSfcFlagC;
  cpu.zeroSign = ((p & kSfcFlagN) != 0 ? kSfcZeroSignN : 0) | ((p & kSfcFlagZ) != 0 ? 0 : 1);
  cpu.flagI = p & kSfcFlagI;
  cpu.flagD = p & kSfcFlagD;
  cpu.flagX = p & kSfcFlagX;
  cpu.flagM = p & kSfcFlagM;
  cpu.flagV = p & kSfcFlagV;
}

// Interrupt entry, hardware or software: the return bank, address and status go on the stack in
// emulation mode too.
template <Code F>
void EnterInterrupt(SfcMachine& m, Cursor& code, uint16_t returnAddress, uint32_t vector,
                    uint8_t status) {
  WaitLoopForget(m.cpu.waitLoop);
  Push8(m, static_cast<uint8_t>(m.cpu.PBR >> 16));
  Push16(m, returnAddress);
  Push8(m, status);
  uint16_t target = SfcRead16(m, vector);
  m.cpu.flagD = 0;
  m.cpu.flagI = 1;
  JumpLong<F>(m, code, 0, target);
}

// REP, SEP, PLP and RTI may change the widths: the loop must pick its table again.
inline void LoadStatus(SfcMachine& m, Cursor& code, uint8_t p) {
  UnpackStatus(m.cpu, p);
  ClearIndexHighIfNarrow(m);
  LeaveLoop(code, m.cpu.modeChanged);
}

inline void Nop(SfcMachine&, Cursor&) {}

// BRK and COP: the return address skips the signature byte after the opcode.
template <Code F>
void Brk(SfcMachine& m, Cursor& code) {
  // In emulation mode the pushed bit 4 is the break bit, and X stays set.
  uint8_t status = PackStatus(m.cpu);
  if (m.cpu.flagE != 0) status |= kSfcFlagX;
  EnterInterrupt<F>(m, code, static_cast<uint16_t>(Pc<F>(m, code) + 1), kSfcVectorBrk, status);
  if (m.cpu.flagE != 0) m.cpu.flagX = 1;
}

template <Code F>
void Cop(SfcMachine& m, Cursor& code) {
  EnterInterrupt<F>(m, code, static_cast<uint16_t>(Pc<F>(m, code) + 1), kSfcVectorCop,
                    PackStatus(m.cpu));
}

template <Code F>
void Rti(SfcMachine& m, Cursor& code) {
  uint8_t status = Pull8(m);
  uint16_t pc = Pull16(m);
  uint8_t bank = Pull8(m);
  JumpLong<F>(m, code, bank, pc);
  LoadStatus(m, code, status);
}

// Calls push the address of their last operand byte; the returns add 1.
template <Code F>
void Rts(SfcMachine& m, Cursor& code) {
  Jump<F>(m, code, static_cast<uint16_t>(Pull16(m) + 1));
}

template <Code F>
void Rtl(SfcMachine& m, Cursor& code) {
  auto pc = static_cast<uint16_t>(Pull16(m) + 1);
  JumpLong<F>(m, code, Pull8(m), pc);
}

// The absolute jumps charge one cycle more than their table entry.
template <Code F>
void JmpAbs(SfcMachine& m, Cursor& code) {
  const uint8_t* jump = F == Code::Window ? code.at - 1 : nullptr;  // the opcode
  Jump<F>(m, code, Fetch16<F>(m, code));
  code.cycles += 1;
  if constexpr (F == Code::Window) {
    if (code.at <= jump && jump - code.at <= kSfcWaitLoopReach) LeaveIfWaitLoop(m, code, jump);
  }
}

template <Code F>
void JmpLong(SfcMachine& m, Cursor& code) {
  uint32_t target = Fetch24<F>(m, code);
  JumpLong<F>(m, code, target >> 16, static_cast<uint16_t>(target));
}

// JMP (abs) reads its pointer from bank 0.
template <Code F>
void JmpInd(SfcMachine& m, Cursor& code) {
  Jump<F>(m, code, SfcRead16(m, Fetch16<F>(m, code)));
  code.cycles += 1;
}

// The (abs,X) forms read their pointer from the program bank.
template <Code F>
void JmpIndX(SfcMachine& m, Cursor& code) {
  auto pointer = static_cast<uint16_t>(Fetch16<F>(m, code) + m.cpu.X);
  Jump<F>(m, code, SfcRead16(m, m.cpu.PBR | pointer));
  code.cycles += 1;
}

// JML [abs]
template <Code F>
void JmpIndLong(SfcMachine& m, Cursor& code) {
  uint16_t pointer = Fetch16<F>(m, code);
  uint16_t target = SfcRead16(m, pointer);
  JumpLong<F>(m, code, SfcRead8(m, static_cast<uint16_t>(pointer + 2)), target);
}

template <Code F>
void JsrAbs(SfcMachine& m, Cursor& code) {
  uint16_t target = Fetch16<F>(m, code);
  Push16(m, static_cast<uint16_t>(Pc<F>(m, code) - 1));
  Jump<F>(m, code, target);
}

template <Code F>
void JsrIndX(SfcMachine& m, Cursor& code) {
  auto pointer = static_cast<uint16_t>(Fetch16<F>(m, code) + m.cpu.X);
  Push16(m, static_cast<uint16_t>(Pc<F>(m, code) - 1));
  Jump<F>(m, code, SfcRead16(m, m.cpu.PBR | pointer));
}

template <Code F>
void Jsl(SfcMachine& m, Cursor& code) {
  uint32_t target = Fetch24<F>(m, code);
  Push8(m, static_cast<uint8_t>(m.cpu.PBR >> 16));
  Push16(m, static_cast<uint16_t>(Pc<F>(m, code) - 1));
  JumpLong<F>(m, code, target >> 16, static_cast<uint16_t>(target));
}

template <Code F>
void Brl(SfcMachine& m, Cursor& code) {
  JumpRelative<F>(m, code, static_cast<int16_t>(Fetch16<F>(m, code)));
  code.cycles += 1;
}

template <Code F>
void Pea(SfcMachine& m, Cursor& code) {
  Push16(m, Fetch16<F>(m, code));
}

template <Code F>
void Pei(SfcMachine& m, Cursor& code) {
  uint32_t value = ReadDirect<Width::Word>(m, static_cast<uint16_t>(m.cpu.D + Fetch8<F>(m, code)));
  Push16(m, static_cast<uint16_t>(value));
}

template <Code F>
void Per(SfcMachine& m, Cursor& code) {
  uint16_t offset = Fetch16<F>(m, code);
  Push16(m, static_cast<uint16_t>(Pc<F>(m, code) + offset));
}

inline void Phk(SfcMachine& m, Cursor&) { Push8(m, static_cast<uint8_t>(m.cpu.PBR >> 16)); }

inline void Phb(SfcMachine& m, Cursor&) { Push8(m, static_cast<uint8_t>(m.cpu.DBR >> 16)); }

inline void Plb(SfcMachine& m, Cursor&) {
  uint8_t bank = Pull8(m);
  m.cpu.DBR = static_cast<uint32_t>(bank) << 16;
  SetNZ<Width::Byte>(m, bank);
}

inline void Php(SfcMachine& m, Cursor&) { Push8(m, PackStatus(m.cpu)); }

inline void Plp(SfcMachine& m, Cursor& code) { LoadStatus(m, code, Pull8(m)); }

template <Code F>
void Rep(SfcMachine& m, Cursor& code) {
  uint8_t bits = Fetch8<F>(m, code);
  LoadStatus(m, code, static_cast<uint8_t>(PackStatus(m.cpu) & ~bits));
}

template <Code F>
void Sep(SfcMachine& m, Cursor& code) {
  uint8_t bits = Fetch8<F>(m, code);
  LoadStatus(m, code, static_cast<uint8_t>(PackStatus(m.cpu) | bits));
}

// M, X and S are left as they stand: in emulation mode the 8-bit table is used regardless.
inline void Xce(SfcMachine& m, Cursor& code) {
  uint8_t carry = m.cpu.flagC;
  m.cpu.flagC = static_cast<uint8_t>(m.cpu.flagE != 0);
  m.cpu.flagE = carry;
  if (m.cpu.flagE != 0) {
    m.cpu.X &= 0xFF;
    m.cpu.Y &= 0xFF;
  }
  LeaveLoop(code, m.cpu.modeChanged);
}

inline void Xba(SfcMachine& m, Cursor&) {
  m.cpu.A = static_cast<uint16_t>((m.cpu.A >> 8) | (m.cpu.A << 8));
  SetNZ<Width::Byte>(m, m.cpu.A & 0xFF);
}

// WAI stays on its own opcode and gives up the rest of the slice (see SfcCpuEndWaitingSlice);
// interrupt entry steps past it.
template <Code F>
void Wai(SfcMachine& m, Cursor& code) {
  JumpRelative<F>(m, code, -1);
  LeaveLoop(code, m.cpu.waiting);
}

}  // namespace sfc_cpu
