// The pieces every GAMEBOY opcode is composed of, each written once: operand sources and
// destinations, addressing modes, operations on values, conditions, and the handler templates
// that combine them, in namespace gb_cpu under the short names the four cores share (Read,
// Store, Modify, AtPair, AtHlInc, Abs, Adc, Rlc...). Only cpu_table.cpp includes this file;
// it builds the dispatch tables.
//
// The program counter has already moved past the whole instruction when a handler runs, so
// immediate operands sit at PC - 1 (one byte) and PC - 2..PC - 1 (two bytes).
#pragma once

#include <cstdint>

#include "driver/log.h"
#include "gameboy/cpu_table.h"
#include "gameboy/machine.h"
#include "gameboy/wait_loop.h"

void GbStop(GbMachine& m);

namespace gb_cpu {

// ---- Register pairs: numbering of the 16-bit operand fields; AF only for PUSH and POP.
constexpr int kBc = 0, kDe = 1, kHl = 2, kSp = 3, kAf = 4;

inline uint16_t Hl(GbMachine& m) {
  return static_cast<uint16_t>(m.cpu.r[kGbRegH] << 8 | m.cpu.r[kGbRegL]);
}

template <int Pair>
uint16_t GetPair(GbMachine& m) {
  if constexpr (Pair == kSp) {
    return m.cpu.SP;
  } else if constexpr (Pair == kAf) {
    return static_cast<uint16_t>(m.cpu.r[kGbRegA] << 8 | GbCpuPackFlags(m));
  } else {
    return static_cast<uint16_t>(m.cpu.r[2 * Pair] << 8 | m.cpu.r[2 * Pair + 1]);
  }
}

template <int Pair>
void SetPair(GbMachine& m, uint16_t value) {
  if constexpr (Pair == kSp) {
    m.cpu.SP = value;
  } else if constexpr (Pair == kAf) {
    m.cpu.r[kGbRegA] = static_cast<uint8_t>(value >> 8);
    GbCpuUnpackFlags(m, static_cast<uint8_t>(value));
  } else {
    m.cpu.r[2 * Pair] = static_cast<uint8_t>(value >> 8);
    m.cpu.r[2 * Pair + 1] = static_cast<uint8_t>(value);
  }
}

// ---- Eight-bit operands: register number 6 is the byte at (HL).
template <int R>
uint8_t Get8(GbMachine& m) {
  if constexpr (R == kGbOperandHl)
    return GbBusRead(m, Hl(m));
  else
    return m.cpu.r[R];
}

template <int R>
void Set8(GbMachine& m, uint8_t value) {
  if constexpr (R == kGbOperandHl)
    GbBusWrite(m, Hl(m), value);
  else
    m.cpu.r[R] = value;
}

// Operands come through the code window, which holds the whole instruction.
inline uint8_t Imm8(GbMachine& m) { return m.cpu.window.at[-1]; }
inline uint16_t Imm16(GbMachine& m) {
  return static_cast<uint16_t>(m.cpu.window.at[-2] | m.cpu.window.at[-1] << 8);
}

// Value sources for the loads and the ALU.
template <int R>
uint8_t Reg(GbMachine& m) {
  return Get8<R>(m);
}
inline uint8_t Imm(GbMachine& m) { return Imm8(m); }

// ---- Addressing modes of the memory loads and stores.
template <int Pair>
uint16_t AtPair(GbMachine& m) {
  return GetPair<Pair>(m);
}
inline uint16_t AtHlInc(GbMachine& m) {
  uint16_t hl = Hl(m);
  SetPair<kHl>(m, static_cast<uint16_t>(hl + 1));
  return hl;
}
inline uint16_t AtHlDec(GbMachine& m) {
  uint16_t hl = Hl(m);
  SetPair<kHl>(m, static_cast<uint16_t>(hl - 1));
  return hl;
}
inline uint16_t Abs(GbMachine& m) { return Imm16(m); }
// LDH and LD (C): always the I/O page.
inline uint16_t HighImm(GbMachine& m) { return static_cast<uint16_t>(0xFF00 + Imm8(m)); }
inline uint16_t HighC(GbMachine& m) { return static_cast<uint16_t>(0xFF00 + m.cpu.r[kGbRegC]); }

// ---- Stack.
inline void Push16(GbMachine& m, uint16_t value) {
  m.cpu.SP = static_cast<uint16_t>(m.cpu.SP - 2);
  GbBusWrite(m, static_cast<uint16_t>(m.cpu.SP + 1), static_cast<uint8_t>(value >> 8));
  GbBusWrite(m, m.cpu.SP, static_cast<uint8_t>(value));
}
inline uint16_t Pop16(GbMachine& m) {
  uint16_t value = static_cast<uint16_t>(GbBusRead(m, m.cpu.SP) |
                                         GbBusRead(m, static_cast<uint16_t>(m.cpu.SP + 1)) << 8);
  m.cpu.SP = static_cast<uint16_t>(m.cpu.SP + 2);
  return value;
}

// ---- Eight-bit arithmetic. Z from the result, N 0 for additions and 1 for subtractions,
// H = bit 4 of result ^ A ^ operand, C the carry or borrow out of bit 7; V is the signed
// overflow, kept for the state file only.
inline void AddTo(GbMachine& m, uint8_t value, int carry) {
  uint32_t a = m.cpu.r[kGbRegA];
  uint32_t sum = a + value + static_cast<uint32_t>(carry);
  auto result = static_cast<uint8_t>(sum);
  // The flags read the 9-bit sum: its bits 4 and 7 are the result's.
  m.cpu.flagH = static_cast<uint8_t>((a ^ value ^ sum) & 0x10);
  m.cpu.flagC = sum > 0xFF;
  m.cpu.flagN = 0;
  // Overflow: the result's sign differs from both operands' signs.
  m.cpu.flagV = ((a ^ sum) & (value ^ sum) & 0x80) != 0;
  m.cpu.zeroByte = result;
  m.cpu.r[kGbRegA] = result;
}

// The subtract group; CP keeps A.
inline uint8_t Subtract(GbMachine& m, uint8_t value, int borrow) {
  uint8_t a = m.cpu.r[kGbRegA];
  int difference = a - value - borrow;
  auto result = static_cast<uint8_t>(difference);
  m.cpu.flagH = (a ^ value ^ result) & 0x10;
  m.cpu.flagC = difference < 0;
  m.cpu.flagN = 1;
  m.cpu.flagV = ((a ^ value) & (a ^ result) & 0x80) != 0;
  m.cpu.zeroByte = result;
  return result;
}

inline void Add(GbMachine& m, uint8_t value) { AddTo(m, value, 0); }
inline void Adc(GbMachine& m, uint8_t value) { AddTo(m, value, m.cpu.flagC); }
inline void Sub(GbMachine& m, uint8_t value) { m.cpu.r[kGbRegA] = Subtract(m, value, 0); }
inline void Sbc(GbMachine& m, uint8_t value) { m.cpu.r[kGbRegA] = Subtract(m, value, m.cpu.flagC); }
inline void Cp(GbMachine& m, uint8_t value) { Subtract(m, value, 0); }

// Logic: Z from the result, N 0, C 0; AND sets H, OR and XOR clear it.
inline void LogicResult(GbMachine& m, uint8_t result, uint8_t halfCarry) {
  m.cpu.r[kGbRegA] = result;
  m.cpu.zeroByte = result;
  m.cpu.flagN = 0;
  m.cpu.flagH = halfCarry;
  m.cpu.flagC = 0;
}
inline void And(GbMachine& m, uint8_t value) { LogicResult(m, m.cpu.r[kGbRegA] & value, 0x10); }
inline void Xor(GbMachine& m, uint8_t value) { LogicResult(m, m.cpu.r[kGbRegA] ^ value, 0); }
inline void Or(GbMachine& m, uint8_t value) { LogicResult(m, m.cpu.r[kGbRegA] | value, 0); }

// INC and DEC: Z from the result, H from bit 4 of old ^ new, C kept.
inline uint8_t Inc(GbMachine& m, uint8_t value) {
  auto result = static_cast<uint8_t>(value + 1);
  m.cpu.flagH = (value ^ result) & 0x10;
  m.cpu.flagN = 0;
  m.cpu.zeroByte = result;
  return result;
}
inline uint8_t Dec(GbMachine& m, uint8_t value) {
  auto result = static_cast<uint8_t>(value - 1);
  m.cpu.flagH = (value ^ result) & 0x10;
  m.cpu.flagN = 1;
  m.cpu.zeroByte = result;
  return result;
}

// ---- Rotates and shifts. The CB page sets Z from the result, clears N and H, C = bit out.
inline uint8_t ShiftResult(GbMachine& m, uint8_t result, int carryOut) {
  m.cpu.zeroByte = result;
  m.cpu.flagN = 0;
  m.cpu.flagH = 0;
  m.cpu.flagC = static_cast<uint8_t>(carryOut);
  return result;
}
inline uint8_t Rlc(GbMachine& m, uint8_t v) {
  return ShiftResult(m, static_cast<uint8_t>(v << 1 | v >> 7), v >> 7);
}
inline uint8_t Rrc(GbMachine& m, uint8_t v) {
  return ShiftResult(m, static_cast<uint8_t>(v >> 1 | v << 7), v & 1);
}
inline uint8_t Rl(GbMachine& m, uint8_t v) {
  return ShiftResult(m, static_cast<uint8_t>(v << 1 | m.cpu.flagC), v >> 7);
}
inline uint8_t Rr(GbMachine& m, uint8_t v) {
  return ShiftResult(m, static_cast<uint8_t>(v >> 1 | m.cpu.flagC << 7), v & 1);
}
inline uint8_t Sla(GbMachine& m, uint8_t v) {
  return ShiftResult(m, static_cast<uint8_t>(v << 1), v >> 7);
}
inline uint8_t Sra(GbMachine& m, uint8_t v) {
  return ShiftResult(m, static_cast<uint8_t>(v >> 1 | (v & 0x80)), v & 1);
}
inline uint8_t Swap(GbMachine& m, uint8_t v) {
  return ShiftResult(m, static_cast<uint8_t>(v << 4 | v >> 4), 0);
}
inline uint8_t Srl(GbMachine& m, uint8_t v) {
  return ShiftResult(m, static_cast<uint8_t>(v >> 1), v & 1);
}

// The accumulator rotates share the CB forms but treat Z their own way: RLCA, RLA and RRA keep
// it, RRCA clears it.
template <uint8_t (*Shift)(GbMachine&, uint8_t)>
uint8_t KeepZ(GbMachine& m, uint8_t v) {
  uint8_t zero = m.cpu.zeroByte;
  uint8_t result = Shift(m, v);
  m.cpu.zeroByte = zero;
  return result;
}
template <uint8_t (*Shift)(GbMachine&, uint8_t)>
uint8_t ClearZ(GbMachine& m, uint8_t v) {
  uint8_t result = Shift(m, v);
  m.cpu.zeroByte = 1;
  return result;
}

template <int B>
uint8_t Res(GbMachine&, uint8_t v) {
  return static_cast<uint8_t>(v & ~(1 << B));
}
template <int B>
uint8_t Set(GbMachine&, uint8_t v) {
  return static_cast<uint8_t>(v | 1 << B);
}

// ---- Conditions.
inline bool Always(GbMachine&) { return true; }
inline bool IfNz(GbMachine& m) { return m.cpu.zeroByte != 0; }
inline bool IfZ(GbMachine& m) { return m.cpu.zeroByte == 0; }
inline bool IfNc(GbMachine& m) { return m.cpu.flagC == 0; }
inline bool IfC(GbMachine& m) { return m.cpu.flagC != 0; }

// ================= Handler templates =================

inline void Nop(GbMachine&) {}

// LD r, source (register, (HL) or immediate).
template <int Dst, uint8_t (*Src)(GbMachine&)>
void Load(GbMachine& m) {
  Set8<Dst>(m, Src(m));
}
// LD r, (address).
template <int Dst, uint16_t (*Addr)(GbMachine&)>
void Read(GbMachine& m) {
  Set8<Dst>(m, GbBusRead(m, Addr(m)));
}
// LD (address), source.
template <uint16_t (*Addr)(GbMachine&), uint8_t (*Src)(GbMachine&)>
void Store(GbMachine& m) {
  uint16_t address = Addr(m);
  GbBusWrite(m, address, Src(m));
}

// Read-modify-write of an 8-bit operand (INC, DEC, the CB rotates, RES, SET).
template <uint8_t (*Op)(GbMachine&, uint8_t), int R>
void Modify(GbMachine& m) {
  Set8<R>(m, Op(m, Get8<R>(m)));
}

// ADD, ADC, SUB, SBC, AND, XOR, OR, CP with a register, (HL) or immediate operand.
template <void (*Op)(GbMachine&, uint8_t), uint8_t (*Src)(GbMachine&)>
void Alu(GbMachine& m) {
  Op(m, Src(m));
}

// BIT b: Z = the tested bit is 0; N 0, H 1, C kept.
template <int B, int R>
void Bit(GbMachine& m) {
  m.cpu.zeroByte = Get8<R>(m) & (1 << B);
  m.cpu.flagN = 0;
  m.cpu.flagH = 0x10;
}

// ---- Sixteen-bit loads and arithmetic.
template <int Pair>
void LoadPair(GbMachine& m) {
  SetPair<Pair>(m, Imm16(m));
}
template <int Pair>
void IncPair(GbMachine& m) {
  SetPair<Pair>(m, static_cast<uint16_t>(GetPair<Pair>(m) + 1));
}
template <int Pair>
void DecPair(GbMachine& m) {
  SetPair<Pair>(m, static_cast<uint16_t>(GetPair<Pair>(m) - 1));
}
template <int Pair>
void Push(GbMachine& m) {
  Push16(m, GetPair<Pair>(m));
}
template <int Pair>
void Pop(GbMachine& m) {
  SetPair<Pair>(m, Pop16(m));
}

// ADD HL, rr: N 0, H = carry out of bit 11, C = carry out of bit 15, Z kept.
template <int Pair>
void AddHl(GbMachine& m) {
  uint32_t hl = Hl(m);
  uint32_t value = GetPair<Pair>(m);
  m.cpu.flagH = ((hl & 0xFFF) + (value & 0xFFF)) > 0xFFF;
  m.cpu.flagC = (hl + value) > 0xFFFF;
  m.cpu.flagN = 0;
  SetPair<kHl>(m, static_cast<uint16_t>(hl + value));
}

// SP + e for ADD SP,e and LD HL,SP+e. Z and N clear; H is bit 4 of the high bytes of result
// and SP XORed, C bit 16 of the signed sum: this core's own rule, not the low-byte carries.
inline uint16_t SpOffset(GbMachine& m) {
  int32_t sp = m.cpu.SP;
  int32_t sum = sp + static_cast<int8_t>(Imm8(m));
  auto result = static_cast<uint16_t>(sum);
  m.cpu.zeroByte = 1;
  m.cpu.flagN = 0;
  m.cpu.flagH = ((result >> 8) ^ (sp >> 8)) & 0x10;
  m.cpu.flagC = (static_cast<uint32_t>(sum) >> 16) & 1;
  return result;
}
inline void AddSp(GbMachine& m) { m.cpu.SP = SpOffset(m); }
inline void LoadHlSp(GbMachine& m) { SetPair<kHl>(m, SpOffset(m)); }
inline void LoadSpHl(GbMachine& m) { m.cpu.SP = Hl(m); }
inline void StoreSp(GbMachine& m) {
  uint16_t address = Imm16(m);
  GbBusWrite(m, address, static_cast<uint8_t>(m.cpu.SP));
  GbBusWrite(m, static_cast<uint16_t>(address + 1), static_cast<uint8_t>(m.cpu.SP >> 8));
}

// ---- Jumps, calls and returns. Taken or not, they cost the same clocks. Every taken one
// keeps the code window on PC: within the window a jump only moves window.at.
inline void JumpTo(GbMachine& m, uint16_t target) { GbCpuJump(m, target); }
// A jump back over a few bytes may close a wait loop (see GbWaitLoopJumpBack).
template <bool (*Cond)(GbMachine&)>
void Jr(GbMachine& m) {
  auto offset = static_cast<int8_t>(Imm8(m));
  if (!Cond(m)) return;
  const uint8_t* code = m.cpu.window.at - 2;
  if (offset <= -2 && offset >= -2 - kGbWaitLoopReach && code != m.cpu.waitLoop.rejected)
      [[unlikely]]
    return GbWaitLoopJumpBack(m, code, offset + 2);
  const uint8_t* at = m.cpu.window.at + offset;
  auto start = reinterpret_cast<uintptr_t>(m.cpu.window.start);
  if (reinterpret_cast<uintptr_t>(at) - start <
      reinterpret_cast<uintptr_t>(m.cpu.window.limit) - start) {
    m.cpu.window.at = at;
  } else {
    GbCpuOpenWindow(m, static_cast<uint16_t>(GbCpuPcNow(m) + offset));
  }
}
template <bool (*Cond)(GbMachine&)>
void Jp(GbMachine& m) {
  uint16_t target = Imm16(m);
  if (!Cond(m)) return;
  const uint8_t* code = m.cpu.window.at - 3;
  uintptr_t back = reinterpret_cast<uintptr_t>(code) - (m.cpu.window.origin + target);
  if (back <= kGbWaitLoopReach && code != m.cpu.waitLoop.rejected) [[unlikely]]
    return GbWaitLoopJumpBack(m, code, -static_cast<intptr_t>(back));
  JumpTo(m, target);
}
inline void JpHl(GbMachine& m) { JumpTo(m, Hl(m)); }
template <bool (*Cond)(GbMachine&)>
void Call(GbMachine& m) {
  uint16_t target = Imm16(m);
  if (!Cond(m)) return;
  Push16(m, GbCpuPcNow(m));
  JumpTo(m, target);
}
template <bool (*Cond)(GbMachine&)>
void Ret(GbMachine& m) {
  if (Cond(m)) JumpTo(m, Pop16(m));
}
// RETI: interrupts come on at the end of the RETI itself.
inline void Reti(GbMachine& m) {
  JumpTo(m, Pop16(m));
  GbStartEiDelay(m, 2);
}
template <uint16_t Vector>
void Rst(GbMachine& m) {
  Push16(m, GbCpuPcNow(m));
  JumpTo(m, Vector);
}

// ---- Accumulator and flag specials. Z N H C summaries: DAA Z - unchanged H,N -, C = 0x60
// part applied; CPL - 1 1 -; SCF - 0 0 1; CCF - 0 0 !C.
inline void Daa(GbMachine& m) {
  uint8_t a = m.cpu.r[kGbRegA];
  int adjust = 0;
  bool high = false;
  if (m.cpu.flagN == 0) {
    if (m.cpu.flagC != 0 || a > 0x99) {
      adjust |= 0x60;
      high = true;
    }
    if (m.cpu.flagH != 0 || (a & 0x0F) > 0x09) adjust |= 0x06;
    a = static_cast<uint8_t>(a + adjust);
  } else {
    if (m.cpu.flagC != 0) {
      adjust |= 0x60;
      high = true;
    }
    if (m.cpu.flagH != 0) adjust |= 0x06;
    a = static_cast<uint8_t>(a - adjust);
  }
  m.cpu.r[kGbRegA] = a;
  m.cpu.zeroByte = a;
  m.cpu.flagC = high;
}
inline void Cpl(GbMachine& m) {
  m.cpu.r[kGbRegA] = static_cast<uint8_t>(~m.cpu.r[kGbRegA]);
  m.cpu.flagN = 1;
  m.cpu.flagH = 0x10;
}
inline void Scf(GbMachine& m) {
  m.cpu.flagN = 0;
  m.cpu.flagH = 0;
  m.cpu.flagC = 1;
}
inline void Ccf(GbMachine& m) {
  m.cpu.flagN = 0;
  m.cpu.flagH = 0;
  m.cpu.flagC ^= 1;
}

// ---- Interrupt enable, HALT, STOP and the undefined codes.
inline void Di(GbMachine& m) { m.cpu.irqDisabled = 1; }
inline void Ei(GbMachine& m) { GbStartEiDelay(m, 1); }

// With interrupts off HALT does nothing. Otherwise it gives up the rest of the tick and
// repeats, tick after tick, until the interrupt check steps over it.
inline void Halt(GbMachine& m) {
  if (m.cpu.irqDisabled != 0) return;
  m.cpu.window.at -= 1;
  m.cpu.cycleBudget = kGbHaltClocks - 1;  // -1 once the HALT's own clocks are charged
  m.cpu.haltWaiting = 1;
}

// An undefined code moves PC on without spending clocks, which the code window's margin does
// not allow for: it is checked again here.
inline void Undefined(GbMachine& m) {
  LogPrintf("Undefined Instruction %02X at %04X\n", m.cpu.window.at[-1],
            static_cast<uint16_t>(GbCpuPcNow(m) - 1));
  JumpTo(m, GbCpuPcNow(m));
}

}  // namespace gb_cpu
