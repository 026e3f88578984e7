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
#include "gameboy/bus.h"
#include "gameboy/cpu.h"
#include "gameboy/cpu_table.h"
#include "gameboy/wait_loop.h"

void GbStop();

namespace gb_cpu {

// ---- Register pairs: numbering of the 16-bit operand fields; AF only for PUSH and POP.
constexpr int kBc = 0, kDe = 1, kHl = 2, kSp = 3, kAf = 4;

inline uint16_t Hl() { return static_cast<uint16_t>(GbCpu.r[kGbRegH] << 8 | GbCpu.r[kGbRegL]); }

template <int Pair>
uint16_t GetPair() {
  if constexpr (Pair == kSp) {
    return GbCpu.SP;
  } else if constexpr (Pair == kAf) {
    return static_cast<uint16_t>(GbCpu.r[kGbRegA] << 8 | GbCpuPackFlags());
  } else {
    return static_cast<uint16_t>(GbCpu.r[2 * Pair] << 8 | GbCpu.r[2 * Pair + 1]);
  }
}

template <int Pair>
void SetPair(uint16_t value) {
  if constexpr (Pair == kSp) {
    GbCpu.SP = value;
  } else if constexpr (Pair == kAf) {
    GbCpu.r[kGbRegA] = static_cast<uint8_t>(value >> 8);
    GbCpuUnpackFlags(static_cast<uint8_t>(value));
  } else {
    GbCpu.r[2 * Pair] = static_cast<uint8_t>(value >> 8);
    GbCpu.r[2 * Pair + 1] = static_cast<uint8_t>(value);
  }
}

// ---- Eight-bit operands: register number 6 is the byte at (HL).
template <int R>
uint8_t Get8() {
  if constexpr (R == kGbOperandHl)
    return GbBusRead(Hl());
  else
    return GbCpu.r[R];
}

template <int R>
void Set8(uint8_t value) {
  if constexpr (R == kGbOperandHl)
    GbBusWrite(Hl(), value);
  else
    GbCpu.r[R] = value;
}

// Operands come through the code window, which holds the whole instruction.
inline uint8_t Imm8() { return GbCpu.window.at[-1]; }
inline uint16_t Imm16() {
  return static_cast<uint16_t>(GbCpu.window.at[-2] | GbCpu.window.at[-1] << 8);
}

// Value sources for the loads and the ALU.
template <int R>
uint8_t Reg() {
  return Get8<R>();
}
inline uint8_t Imm() { return Imm8(); }

// ---- Addressing modes of the memory loads and stores.
template <int Pair>
uint16_t AtPair() {
  return GetPair<Pair>();
}
inline uint16_t AtHlInc() {
  uint16_t hl = Hl();
  SetPair<kHl>(static_cast<uint16_t>(hl + 1));
  return hl;
}
inline uint16_t AtHlDec() {
  uint16_t hl = Hl();
  SetPair<kHl>(static_cast<uint16_t>(hl - 1));
  return hl;
}
inline uint16_t Abs() { return Imm16(); }
// LDH and LD (C): always the I/O page.
inline uint16_t HighImm() { return static_cast<uint16_t>(0xFF00 + Imm8()); }
inline uint16_t HighC() { return static_cast<uint16_t>(0xFF00 + GbCpu.r[kGbRegC]); }

// ---- Stack.
inline void Push16(uint16_t value) {
  GbCpu.SP = static_cast<uint16_t>(GbCpu.SP - 2);
  GbBusWrite(static_cast<uint16_t>(GbCpu.SP + 1), static_cast<uint8_t>(value >> 8));
  GbBusWrite(GbCpu.SP, static_cast<uint8_t>(value));
}
inline uint16_t Pop16() {
  uint16_t value = static_cast<uint16_t>(GbBusRead(GbCpu.SP) |
                                         GbBusRead(static_cast<uint16_t>(GbCpu.SP + 1)) << 8);
  GbCpu.SP = static_cast<uint16_t>(GbCpu.SP + 2);
  return value;
}

// ---- Eight-bit arithmetic. Z from the result, N 0 for additions and 1 for subtractions,
// H = bit 4 of result ^ A ^ operand, C the carry or borrow out of bit 7; V is the signed
// overflow, kept for the state file only.
inline void AddTo(uint8_t value, int carry) {
  uint32_t a = GbCpu.r[kGbRegA];
  uint32_t sum = a + value + static_cast<uint32_t>(carry);
  auto result = static_cast<uint8_t>(sum);
  // The flags read the 9-bit sum: its bits 4 and 7 are the result's.
  GbCpu.GbFlagH = static_cast<uint8_t>((a ^ value ^ sum) & 0x10);
  GbCpu.GbFlagC = sum > 0xFF;
  GbCpu.GbFlagN = 0;
  // Overflow: the result's sign differs from both operands' signs.
  GbCpu.GbFlagV = ((a ^ sum) & (value ^ sum) & 0x80) != 0;
  GbCpu.GbZeroByte = result;
  GbCpu.r[kGbRegA] = result;
}

// The subtract group; CP keeps A.
inline uint8_t Subtract(uint8_t value, int borrow) {
  uint8_t a = GbCpu.r[kGbRegA];
  int difference = a - value - borrow;
  auto result = static_cast<uint8_t>(difference);
  GbCpu.GbFlagH = (a ^ value ^ result) & 0x10;
  GbCpu.GbFlagC = difference < 0;
  GbCpu.GbFlagN = 1;
  GbCpu.GbFlagV = ((a ^ value) & (a ^ result) & 0x80) != 0;
  GbCpu.GbZeroByte = result;
  return result;
}

inline void Add(uint8_t value) { AddTo(value, 0); }
inline void Adc(uint8_t value) { AddTo(value, GbCpu.GbFlagC); }
inline void Sub(uint8_t value) { GbCpu.r[kGbRegA] = Subtract(value, 0); }
inline void Sbc(uint8_t value) { GbCpu.r[kGbRegA] = Subtract(value, GbCpu.GbFlagC); }
inline void Cp(uint8_t value) { Subtract(value, 0); }

// Logic: Z from the result, N 0, C 0; AND sets H, OR and XOR clear it.
inline void LogicResult(uint8_t result, uint8_t halfCarry) {
  GbCpu.r[kGbRegA] = result;
  GbCpu.GbZeroByte = result;
  GbCpu.GbFlagN = 0;
  GbCpu.GbFlagH = halfCarry;
  GbCpu.GbFlagC = 0;
}
inline void And(uint8_t value) { LogicResult(GbCpu.r[kGbRegA] & value, 0x10); }
inline void Xor(uint8_t value) { LogicResult(GbCpu.r[kGbRegA] ^ value, 0); }
inline void Or(uint8_t value) { LogicResult(GbCpu.r[kGbRegA] | value, 0); }

// INC and DEC: Z from the result, H from bit 4 of old ^ new, C kept.
inline uint8_t Inc(uint8_t value) {
  auto result = static_cast<uint8_t>(value + 1);
  GbCpu.GbFlagH = (value ^ result) & 0x10;
  GbCpu.GbFlagN = 0;
  GbCpu.GbZeroByte = result;
  return result;
}
inline uint8_t Dec(uint8_t value) {
  auto result = static_cast<uint8_t>(value - 1);
  GbCpu.GbFlagH = (value ^ result) & 0x10;
  GbCpu.GbFlagN = 1;
  GbCpu.GbZeroByte = result;
  return result;
}

// ---- Rotates and shifts. The CB page sets Z from the result, clears N and H, C = bit out.
inline uint8_t ShiftResult(uint8_t result, int carryOut) {
  GbCpu.GbZeroByte = result;
  GbCpu.GbFlagN = 0;
  GbCpu.GbFlagH = 0;
  GbCpu.GbFlagC = static_cast<uint8_t>(carryOut);
  return result;
}
inline uint8_t Rlc(uint8_t v) { return ShiftResult(static_cast<uint8_t>(v << 1 | v >> 7), v >> 7); }
inline uint8_t Rrc(uint8_t v) { return ShiftResult(static_cast<uint8_t>(v >> 1 | v << 7), v & 1); }
inline uint8_t Rl(uint8_t v) {
  return ShiftResult(static_cast<uint8_t>(v << 1 | GbCpu.GbFlagC), v >> 7);
}
inline uint8_t Rr(uint8_t v) {
  return ShiftResult(static_cast<uint8_t>(v >> 1 | GbCpu.GbFlagC << 7), v & 1);
}
inline uint8_t Sla(uint8_t v) { return ShiftResult(static_cast<uint8_t>(v << 1), v >> 7); }
inline uint8_t Sra(uint8_t v) {
  return ShiftResult(static_cast<uint8_t>(v >> 1 | (v & 0x80)), v & 1);
}
inline uint8_t Swap(uint8_t v) { return ShiftResult(static_cast<uint8_t>(v << 4 | v >> 4), 0); }
inline uint8_t Srl(uint8_t v) { return ShiftResult(static_cast<uint8_t>(v >> 1), v & 1); }

// The accumulator rotates share the CB forms but treat Z their own way: RLCA, RLA and RRA keep
// it, RRCA clears it.
template <uint8_t (*Shift)(uint8_t)>
uint8_t KeepZ(uint8_t v) {
  uint8_t zero = GbCpu.GbZeroByte;
  uint8_t result = Shift(v);
  GbCpu.GbZeroByte = zero;
  return result;
}
template <uint8_t (*Shift)(uint8_t)>
uint8_t ClearZ(uint8_t v) {
  uint8_t result = Shift(v);
  GbCpu.GbZeroByte = 1;
  return result;
}

template <int B>
uint8_t Res(uint8_t v) {
  return static_cast<uint8_t>(v & ~(1 << B));
}
template <int B>
uint8_t Set(uint8_t v) {
  return static_cast<uint8_t>(v | 1 << B);
}

// ---- Conditions.
inline bool Always() { return true; }
inline bool IfNz() { return GbCpu.GbZeroByte != 0; }
inline bool IfZ() { return GbCpu.GbZeroByte == 0; }
inline bool IfNc() { return GbCpu.GbFlagC == 0; }
inline bool IfC() { return GbCpu.GbFlagC != 0; }

// ================= Handler templates =================

inline void Nop() {}

// LD r, source (register, (HL) or immediate).
template <int Dst, uint8_t (*Src)()>
void Load() {
  Set8<Dst>(Src());
}
// LD r, (address).
template <int Dst, uint16_t (*Addr)()>
void Read() {
  Set8<Dst>(GbBusRead(Addr()));
}
// LD (address), source.
template <uint16_t (*Addr)(), uint8_t (*Src)()>
void Store() {
  uint16_t address = Addr();
  GbBusWrite(address, Src());
}

// Read-modify-write of an 8-bit operand (INC, DEC, the CB rotates, RES, SET).
template <uint8_t (*Op)(uint8_t), int R>
void Modify() {
  Set8<R>(Op(Get8<R>()));
}

// ADD, ADC, SUB, SBC, AND, XOR, OR, CP with a register, (HL) or immediate operand.
template <void (*Op)(uint8_t), uint8_t (*Src)()>
void Alu() {
  Op(Src());
}

// BIT b: Z = the tested bit is 0; N 0, H 1, C kept.
template <int B, int R>
void Bit() {
  GbCpu.GbZeroByte = Get8<R>() & (1 << B);
  GbCpu.GbFlagN = 0;
  GbCpu.GbFlagH = 0x10;
}

// ---- Sixteen-bit loads and arithmetic.
template <int Pair>
void LoadPair() {
  SetPair<Pair>(Imm16());
}
template <int Pair>
void IncPair() {
  SetPair<Pair>(static_cast<uint16_t>(GetPair<Pair>() + 1));
}
template <int Pair>
void DecPair() {
  SetPair<Pair>(static_cast<uint16_t>(GetPair<Pair>() - 1));
}
template <int Pair>
void Push() {
  Push16(GetPair<Pair>());
}
template <int Pair>
void Pop() {
  SetPair<Pair>(Pop16());
}

// ADD HL, rr: N 0, H = carry out of bit 11, C = carry out of bit 15, Z kept.
template <int Pair>
void AddHl() {
  uint32_t hl = Hl();
  uint32_t value = GetPair<Pair>();
  GbCpu.GbFlagH = ((hl & 0xFFF) + (value & 0xFFF)) > 0xFFF;
  GbCpu.GbFlagC = (hl + value) > 0xFFFF;
  GbCpu.GbFlagN = 0;
  SetPair<kHl>(static_cast<uint16_t>(hl + value));
}

// SP + e for ADD SP,e and LD HL,SP+e. Z and N clear; H is bit 4 of the high bytes of result
// and SP XORed, C bit 16 of the signed sum: this core's own rule, not the low-byte carries.
inline uint16_t SpOffset() {
  int32_t sp = GbCpu.SP;
  int32_t sum = sp + static_cast<int8_t>(Imm8());
  auto result = static_cast<uint16_t>(sum);
  GbCpu.GbZeroByte = 1;
  GbCpu.GbFlagN = 0;
  GbCpu.GbFlagH = ((result >> 8) ^ (sp >> 8)) & 0x10;
  GbCpu.GbFlagC = (static_cast<uint32_t>(sum) >> 16) & 1;
  return result;
}
inline void AddSp() { GbCpu.SP = SpOffset(); }
inline void LoadHlSp() { SetPair<kHl>(SpOffset()); }
inline void LoadSpHl() { GbCpu.SP = Hl(); }
inline void StoreSp() {
  uint16_t address = Imm16();
  GbBusWrite(address, static_cast<uint8_t>(GbCpu.SP));
  GbBusWrite(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(GbCpu.SP >> 8));
}

// ---- Jumps, calls and returns. Taken or not, they cost the same clocks. Every taken one
// keeps the code window on PC: within the window a jump only moves window.at.
inline void JumpTo(uint16_t target) { GbCpuJump(target); }
// A jump back over a few bytes may close a wait loop (see GbWaitLoopJumpBack).
template <bool (*Cond)()>
void Jr() {
  auto offset = static_cast<int8_t>(Imm8());
  if (!Cond()) return;
  const uint8_t* code = GbCpu.window.at - 2;
  if (offset <= -2 && offset >= -2 - kGbWaitLoopReach && code != GbCpu.waitLoop.rejected)
      [[unlikely]]
    return GbWaitLoopJumpBack(code, offset + 2);
  const uint8_t* at = GbCpu.window.at + offset;
  auto start = reinterpret_cast<uintptr_t>(GbCpu.window.start);
  if (reinterpret_cast<uintptr_t>(at) - start <
      reinterpret_cast<uintptr_t>(GbCpu.window.limit) - start) {
    GbCpu.window.at = at;
  } else {
    GbCpuOpenWindow(static_cast<uint16_t>(GbCpuPcNow() + offset));
  }
}
template <bool (*Cond)()>
void Jp() {
  uint16_t target = Imm16();
  if (!Cond()) return;
  const uint8_t* code = GbCpu.window.at - 3;
  uintptr_t back = reinterpret_cast<uintptr_t>(code) - (GbCpu.window.origin + target);
  if (back <= kGbWaitLoopReach && code != GbCpu.waitLoop.rejected) [[unlikely]]
    return GbWaitLoopJumpBack(code, -static_cast<intptr_t>(back));
  JumpTo(target);
}
inline void JpHl() { JumpTo(Hl()); }
template <bool (*Cond)()>
void Call() {
  uint16_t target = Imm16();
  if (!Cond()) return;
  Push16(GbCpuPcNow());
  JumpTo(target);
}
template <bool (*Cond)()>
void Ret() {
  if (Cond()) JumpTo(Pop16());
}
// RETI: interrupts come on at the end of the RETI itself.
inline void Reti() {
  JumpTo(Pop16());
  GbStartEiDelay(2);
}
template <uint16_t Vector>
void Rst() {
  Push16(GbCpuPcNow());
  JumpTo(Vector);
}

// ---- Accumulator and flag specials. Z N H C summaries: DAA Z - unchanged H,N -, C = 0x60
// part applied; CPL - 1 1 -; SCF - 0 0 1; CCF - 0 0 !C.
inline void Daa() {
  uint8_t a = GbCpu.r[kGbRegA];
  int adjust = 0;
  bool high = false;
  if (GbCpu.GbFlagN == 0) {
    if (GbCpu.GbFlagC != 0 || a > 0x99) {
      adjust |= 0x60;
      high = true;
    }
    if (GbCpu.GbFlagH != 0 || (a & 0x0F) > 0x09) adjust |= 0x06;
    a = static_cast<uint8_t>(a + adjust);
  } else {
    if (GbCpu.GbFlagC != 0) {
      adjust |= 0x60;
      high = true;
    }
    if (GbCpu.GbFlagH != 0) adjust |= 0x06;
    a = static_cast<uint8_t>(a - adjust);
  }
  GbCpu.r[kGbRegA] = a;
  GbCpu.GbZeroByte = a;
  GbCpu.GbFlagC = high;
}
inline void Cpl() {
  GbCpu.r[kGbRegA] = static_cast<uint8_t>(~GbCpu.r[kGbRegA]);
  GbCpu.GbFlagN = 1;
  GbCpu.GbFlagH = 0x10;
}
inline void Scf() {
  GbCpu.GbFlagN = 0;
  GbCpu.GbFlagH = 0;
  GbCpu.GbFlagC = 1;
}
inline void Ccf() {
  GbCpu.GbFlagN = 0;
  GbCpu.GbFlagH = 0;
  GbCpu.GbFlagC ^= 1;
}

// ---- Interrupt enable, HALT, STOP and the undefined codes.
inline void Di() { GbCpu.GbIrqDisabled = 1; }
inline void Ei() { GbStartEiDelay(1); }

// With interrupts off HALT does nothing. Otherwise it gives up the rest of the tick and
// repeats, tick after tick, until the interrupt check steps over it.
inline void Halt() {
  if (GbCpu.GbIrqDisabled != 0) return;
  GbCpu.window.at -= 1;
  GbCpu.GbCycleBudget = kGbHaltClocks - 1;  // -1 once the HALT's own clocks are charged
  GbCpu.haltWaiting = 1;
}

// An undefined code moves PC on without spending clocks, which the code window's margin does
// not allow for: it is checked again here.
inline void Undefined() {
  LogPrintf("Undefined Instruction %02X at %04X\n", GbCpu.window.at[-1],
            static_cast<uint16_t>(GbCpuPcNow() - 1));
  JumpTo(GbCpuPcNow());
}

}  // namespace gb_cpu
