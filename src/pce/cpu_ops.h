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

// ---- Operands and the zero page ----
// Every handler gets `at`, the pointer to its opcode byte; operands follow it (see PceCodeAt).

inline uint8_t* PceZeroPage() { return PceMemory.WorkRam; }

inline uint16_t PceOperandWord(const uint8_t* operand) {
  return static_cast<uint16_t>(operand[0] | operand[1] << 8);
}

// A pointer in zero page takes its bytes from p and p + 1 without wrapping: a pointer at 0xFF
// takes its high byte from the first stack byte.
inline uint16_t PceZeroPagePointer(uint32_t p) {
  return static_cast<uint16_t>(PceZeroPage()[p] | PceZeroPage()[p + 1] << 8);
}

inline void PceSetNZ(uint8_t value) { PceCpu.SignValue = PceCpu.ZeroValue = value; }

// ---- Addressing modes ----
// Each reads its operand bytes (kBytes of them, from `operand`) and gives an address. Zero-page
// modes give an offset into the first RAM bank, whatever MPR1 holds; the others give a logical
// address for data access. Immediate reads its operand straight from the instruction.

enum class PceSpace { kImmediate, kZeroPage, kData };

struct PceAddrImm {
  static constexpr PceSpace kSpace = PceSpace::kImmediate;
  static constexpr int kBytes = 1;
  static uint16_t Address(const uint8_t*) { return 0; }
};
struct PceAddrZp {
  static constexpr PceSpace kSpace = PceSpace::kZeroPage;
  static constexpr int kBytes = 1;
  static uint16_t Address(const uint8_t* operand) { return operand[0]; }
};
struct PceAddrZpX {
  static constexpr PceSpace kSpace = PceSpace::kZeroPage;
  static constexpr int kBytes = 1;
  static uint16_t Address(const uint8_t* operand) { return static_cast<uint8_t>(operand[0] + PceCpu.X); }
};
struct PceAddrZpY {
  static constexpr PceSpace kSpace = PceSpace::kZeroPage;
  static constexpr int kBytes = 1;
  static uint16_t Address(const uint8_t* operand) { return static_cast<uint8_t>(operand[0] + PceCpu.Y); }
};
struct PceAddrAbs {
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 2;
  static uint16_t Address(const uint8_t* operand) { return PceOperandWord(operand); }
};
struct PceAddrAbsX {
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 2;
  static uint16_t Address(const uint8_t* operand) {
    return static_cast<uint16_t>(PceOperandWord(operand) + PceCpu.X);
  }
};
struct PceAddrAbsY {
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 2;
  static uint16_t Address(const uint8_t* operand) {
    return static_cast<uint16_t>(PceOperandWord(operand) + PceCpu.Y);
  }
};
struct PceAddrZpIndX {  // (zp,X)
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 1;
  static uint16_t Address(const uint8_t* operand) {
    return PceZeroPagePointer(static_cast<uint8_t>(operand[0] + PceCpu.X));
  }
};
struct PceAddrZpIndY {  // (zp),Y
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 1;
  static uint16_t Address(const uint8_t* operand) {
    return static_cast<uint16_t>(PceZeroPagePointer(operand[0]) + PceCpu.Y);
  }
};
struct PceAddrZpInd {  // (zp)
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 1;
  static uint16_t Address(const uint8_t* operand) { return PceZeroPagePointer(operand[0]); }
};

template <class Mode>
uint8_t PceLoad(const uint8_t* operand, uint16_t address) {
  if constexpr (Mode::kSpace == PceSpace::kImmediate) return operand[0];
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
inline uint8_t PceAluAdcDecimal(uint8_t a, uint8_t value) {
  unsigned carry = PceCpu.FlagC ? 1 : 0;
  unsigned sum = a + value + carry;
  unsigned result = sum & 0xFF;
  bool half = (a & 0xF) + (value & 0xF) + carry > 0xF;
  unsigned adjusted = result;
  if ((result & 0xF) > 9 || half) adjusted += 6;
  bool carryOut = result > 0x99 || sum > 0xFF;
  if (carryOut) adjusted += 0x60;
  PceCpu.FlagC = carryOut;
  PceSetNZ(static_cast<uint8_t>(adjusted));
  return static_cast<uint8_t>(adjusted);
}

// Binary mode is the one programs run nearly all the time; its path is kept short.
inline uint8_t PceAluAdc(uint8_t a, uint8_t value) {
  if (PceCpu.FlagD) [[unlikely]] return PceAluAdcDecimal(a, value);
  unsigned sum = a + value + (PceCpu.FlagC != 0);
  uint8_t result = static_cast<uint8_t>(sum);
  PceCpu.FlagC = static_cast<uint8_t>(sum >> 8);
  PceCpu.FlagV = ~(a ^ value) & (a ^ result) & 0x80;
  PceSetNZ(result);
  return result;
}

// N Z C: decimal SBC subtracts with a borrow and adjusts nibble by nibble, leaving V alone.
inline uint8_t PceAluSbcDecimal(uint8_t a, uint8_t value) {
  unsigned borrow = PceCpu.FlagC ? 0 : 1;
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
  PceSetNZ(static_cast<uint8_t>(adjusted));
  return static_cast<uint8_t>(adjusted);
}

// N Z C V: binary SBC adds the inverted operand and the carry.
inline uint8_t PceAluSbc(uint8_t a, uint8_t value) {
  if (PceCpu.FlagD) [[unlikely]] return PceAluSbcDecimal(a, value);
  unsigned sum = a + (value ^ 0xFFu) + (PceCpu.FlagC != 0);
  uint8_t result = static_cast<uint8_t>(sum);
  PceCpu.FlagC = static_cast<uint8_t>(sum >> 8);
  PceCpu.FlagV = (a ^ value) & (a ^ result) & 0x80;
  PceSetNZ(result);
  return result;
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

// The data accesses that leave memory, finishing the instruction: kept out of line so that the
// handlers' common path makes no call and needs no saved registers.
template <PceValueOp Op>
[[gnu::noinline]] const uint8_t* PceReadOutsideThen(uint16_t address, const uint8_t* next) {
  Op(PceReadDataOutside(address));
  return next;
}
[[gnu::noinline]] inline const uint8_t* PceWriteOutsideThen(uint16_t address, uint8_t value,
                                                           const uint8_t* next) {
  PceWriteDataOutside(address, value);
  return next;
}

template <class Mode, PceValueOp Op>
const uint8_t* PceOpRead(const uint8_t* at) {
  const uint8_t* operand = at + 1;
  const uint8_t* next = operand + Mode::kBytes;
  // Widened once, so the page index needs no mask.
  uint32_t address = Mode::Address(operand);
  if constexpr (Mode::kSpace == PceSpace::kData) {
    const uint8_t* page = PceCpu.readPointer[address >> 13];
    if (page == nullptr) [[unlikely]] return PceReadOutsideThen<Op>(static_cast<uint16_t>(address), next);
    Op(page[address & (kPcePageSize - 1)]);
  } else {
    Op(PceLoad<Mode>(operand, static_cast<uint16_t>(address)));
  }
  return next;
}

// T mode: the zero-page byte at X stands in for A, and the result goes back there.
template <class Mode, PceAlu Alu>
const uint8_t* PceOpReadT(const uint8_t* at) {
  const uint8_t* operand = at + 1;
  uint8_t value = PceLoad<Mode>(operand, Mode::Address(operand));
  uint8_t& target = PceZeroPage()[PceCpu.X];
  target = Alu(target, value);
  return operand + Mode::kBytes;
}

template <PceReg Reg>
uint8_t PceRegisterValue() { return PceCpu.*Reg; }
inline uint8_t PceZeroByte() { return 0; }

template <class Mode, uint8_t (*Source)()>
const uint8_t* PceOpStore(const uint8_t* at) {
  const uint8_t* operand = at + 1;
  const uint8_t* next = operand + Mode::kBytes;
  uint32_t address = Mode::Address(operand);
  if constexpr (Mode::kSpace == PceSpace::kData) {
    uint8_t* page = PceCpu.writePointer[address >> 13];
    if (page == nullptr) [[unlikely]] return PceWriteOutsideThen(static_cast<uint16_t>(address), Source(), next);
    page[address & (kPcePageSize - 1)] = Source();
  } else {
    PceStore<Mode>(static_cast<uint16_t>(address), Source());
  }
  return next;
}

template <class Mode, PceModifyOp Op>
const uint8_t* PceOpModify(const uint8_t* at) {
  const uint8_t* operand = at + 1;
  uint16_t address = Mode::Address(operand);
  PceStore<Mode>(address, Op(PceLoad<Mode>(operand, address)));
  return operand + Mode::kBytes;
}

template <PceReg Reg, PceModifyOp Op>
const uint8_t* PceOpModifyRegister(const uint8_t* at) {
  PceCpu.*Reg = Op(PceCpu.*Reg);
  return at + 1;
}

// TST #imm, m: N V from the memory byte, Z from imm AND memory byte.
template <class Mode>
const uint8_t* PceOpTest(const uint8_t* at) {
  uint8_t mask = at[1];
  const uint8_t* operand = at + 2;
  uint8_t value = PceLoad<Mode>(operand, Mode::Address(operand));
  PceCpu.SignValue = value;
  PceCpu.FlagV = value & 0x40;
  PceCpu.ZeroValue = mask & value;
  return operand + Mode::kBytes;
}

// ---- Branches: the taken extra cycles are charged here ----

template <bool Set> bool PceIfNegative() { return ((PceCpu.SignValue & 0x80) != 0) == Set; }
template <bool Set> bool PceIfZero() { return (PceCpu.ZeroValue == 0) == Set; }
template <PceReg Flag, bool Set> bool PceIfFlag() { return (PceCpu.*Flag != 0) == Set; }
inline bool PceAlways() { return true; }

// A jump onto itself (the usual wait for an interrupt) changes nothing but the budget until
// the slice ends, so all its remaining repeats are charged at once: the budget ends exactly
// where repeating the jump would have left it. The row charges its own `rowCycles` only after
// the body, so they are taken out before the count and put back after it.
inline void PceCpuSpin(int32_t rowCycles, int32_t cyclesPerRepeat) {
  int32_t budget = PceCpu.CycleBudget - rowCycles;
  if (budget >= 0) {
    PceCpu.CycleBudget = budget - (budget / cyclesPerRepeat + 1) * cyclesPerRepeat + rowCycles;
  }
}

// Cycles is what the row charges; a taken branch adds TakenExtra.
template <int32_t Cycles, int32_t TakenExtra>
const uint8_t* PceTakeBranch(const uint8_t* at, const uint8_t* next, int8_t displacement) {
  PceCpu.CycleBudget -= TakenExtra;
  const uint8_t* target = PceCodeRelative(next, displacement);
  if (target == at) [[unlikely]] PceCpuSpin(Cycles, Cycles + TakenExtra);
  return target;
}

template <bool (*Condition)(), int32_t Cycles, int32_t TakenExtra>
const uint8_t* PceOpBranch(const uint8_t* at) {
  if (!Condition()) return at + 2;
  return PceTakeBranch<Cycles, TakenExtra>(at, at + 2, static_cast<int8_t>(at[1]));
}

// BBRn / BBSn zp, rel
template <int Bit, bool Set, int32_t Cycles>
const uint8_t* PceOpBranchOnBit(const uint8_t* at) {
  uint8_t value = PceZeroPage()[at[1]];
  if (((value >> Bit) & 1) != (Set ? 1 : 0)) return at + 3;
  return PceTakeBranch<Cycles, 2>(at, at + 3, static_cast<int8_t>(at[2]));
}

// ---- Registers and flags ----

template <PceReg From, PceReg To, bool Flags>
const uint8_t* PceOpTransfer(const uint8_t* at) {
  PceCpu.*To = PceCpu.*From;
  if (Flags) PceSetNZ(PceCpu.*To);
  return at + 1;
}

template <PceReg First, PceReg Second>
const uint8_t* PceOpSwap(const uint8_t* at) {
  uint8_t held = PceCpu.*First;
  PceCpu.*First = PceCpu.*Second;
  PceCpu.*Second = held;
  return at + 1;
}

template <PceReg Reg>
const uint8_t* PceOpClear(const uint8_t* at) {
  PceCpu.*Reg = 0;
  return at + 1;
}

template <PceReg Flag, uint8_t Value>
const uint8_t* PceOpSetFlag(const uint8_t* at) {
  PceCpu.*Flag = Value;
  return at + 1;
}

template <PceReg Reg>
const uint8_t* PceOpPush(const uint8_t* at) {
  PceCpuPush(PceCpu.*Reg);
  return at + 1;
}

template <PceReg Reg>
const uint8_t* PceOpPull(const uint8_t* at) {
  PceCpu.*Reg = PceCpuPull();
  PceSetNZ(PceCpu.*Reg);
  return at + 1;
}

// PHP sets B first; right after SET the pushed byte shows bit 5.
inline const uint8_t* PceOpPushStatus(const uint8_t* at) {
  PceCpu.FlagB = 1;
  PceCpuPush(PceCpuPackStatus(PceCpu.setPending));
  PceCpu.setPending = false;
  return at + 1;
}
inline const uint8_t* PceOpPullStatus(const uint8_t* at) {
  PceCpuUnpackStatus(PceCpuPull());
  return at + 1;
}

// ---- Flow ----

inline void PcePushWord(uint16_t value) {
  PceCpuPush(static_cast<uint8_t>(value >> 8));
  PceCpuPush(static_cast<uint8_t>(value));
}
inline uint16_t PcePullWord() {
  uint8_t low = PceCpuPull();
  return static_cast<uint16_t>(low | PceCpuPull() << 8);
}

constexpr int32_t kPceJumpCycles = 4;
inline const uint8_t* PceOpJump(const uint8_t* at) {
  const uint8_t* target = PceCodeJump(PceOperandWord(at + 1));
  if (target == at) [[unlikely]] PceCpuSpin(kPceJumpCycles, kPceJumpCycles);
  return target;
}
// JMP (abs) and JMP (abs,X): the pointer is read through the page pointer, never from I/O.
template <PceReg Index>
const uint8_t* PceOpJumpIndirect(const uint8_t* at) {
  uint16_t pointer = PceOperandWord(at + 1);
  if constexpr (Index != nullptr) pointer = static_cast<uint16_t>(pointer + PceCpu.*Index);
  return PceCodeAt(PceCpuReadVector(pointer));
}

// JSR and BSR push the address of their own last byte; RTS adds the 1 back.
inline const uint8_t* PceOpCall(const uint8_t* at) {
  uint16_t target = PceOperandWord(at + 1);
  PcePushWord(static_cast<uint16_t>(PceCodePc(at) + 2));
  return PceCodeJump(target);
}
inline const uint8_t* PceOpBranchToSubroutine(const uint8_t* at) {
  PcePushWord(static_cast<uint16_t>(PceCodePc(at) + 1));
  return PceCodeRelative(at + 2, static_cast<int8_t>(at[1]));
}
inline const uint8_t* PceOpReturn(const uint8_t*) {
  return PceCodeJump(static_cast<uint16_t>(PcePullWord() + 1));
}
inline const uint8_t* PceOpReturnFromInterrupt(const uint8_t*) {
  PceCpuUnpackStatus(PceCpuPull());
  return PceCodeAt(PcePullWord());
}

inline const uint8_t* PceOpBreak(const uint8_t* at) {
  PcePushWord(static_cast<uint16_t>(PceCodePc(at) + 2));
  PceCpu.FlagB = 1;
  PceCpuPush(PceCpuPackStatus(false));
  PceCpu.FlagI = 1;
  PceCpu.FlagD = 0;
  return PceCodeAt(PceCpuReadVector(kPceVectorIrq2));
}

inline const uint8_t* PceOpNothing(const uint8_t* at) { return at + 1; }

// CSH and CSL change nothing and cost nothing, since the machine keeps one speed. A card whose
// pages all show one bank full of them would then never spend its slice and the run would never
// end; no program runs anywhere near this many in one slice, so past the limit each costs a cycle.
inline const uint8_t* PceOpSpeedSwitch(const uint8_t* at) {
  if (++PceCpu.freeRun > kPceFreeRunLimit) --PceCpu.CycleBudget;
  return at + 1;
}

// SET: an ORA, AND, EOR or ADC right behind it runs in T mode at once, with no slice end in
// between. Any other instruction runs normally after the usual budget test; of those only PHP
// sees the SET, and it must be the very next instruction, since only an interrupt can come
// between (and interrupts clear setPending).
inline const uint8_t* PceOpSetT(const uint8_t* at) {
  const uint8_t* next = at + 1;
  if (next >= PceCpu.codeEnd) next = PceCodeAt(PceCodePc(next));
  constexpr uint8_t kOpcodePushStatus = 0x08;
  PceCpu.setPending = *next == kOpcodePushStatus;
  PceHandler tMode = PceTModeTable[*next].handler;
  return tMode != nullptr ? tMode(next) : next;
}

// ---- HuC6280 additions ----

// ST0, ST1, ST2 #imm: write to the video controller's ports 0, 2 and 3.
template <int Port>
const uint8_t* PceOpStoreVideoPort(const uint8_t* at) {
  PceVdcWrite(Port, at[1]);
  return at + 2;
}

// TAM and TMA use only the lowest set bit of their mask; a mask of 0 does nothing. TAM may
// remap the page the program runs from, so the next instruction is fetched afresh.
inline const uint8_t* PceOpTransferToMpr(const uint8_t* at) {
  uint8_t mask = at[1];
  if (mask != 0) PceSetMpr(std::countr_zero(mask), PceCpu.A);
  return PceCodeAt(PceCodePc(at + 2));
}
inline const uint8_t* PceOpTransferFromMpr(const uint8_t* at) {
  uint8_t mask = at[1];
  if (mask != 0) PceCpu.A = PceCpu.Mpr[std::countr_zero(mask)];
  return at + 2;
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

// A length of 0 moves 65536 bytes but is charged as 0. Seven bytes long, the instruction may
// run past the spare bytes of its page, so its operands are read with PceCodeByte.
template <PceBlockStep Source, PceBlockStep Destination>
const uint8_t* PceOpBlockTransfer(const uint8_t* at) {
  auto word = [at](int n) {
    return static_cast<uint16_t>(PceCodeByte(at, n) | PceCodeByte(at, n + 1) << 8);
  };
  uint16_t source = word(1);
  uint16_t destination = word(3);
  uint16_t length = word(5);
  uint16_t next = static_cast<uint16_t>(PceCodePc(at) + 7);
  uint32_t count = length == 0 ? 0x10000 : length;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t value = PceReadData(PceBlockAddress<Source>(source, i));
    PceWriteData(PceBlockAddress<Destination>(destination, i), value);
  }
  PceCpu.CycleBudget -= 6 * static_cast<int32_t>(length);
  return PceCodeAt(next);
}

// Undefined opcodes fetch no operand.
inline const uint8_t* PceOpUndefined(const uint8_t* at) {
  LogPrintf("Undefined Instruction %02X at %04X\n", at[0], PceCodePc(at));
  return at + 1;
}
