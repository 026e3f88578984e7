// The pieces the 6502 opcode table is composed of: addressing modes (each computes an operand
// address and knows the instruction's length), operations on values, and access patterns
// (read, store, read-modify-write) that combine one of each. Every opcode row in
// cpu_table.cpp is one such combination; no handler is written twice.
//
// Memory routing by access (zero page and stack never leave FcRam):
//   reads   0x0000-0x1FFF page table | 0x2000-0x7FFF FcBus.ioRead | 0x8000-0xFFFF page table
//   stores  0x0000-0x1FFF page table | 0x2000-0x7FFF FcBus.ioWrite | 0x8000- FcBus.mapperWrite
//   read-modify-write: RAM and 0x6000-0x7FFF in place; 0x2000-0x5FFF read then write through
//   the I/O call-outs; 0x8000- read from ROM, the new value goes to the mapper (ROM unchanged).
#pragma once

#include <cstdint>

#include "famicom/cpu.h"

namespace fc_cpu {

constexpr uint16_t kIoFirst = 0x2000;
constexpr uint16_t kCartRamFirst = 0x6000;
constexpr uint16_t kRomFirst = 0x8000;
constexpr uint16_t kStackPage = 0x100;

inline uint8_t Operand8() { return FcCpuPeek(static_cast<uint16_t>(FcCpu.PC + 1)); }
inline uint16_t Operand16() { return FcCpuPeekWord(static_cast<uint16_t>(FcCpu.PC + 1)); }

inline uint8_t ReadData(uint16_t address) {
  if (address >= kIoFirst && address < kRomFirst) return FcBus.ioRead(address);
  return FcCpuPeek(address);
}

inline void WriteData(uint16_t address, uint8_t value) {
  if (address < kIoFirst) {
    FcCpuPages[address >> kFcPageShift][address & kFcPageMask] = value;
  } else if (address < kRomFirst) {
    FcBus.ioWrite(address, value);
  } else {
    FcBus.mapperWrite(address, value);
  }
}

// The zero-page pointer of the indirect modes: the byte after 0xFF is RAM byte 0x100.
inline uint16_t ZeroPagePointer(uint8_t at) {
  return static_cast<uint16_t>(FcRam[at] | FcRam[at + 1] << 8);
}

inline void Push(uint8_t value) {
  FcRam[kStackPage + FcCpu.S] = value;
  --FcCpu.S;
}
inline uint8_t Pull() {
  ++FcCpu.S;
  return FcRam[kStackPage + FcCpu.S];
}
inline void PushWord(uint16_t value) {
  Push(static_cast<uint8_t>(value >> 8));
  Push(static_cast<uint8_t>(value));
}
inline uint16_t PullWord() {
  uint8_t low = Pull();
  return static_cast<uint16_t>(low | Pull() << 8);
}

inline void SetNZ(uint8_t value) {
  FcCpu.FlagN = value;
  FcCpu.FlagZ = value;
}

// ---- Addressing modes -------------------------------------------------------------------
enum class Space { kImmediate, kZeroPage, kMemory };

struct Imm {
  static constexpr Space kSpace = Space::kImmediate;
  static constexpr uint16_t kLength = 2;
  static uint16_t Address() { return static_cast<uint16_t>(FcCpu.PC + 1); }
};
struct Zp {
  static constexpr Space kSpace = Space::kZeroPage;
  static constexpr uint16_t kLength = 2;
  static uint16_t Address() { return Operand8(); }
};
// Indexed modes add X or Y to the operand and wrap: within the zero page, or at 0xFFFF.
template <Space kIn, uint8_t FcCpuState::*Index>
struct Indexed {
  static constexpr Space kSpace = kIn;
  static constexpr uint16_t kLength = kIn == Space::kZeroPage ? 2 : 3;
  static uint16_t Address() {
    if constexpr (kIn == Space::kZeroPage)
      return static_cast<uint8_t>(Operand8() + FcCpu.*Index);
    else
      return static_cast<uint16_t>(Operand16() + FcCpu.*Index);
  }
};
using ZpX = Indexed<Space::kZeroPage, &FcCpuState::X>;
using ZpY = Indexed<Space::kZeroPage, &FcCpuState::Y>;
struct Abs {
  static constexpr Space kSpace = Space::kMemory;
  static constexpr uint16_t kLength = 3;
  static uint16_t Address() { return Operand16(); }
};
using AbsX = Indexed<Space::kMemory, &FcCpuState::X>;
using AbsY = Indexed<Space::kMemory, &FcCpuState::Y>;
struct IndX {  // (zp,X)
  static constexpr Space kSpace = Space::kMemory;
  static constexpr uint16_t kLength = 2;
  static uint16_t Address() { return ZeroPagePointer(static_cast<uint8_t>(Operand8() + FcCpu.X)); }
};
struct IndY {  // (zp),Y
  static constexpr Space kSpace = Space::kMemory;
  static constexpr uint16_t kLength = 2;
  static uint16_t Address() { return static_cast<uint16_t>(ZeroPagePointer(Operand8()) + FcCpu.Y); }
};

// ---- Access patterns ----------------------------------------------------------------------
template <class Mode>
uint8_t Load(uint16_t address) {
  if constexpr (Mode::kSpace == Space::kImmediate)
    return FcCpuPeek(address);
  else if constexpr (Mode::kSpace == Space::kZeroPage)
    return FcRam[address];
  else
    return ReadData(address);
}

template <class Mode, void (*Op)(uint8_t)>
void Read() {
  Op(Load<Mode>(Mode::Address()));
  FcCpu.PC = static_cast<uint16_t>(FcCpu.PC + Mode::kLength);
}

template <class Mode, uint8_t FcCpuState::*Reg>
void Store() {
  uint16_t address = Mode::Address();
  if constexpr (Mode::kSpace == Space::kZeroPage)
    FcRam[address] = FcCpu.*Reg;
  else
    WriteData(address, FcCpu.*Reg);
  FcCpu.PC = static_cast<uint16_t>(FcCpu.PC + Mode::kLength);
}

template <class Mode, uint8_t (*Op)(uint8_t)>
void Modify() {
  uint16_t address = Mode::Address();
  if constexpr (Mode::kSpace == Space::kZeroPage) {
    FcRam[address] = Op(FcRam[address]);
  } else if (address < kIoFirst || (address >= kCartRamFirst && address < kRomFirst)) {
    uint8_t& cell = FcCpuPages[address >> kFcPageShift][address & kFcPageMask];
    cell = Op(cell);
  } else if (address < kCartRamFirst) {
    FcBus.ioWrite(address, Op(FcBus.ioRead(address)));
  } else {
    FcBus.mapperWrite(address, Op(FcCpuPeek(address)));
  }
  FcCpu.PC = static_cast<uint16_t>(FcCpu.PC + Mode::kLength);
}

template <uint8_t (*Op)(uint8_t)>
void ModifyA() {
  FcCpu.A = Op(FcCpu.A);
  FcCpu.PC = static_cast<uint16_t>(FcCpu.PC + 1);
}

// ---- Operations on values (flags changed in the comment) ---------------------------------
template <uint8_t FcCpuState::*Reg>
void LoadReg(uint8_t v) {  // N Z
  FcCpu.*Reg = v;
  SetNZ(v);
}
inline void And(uint8_t v) { LoadReg<&FcCpuState::A>(FcCpu.A & v); }  // N Z
inline void Or(uint8_t v) { LoadReg<&FcCpuState::A>(FcCpu.A | v); }   // N Z
inline void Eor(uint8_t v) { LoadReg<&FcCpuState::A>(FcCpu.A ^ v); }  // N Z

inline void AddBinary(uint8_t v) {  // N Z C V
  unsigned sum = FcCpu.A + v + (FcCpu.FlagC != 0 ? 1u : 0u);
  FcCpu.FlagV = (~(FcCpu.A ^ v) & (FcCpu.A ^ sum) & 0x80) != 0 ? 1 : 0;
  FcCpu.FlagC = sum > 0xFF ? 1 : 0;
  LoadReg<&FcCpuState::A>(static_cast<uint8_t>(sum));
}

// Decimal mode: N and Z from the adjusted result, V unchanged.
inline void Adc(uint8_t v) {  // N Z C V
  if (FcCpu.FlagD == 0) return AddBinary(v);
  unsigned carry = FcCpu.FlagC != 0 ? 1u : 0u;
  unsigned sum = FcCpu.A + v + carry;
  bool lowCarry = (FcCpu.A & 0xF) + (v & 0xF) + carry > 0xF;
  bool high = sum > 0x99;
  if ((sum & 0xF) > 9 || lowCarry) sum += 0x06;
  if (high) sum += 0x60;
  FcCpu.FlagC = high ? 1 : 0;
  LoadReg<&FcCpuState::A>(static_cast<uint8_t>(sum));
}

inline void Sbc(uint8_t v) {  // N Z C V
  if (FcCpu.FlagD == 0) return AddBinary(static_cast<uint8_t>(~v));
  int borrowIn = FcCpu.FlagC != 0 ? 0 : 1;
  int difference = FcCpu.A - v - borrowIn;
  bool borrowed = difference < 0;
  bool lowBorrowed = (FcCpu.A & 0xF) - (v & 0xF) - borrowIn < 0;
  int unadjusted = difference & 0xFF;
  int result = unadjusted;
  bool sixBorrowed = false;
  if ((unadjusted & 0xF) > 9 || lowBorrowed) {
    result -= 0x06;
    sixBorrowed = result < 0;
  }
  if (unadjusted > 0x99 || borrowed) result -= 0x60;
  FcCpu.FlagC = (borrowed || sixBorrowed || unadjusted > 0x99) ? 0 : 1;
  LoadReg<&FcCpuState::A>(static_cast<uint8_t>(result));
}

template <uint8_t FcCpuState::*Reg>
void Compare(uint8_t v) {  // N Z C
  FcCpu.FlagC = FcCpu.*Reg >= v ? 1 : 0;
  SetNZ(static_cast<uint8_t>(FcCpu.*Reg - v));
}

inline void Bit(uint8_t v) {  // N V Z
  FcCpu.FlagN = v;
  FcCpu.FlagV = v & 0x40;
  FcCpu.FlagZ = FcCpu.A & v;
}

inline uint8_t Asl(uint8_t v) {  // N Z C
  FcCpu.FlagC = v >> 7;
  uint8_t r = static_cast<uint8_t>(v << 1);
  SetNZ(r);
  return r;
}
inline uint8_t Lsr(uint8_t v) {  // N Z C
  FcCpu.FlagC = v & 1;
  uint8_t r = static_cast<uint8_t>(v >> 1);
  SetNZ(r);
  return r;
}
inline uint8_t Rol(uint8_t v) {  // N Z C
  uint8_t r = static_cast<uint8_t>(v << 1 | (FcCpu.FlagC != 0 ? 1 : 0));
  FcCpu.FlagC = v >> 7;
  SetNZ(r);
  return r;
}
inline uint8_t Ror(uint8_t v) {  // N Z C
  uint8_t r = static_cast<uint8_t>(v >> 1 | (FcCpu.FlagC != 0 ? 0x80 : 0));
  FcCpu.FlagC = v & 1;
  SetNZ(r);
  return r;
}
template <int Delta>
uint8_t Step(uint8_t v) {  // N Z
  uint8_t r = static_cast<uint8_t>(v + Delta);
  SetNZ(r);
  return r;
}

// ---- Implied, stack and flow -------------------------------------------------------------
inline void Advance1() { FcCpu.PC = static_cast<uint16_t>(FcCpu.PC + 1); }

template <uint8_t FcCpuState::*Reg, int Delta>
void StepReg() {  // N Z
  FcCpu.*Reg = Step<Delta>(FcCpu.*Reg);
  Advance1();
}

// TXS is the one transfer that leaves the flags alone.
template <uint8_t FcCpuState::*From, uint8_t FcCpuState::*To, bool kSetsFlags = true>
void Transfer() {
  FcCpu.*To = FcCpu.*From;
  if constexpr (kSetsFlags) SetNZ(FcCpu.*To);
  Advance1();
}

template <uint8_t FcCpuState::*Flag, uint8_t kValue>
void SetFlag() {
  FcCpu.*Flag = kValue;
  Advance1();
}

inline void Pha() {
  Push(FcCpu.A);
  Advance1();
}
// PHP sets B for good: later interrupt entries push it too until PLP or RTI reloads it.
inline void Php() {
  FcCpu.FlagB = 1;
  Push(FcCpuPackStatus());
  Advance1();
}
inline void Pla() {  // N Z
  LoadReg<&FcCpuState::A>(Pull());
  Advance1();
}
inline void Plp() {
  FcCpuUnpackStatus(Pull());
  Advance1();
}

inline bool IfCarry() { return FcCpu.FlagC != 0; }
inline bool IfZero() { return FcCpu.FlagZ == 0; }
inline bool IfNegative() { return (FcCpu.FlagN & 0x80) != 0; }
inline bool IfOverflow() { return FcCpu.FlagV != 0; }

// Taken branches cost one cycle more than the table's 2, page crossing or not.
template <bool (*Condition)(), bool kWhen>
void Branch() {
  auto offset = static_cast<int8_t>(Operand8());
  FcCpu.PC = static_cast<uint16_t>(FcCpu.PC + 2);
  if (Condition() == kWhen) {
    FcCpu.PC = static_cast<uint16_t>(FcCpu.PC + offset);
    FcCpu.CyclesLeft -= 1;
  }
}

inline void JmpAbs() { FcCpu.PC = Operand16(); }
// The pointer's high byte comes from the same page: (0x12FF) reads 0x12FF and 0x1200.
inline void JmpInd() {
  uint16_t pointer = Operand16();
  uint16_t highAt = static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0xFF));
  FcCpu.PC = static_cast<uint16_t>(FcCpuPeek(pointer) | FcCpuPeek(highAt) << 8);
}
// JSR pushes the address of its own last byte; RTS adds the one back.
inline void Jsr() {
  PushWord(static_cast<uint16_t>(FcCpu.PC + 2));
  FcCpu.PC = Operand16();
}
inline void Rts() { FcCpu.PC = static_cast<uint16_t>(PullWord() + 1); }
inline void Rti() {
  FcCpuUnpackStatus(Pull());
  FcCpu.PC = PullWord();
}

inline void EnterInterrupt(uint16_t vector) {
  PushWord(FcCpu.PC);
  Push(FcCpuPackStatus());
  FcCpu.FlagD = 0;
  FcCpu.FlagI = 1;
  FcCpu.PC = FcCpuPeekWord(vector);
}
inline void Brk() {
  FcCpu.PC = static_cast<uint16_t>(FcCpu.PC + 2);
  FcCpu.FlagB = 1;
  EnterInterrupt(kFcVectorIrq);
}

inline void Nop() { Advance1(); }
// The wait opcode ends the slice at once without moving PC; an NMI entry steps over it.
inline void Wait() { FcCpu.CyclesLeft = -1; }
// Any other undefined opcode: a one-byte no-operation.
inline void Undefined() { Advance1(); }

}  // namespace fc_cpu
