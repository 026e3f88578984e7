// HuC6280 instruction pieces, each written once: addressing modes (fetch the operand bytes and
// give an address), operations on values, and access patterns (read, store, read-modify-write)
// that combine the two. cpu_table.cpp composes every opcode from them.
#pragma once

#include <bit>
#include <cstdint>

#include "driver/log.h"
#include "pce/cpu.h"
#include "pce/cpu_table.h"
#include "pce/memory.h"
#include "pce/vdc.h"

using PceReg = uint8_t PceCpuState::*;
using PceAlu = uint8_t (*)(uint8_t accumulator, uint8_t value);
using PceValueOp = void (*)(uint8_t value);
using PceModifyOp = uint8_t (*)(uint8_t value);

// ---- Operand fetch and the zero page ----

inline uint8_t* PceZeroPage() { return PceMemory.WorkRam; }

// Both bytes in one bounds test when they lie inside the opcode page's storage; otherwise
// byte by byte, so the page-end rule of PceFetch holds for each.
inline uint16_t PceFetchWord() {
  uint32_t offset = PceCpu.fetchOffset;
  if (offset + 1 < kPcePageSize + kPceBankSpare) [[likely]] {
    PceCpu.fetchOffset = offset + 2;
    PceCpu.PC = static_cast<uint16_t>(PceCpu.PC + 2);
    return static_cast<uint16_t>(PceCpu.fetchBase[offset] | PceCpu.fetchBase[offset + 1] << 8);
  }
  uint8_t low = PceFetch();
  return static_cast<uint16_t>(low | PceFetch() << 8);
}

// A pointer in zero page takes its bytes from p and p + 1 without wrapping: a pointer at 0xFF
// takes its high byte from the first stack byte.
inline uint16_t PceZeroPagePointer(uint32_t p) {
  return static_cast<uint16_t>(PceZeroPage()[p] | PceZeroPage()[p + 1] << 8);
}

inline void PceSetNZ(uint8_t value) { PceCpu.SignValue = PceCpu.ZeroValue = value; }

// ---- Addressing modes ----
// Zero-page modes give an offset into the first RAM bank, whatever MPR1 holds; the others give
// a logical address for data access. Immediate reads its operand straight from the instruction.

enum class PceSpace { kImmediate, kZeroPage, kData };

struct PceAddrImm {
  static constexpr PceSpace kSpace = PceSpace::kImmediate;
  static uint16_t Address() { return 0; }
};
struct PceAddrZp {
  static constexpr PceSpace kSpace = PceSpace::kZeroPage;
  static uint16_t Address() { return PceFetch(); }
};
struct PceAddrZpX {
  static constexpr PceSpace kSpace = PceSpace::kZeroPage;
  static uint16_t Address() { return static_cast<uint8_t>(PceFetch() + PceCpu.X); }
};
struct PceAddrZpY {
  static constexpr PceSpace kSpace = PceSpace::kZeroPage;
  static uint16_t Address() { return static_cast<uint8_t>(PceFetch() + PceCpu.Y); }
};
struct PceAddrAbs {
  static constexpr PceSpace kSpace = PceSpace::kData;
  static uint16_t Address() { return PceFetchWord(); }
};
struct PceAddrAbsX {
  static constexpr PceSpace kSpace = PceSpace::kData;
  static uint16_t Address() { return static_cast<uint16_t>(PceFetchWord() + PceCpu.X); }
};
struct PceAddrAbsY {
  static constexpr PceSpace kSpace = PceSpace::kData;
  static uint16_t Address() { return static_cast<uint16_t>(PceFetchWord() + PceCpu.Y); }
};
struct PceAddrZpIndX {  // (zp,X)
  static constexpr PceSpace kSpace = PceSpace::kData;
  static uint16_t Address() { return PceZeroPagePointer(static_cast<uint8_t>(PceFetch() + PceCpu.X)); }
};
struct PceAddrZpIndY {  // (zp),Y
  static constexpr PceSpace kSpace = PceSpace::kData;
  static uint16_t Address() {
    return static_cast<uint16_t>(PceZeroPagePointer(PceFetch()) + PceCpu.Y);
  }
};
struct PceAddrZpInd {  // (zp)
  static constexpr PceSpace kSpace = PceSpace::kData;
  static uint16_t Address() { return PceZeroPagePointer(PceFetch()); }
};

template <class Mode>
uint8_t PceLoad(uint16_t address) {
  if constexpr (Mode::kSpace == PceSpace::kImmediate) return PceFetch();
  else if constexpr (Mode::kSpace == PceSpace::kZeroPage) return PceZeroPage()[address];
  else return PceReadData(address);
}

template <class Mode>
void PceStore(uint16_t address, uint8_t value) {
  static_assert(Mode::kSpace != PceSpace::kImmediate, "nothing stores to an immediate");
  if constexpr (Mode::kSpace == PceSpace::kZeroPage) PceZeroPage()[address] = value;
  else PceWriteData(address, value);
}

// ---- Arithmetic and logic (N Z, and C V where they apply) ----

inline uint8_t PceAluOra(uint8_t a, uint8_t value) { uint8_t r = a | value; PceSetNZ(r); return r; }
inline uint8_t PceAluAnd(uint8_t a, uint8_t value) { uint8_t r = a & value; PceSetNZ(r); return r; }
inline uint8_t PceAluEor(uint8_t a, uint8_t value) { uint8_t r = a ^ value; PceSetNZ(r); return r; }

// Decimal mode adjusts the binary sum nibble by nibble and leaves V alone.  N Z C (V)
inline uint8_t PceAluAdc(uint8_t a, uint8_t value) {
  unsigned carry = PceCpu.FlagC ? 1 : 0;
  unsigned sum = a + value + carry;
  unsigned result = sum & 0xFF;
  if (PceCpu.FlagD) {
    bool half = (a & 0xF) + (value & 0xF) + carry > 0xF;
    unsigned adjusted = result;
    if ((result & 0xF) > 9 || half) adjusted += 6;
    bool carryOut = result > 0x99 || sum > 0xFF;
    if (carryOut) adjusted += 0x60;
    PceCpu.FlagC = carryOut;
    result = adjusted & 0xFF;
  } else {
    PceCpu.FlagC = sum > 0xFF;
    PceCpu.FlagV = (~(a ^ value) & (a ^ result) & 0x80) != 0;
  }
  PceSetNZ(static_cast<uint8_t>(result));
  return static_cast<uint8_t>(result);
}

// N Z C (V): binary SBC adds the inverted operand and the carry.
inline uint8_t PceAluSbc(uint8_t a, uint8_t value) {
  unsigned carry = PceCpu.FlagC ? 1 : 0;
  unsigned result;
  if (PceCpu.FlagD) {
    unsigned borrow = 1 - carry;
    bool half = (a & 0xF) < (value & 0xF) + borrow;
    bool borrowOut = a < value + borrow;
    unsigned difference = (a - value - borrow) & 0xFF;
    unsigned adjusted = difference;
    bool stepBorrow = false;
    if ((difference & 0xF) > 9 || half) {
      stepBorrow = adjusted < 6;
      adjusted = (adjusted - 6) & 0xFF;
    }
    bool finalBorrow = stepBorrow;
    if (difference > 0x99 || borrowOut) {
      adjusted = (adjusted - 0x60) & 0xFF;
      finalBorrow = true;
    }
    PceCpu.FlagC = !finalBorrow;
    result = adjusted;
  } else {
    unsigned sum = a + (value ^ 0xFFu) + carry;
    result = sum & 0xFF;
    PceCpu.FlagC = sum > 0xFF;
    PceCpu.FlagV = ((a ^ value) & (a ^ result) & 0x80) != 0;
  }
  PceSetNZ(static_cast<uint8_t>(result));
  return static_cast<uint8_t>(result);
}

template <PceAlu Alu>
void PceAccumulate(uint8_t value) { PceCpu.A = Alu(PceCpu.A, value); }

template <PceReg Reg>
void PceLoadRegister(uint8_t value) { PceCpu.*Reg = value; PceSetNZ(value); }

// N Z C
template <PceReg Reg>
void PceCompare(uint8_t value) {
  PceCpu.FlagC = PceCpu.*Reg >= value;
  PceSetNZ(static_cast<uint8_t>(PceCpu.*Reg - value));
}

// N V from the operand, Z from A AND operand.
inline void PceBit(uint8_t value) {
  PceCpu.SignValue = value;
  PceCpu.FlagV = value & 0x40;
  PceCpu.ZeroValue = PceCpu.A & value;
}

// ---- Read-modify-write operations ----

inline uint8_t PceAsl(uint8_t v) { PceCpu.FlagC = v >> 7; uint8_t r = static_cast<uint8_t>(v << 1); PceSetNZ(r); return r; }
inline uint8_t PceLsr(uint8_t v) { PceCpu.FlagC = v & 1; uint8_t r = v >> 1; PceSetNZ(r); return r; }
inline uint8_t PceRol(uint8_t v) {
  uint8_t r = static_cast<uint8_t>(v << 1 | (PceCpu.FlagC ? 1 : 0));
  PceCpu.FlagC = v >> 7;
  PceSetNZ(r);
  return r;
}
inline uint8_t PceRor(uint8_t v) {
  uint8_t r = static_cast<uint8_t>(v >> 1 | (PceCpu.FlagC ? 0x80 : 0));
  PceCpu.FlagC = v & 1;
  PceSetNZ(r);
  return r;
}
inline uint8_t PceInc(uint8_t v) { uint8_t r = static_cast<uint8_t>(v + 1); PceSetNZ(r); return r; }
inline uint8_t PceDec(uint8_t v) { uint8_t r = static_cast<uint8_t>(v - 1); PceSetNZ(r); return r; }

// TSB and TRB: N V from the byte before the change, Z from the byte after it.
template <bool Set>
uint8_t PceTestAndChange(uint8_t v) {
  uint8_t r = Set ? (v | PceCpu.A) : (v & static_cast<uint8_t>(~PceCpu.A));
  PceCpu.SignValue = v;
  PceCpu.FlagV = v & 0x40;
  PceCpu.ZeroValue = r;
  return r;
}

// RMBn and SMBn: no flags.
template <int Bit, bool Set>
uint8_t PceChangeBit(uint8_t v) {
  return Set ? static_cast<uint8_t>(v | 1 << Bit) : static_cast<uint8_t>(v & ~(1 << Bit));
}

// ---- Access patterns ----

template <class Mode, PceValueOp Op>
void PceOpRead() { uint16_t address = Mode::Address(); Op(PceLoad<Mode>(address)); }

// T mode: the zero-page byte at X stands in for A, and the result goes back there.
template <class Mode, PceAlu Alu>
void PceOpReadT() {
  uint16_t address = Mode::Address();
  uint8_t value = PceLoad<Mode>(address);
  uint8_t& target = PceZeroPage()[PceCpu.X];
  target = Alu(target, value);
}

template <PceReg Reg>
uint8_t PceRegisterValue() { return PceCpu.*Reg; }
inline uint8_t PceZeroByte() { return 0; }

template <class Mode, uint8_t (*Source)()>
void PceOpStore() { uint16_t address = Mode::Address(); PceStore<Mode>(address, Source()); }

template <class Mode, PceModifyOp Op>
void PceOpModify() {
  uint16_t address = Mode::Address();
  PceStore<Mode>(address, Op(PceLoad<Mode>(address)));
}

template <PceReg Reg, PceModifyOp Op>
void PceOpModifyRegister() { PceCpu.*Reg = Op(PceCpu.*Reg); }

// TST #imm, m: N V from the memory byte, Z from imm AND memory byte.
template <class Mode>
void PceOpTest() {
  uint8_t mask = PceFetch();
  uint16_t address = Mode::Address();
  uint8_t value = PceLoad<Mode>(address);
  PceCpu.SignValue = value;
  PceCpu.FlagV = value & 0x40;
  PceCpu.ZeroValue = mask & value;
}

// ---- Branches: the taken extra cycles are charged here ----

template <bool Set> bool PceIfNegative() { return ((PceCpu.SignValue & 0x80) != 0) == Set; }
template <bool Set> bool PceIfZero() { return (PceCpu.ZeroValue == 0) == Set; }
template <PceReg Flag, bool Set> bool PceIfFlag() { return (PceCpu.*Flag != 0) == Set; }
inline bool PceAlways() { return true; }

template <bool (*Condition)(), int32_t TakenExtra>
void PceOpBranch() {
  int8_t displacement = static_cast<int8_t>(PceFetch());
  if (Condition()) {
    PceCpu.PC = static_cast<uint16_t>(PceCpu.PC + displacement);
    PceCpu.CycleBudget -= TakenExtra;
  }
}

// BBRn / BBSn zp, rel
template <int Bit, bool Set>
void PceOpBranchOnBit() {
  uint8_t value = PceZeroPage()[PceFetch()];
  int8_t displacement = static_cast<int8_t>(PceFetch());
  if (((value >> Bit) & 1) == (Set ? 1 : 0)) {
    PceCpu.PC = static_cast<uint16_t>(PceCpu.PC + displacement);
    PceCpu.CycleBudget -= 2;
  }
}

// ---- Registers and flags ----

template <PceReg From, PceReg To, bool Flags>
void PceOpTransfer() {
  PceCpu.*To = PceCpu.*From;
  if (Flags) PceSetNZ(PceCpu.*To);
}

template <PceReg First, PceReg Second>
void PceOpSwap() {
  uint8_t held = PceCpu.*First;
  PceCpu.*First = PceCpu.*Second;
  PceCpu.*Second = held;
}

template <PceReg Reg>
void PceOpClear() { PceCpu.*Reg = 0; }

template <PceReg Flag, uint8_t Value>
void PceOpSetFlag() { PceCpu.*Flag = Value; }

template <PceReg Reg>
void PceOpPush() { PceCpuPush(PceCpu.*Reg); }

template <PceReg Reg>
void PceOpPull() { PceCpu.*Reg = PceCpuPull(); PceSetNZ(PceCpu.*Reg); }

// PHP sets B first; after SET the pushed byte shows bit 5.
inline void PceOpPushStatus() {
  PceCpu.FlagB = 1;
  PceCpuPush(PceCpuPackStatus(PceCpu.afterSet));
}
inline void PceOpPullStatus() { PceCpuUnpackStatus(PceCpuPull()); }

// ---- Flow ----

inline void PcePushWord(uint16_t value) {
  PceCpuPush(static_cast<uint8_t>(value >> 8));
  PceCpuPush(static_cast<uint8_t>(value));
}
inline uint16_t PcePullWord() {
  uint8_t low = PceCpuPull();
  return static_cast<uint16_t>(low | PceCpuPull() << 8);
}

inline void PceOpJump() { PceCpu.PC = PceFetchWord(); }
// JMP (abs) and JMP (abs,X): the pointer is read through the page pointer, never from I/O.
template <PceReg Index>
void PceOpJumpIndirect() {
  uint16_t pointer = PceFetchWord();
  if constexpr (Index != nullptr) pointer = static_cast<uint16_t>(pointer + PceCpu.*Index);
  PceCpu.PC = PceCpuReadVector(pointer);
}

// JSR and BSR push the address of their own last byte; RTS adds the 1 back.
inline void PceOpCall() {
  uint16_t target = PceFetchWord();
  PcePushWord(static_cast<uint16_t>(PceCpu.PC - 1));
  PceCpu.PC = target;
}
inline void PceOpBranchToSubroutine() {
  int8_t displacement = static_cast<int8_t>(PceFetch());
  PcePushWord(static_cast<uint16_t>(PceCpu.PC - 1));
  PceCpu.PC = static_cast<uint16_t>(PceCpu.PC + displacement);
}
inline void PceOpReturn() { PceCpu.PC = static_cast<uint16_t>(PcePullWord() + 1); }
inline void PceOpReturnFromInterrupt() {
  PceCpuUnpackStatus(PceCpuPull());
  PceCpu.PC = PcePullWord();
}

inline void PceOpBreak() {
  // BRK has no operand, so the pushed address (its own plus 2) is one past the PC it leaves.
  PcePushWord(static_cast<uint16_t>(PceCpu.PC + 1));
  PceCpu.FlagB = 1;
  PceCpuPush(PceCpuPackStatus(false));
  PceCpu.FlagI = 1;
  PceCpu.FlagD = 0;
  PceCpu.PC = PceCpuReadVector(kPceVectorIrq2);
}

inline void PceOpNothing() {}

// SET: an ORA, AND, EOR or ADC right behind it runs in T mode at once, with no slice end in
// between; any other instruction waits for the usual budget test.
inline void PceOpSetT() {
  PceCpu.setPending = true;
  uint16_t pc = PceCpu.PC;
  uint8_t next = PceCpu.PagePointer[pc >> 13][pc & (kPcePageSize - 1)];
  if (PceTModeTable[next].handler != nullptr) PceCpuStep();
}

// ---- HuC6280 additions ----

// ST0, ST1, ST2 #imm: write to the video controller's ports 0, 2 and 3.
template <int Port>
void PceOpStoreVideoPort() { PceVdcWrite(Port, PceFetch()); }

// TAM and TMA use only the lowest set bit of their mask; a mask of 0 does nothing.
inline void PceOpTransferToMpr() {
  uint8_t mask = PceFetch();
  if (mask != 0) PceSetMpr(std::countr_zero(mask), PceCpu.A);
}
inline void PceOpTransferFromMpr() {
  uint8_t mask = PceFetch();
  if (mask != 0) PceCpu.A = PceCpu.Mpr[std::countr_zero(mask)];
}

// Block transfers: how an address moves with each byte.
enum class PceBlockStep { kUp, kDown, kFixed, kAlternate };

template <PceBlockStep Step>
uint16_t PceBlockAddress(uint16_t start, uint32_t index) {
  switch (Step) {
    case PceBlockStep::kUp: return static_cast<uint16_t>(start + index);
    case PceBlockStep::kDown: return static_cast<uint16_t>(start - index);
    case PceBlockStep::kFixed: return start;
    case PceBlockStep::kAlternate: return static_cast<uint16_t>(start + (index & 1));
  }
  return start;
}

// A length of 0 moves 65536 bytes but is charged as 0.
template <PceBlockStep Source, PceBlockStep Destination>
void PceOpBlockTransfer() {
  uint16_t source = PceFetchWord();
  uint16_t destination = PceFetchWord();
  uint16_t length = PceFetchWord();
  uint32_t count = length == 0 ? 0x10000 : length;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t value = PceReadData(PceBlockAddress<Source>(source, i));
    PceWriteData(PceBlockAddress<Destination>(destination, i), value);
  }
  PceCpu.CycleBudget -= 6 * static_cast<int32_t>(length);
}

inline void PceOpUndefined() {
  LogPrintf("Undefined Instruction %02X at %04X\n",
            PceCpu.fetchBase[PceCpu.fetchOffset - 1],
            static_cast<uint16_t>(PceCpu.PC - 1));  // undefined opcodes fetch no operand
}
