// HuC6280 instruction pieces, each written once: addressing modes (fetch the operand bytes and
// give an address), operations on values, and access patterns (read, store, read-modify-write)
// that combine the two. cpu_table.cpp composes every opcode from them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "driver/log.h"
#include "pce/cpu.h"
#include "pce/cpu_table.h"
#include "pce/memory.h"
#include "pce/vdc.h"

// Every piece works on the registers it is given, `r`: the run loop's local copy, or the
// processor record itself for single steps and handed-over instructions (see PceRunsOnRecord).
// The pieces are forced inline so that the run loop's copy never has its address taken and can
// stay in host registers.
using PceReg = uint8_t PceRegs::*;
using PceAlu = uint8_t (*)(uint8_t accumulator, uint8_t value);
using PceValueOp = void (*)(PceRegs& r, uint8_t value);
using PceModifyOp = uint8_t (*)(PceRegs& r, uint8_t value);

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

[[gnu::always_inline]] inline void PceSetNZ(uint8_t value) {
  PceCpu.SignValue = PceCpu.ZeroValue = value;
}

// ---- Addressing modes ----
// Each reads its operand bytes (kBytes of them, from `operand`) and gives an address. Zero-page
// modes give an offset into the first RAM bank, whatever MPR1 holds; the others give a logical
// address for data access. Immediate reads its operand straight from the instruction.

enum class PceSpace { kImmediate, kZeroPage, kData };

struct PceAddrImm {
  static constexpr PceSpace kSpace = PceSpace::kImmediate;
  static constexpr int kBytes = 1;
  static uint16_t Address(const uint8_t*, const PceRegs&) { return 0; }
};
struct PceAddrZp {
  static constexpr PceSpace kSpace = PceSpace::kZeroPage;
  static constexpr int kBytes = 1;
  [[gnu::always_inline]] static uint16_t Address(const uint8_t* operand, const PceRegs&) {
    return operand[0];
  }
};
struct PceAddrZpX {
  static constexpr PceSpace kSpace = PceSpace::kZeroPage;
  static constexpr int kBytes = 1;
  [[gnu::always_inline]] static uint16_t Address(const uint8_t* operand, const PceRegs& r) {
    return static_cast<uint8_t>(operand[0] + r.X);
  }
};
struct PceAddrZpY {
  static constexpr PceSpace kSpace = PceSpace::kZeroPage;
  static constexpr int kBytes = 1;
  [[gnu::always_inline]] static uint16_t Address(const uint8_t* operand, const PceRegs& r) {
    return static_cast<uint8_t>(operand[0] + r.Y);
  }
};
struct PceAddrAbs {
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 2;
  [[gnu::always_inline]] static uint16_t Address(const uint8_t* operand, const PceRegs&) {
    return PceOperandWord(operand);
  }
};
struct PceAddrAbsX {
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 2;
  [[gnu::always_inline]] static uint16_t Address(const uint8_t* operand, const PceRegs& r) {
    return static_cast<uint16_t>(PceOperandWord(operand) + r.X);
  }
};
struct PceAddrAbsY {
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 2;
  [[gnu::always_inline]] static uint16_t Address(const uint8_t* operand, const PceRegs& r) {
    return static_cast<uint16_t>(PceOperandWord(operand) + r.Y);
  }
};
struct PceAddrZpIndX {  // (zp,X)
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 1;
  [[gnu::always_inline]] static uint16_t Address(const uint8_t* operand, const PceRegs& r) {
    return PceZeroPagePointer(static_cast<uint8_t>(operand[0] + r.X));
  }
};
struct PceAddrZpIndY {  // (zp),Y
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 1;
  [[gnu::always_inline]] static uint16_t Address(const uint8_t* operand, const PceRegs& r) {
    return static_cast<uint16_t>(PceZeroPagePointer(operand[0]) + r.Y);
  }
};
struct PceAddrZpInd {  // (zp)
  static constexpr PceSpace kSpace = PceSpace::kData;
  static constexpr int kBytes = 1;
  [[gnu::always_inline]] static uint16_t Address(const uint8_t* operand, const PceRegs&) {
    return PceZeroPagePointer(operand[0]);
  }
};

template <class Mode>
[[gnu::always_inline]] inline uint8_t PceLoad(const uint8_t* operand, uint16_t address) {
  if constexpr (Mode::kSpace == PceSpace::kImmediate) return operand[0];
  else if constexpr (Mode::kSpace == PceSpace::kZeroPage) return PceZeroPage()[address];
  else return PceReadData(address);
}

template <class Mode>
[[gnu::always_inline]] inline void PceStore(uint16_t address, uint8_t value) {
  static_assert(Mode::kSpace != PceSpace::kImmediate, "nothing stores to an immediate");
  if constexpr (Mode::kSpace == PceSpace::kZeroPage) PceZeroPage()[address] = value;
  else PceWriteData(address, value);
}

// ---- Arithmetic and logic (N Z, and C V where they apply) ----

[[gnu::always_inline]] inline uint8_t PceAluOra(uint8_t a, uint8_t value) {
  uint8_t result = a | value;
  PceSetNZ(result);
  return result;
}
[[gnu::always_inline]] inline uint8_t PceAluAnd(uint8_t a, uint8_t value) {
  uint8_t result = a & value;
  PceSetNZ(result);
  return result;
}
[[gnu::always_inline]] inline uint8_t PceAluEor(uint8_t a, uint8_t value) {
  uint8_t result = a ^ value;
  PceSetNZ(result);
  return result;
}

// Decimal mode adjusts the binary sum nibble by nibble and leaves V alone.  N Z C (V)
[[gnu::always_inline]] inline uint8_t PceAluAdcDecimal(uint8_t a, uint8_t value) {
  unsigned carry = PceCpu.FlagC;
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
[[gnu::always_inline]] inline uint8_t PceAluAdc(uint8_t a, uint8_t value) {
  if (PceCpu.FlagD) [[unlikely]] return PceAluAdcDecimal(a, value);
  unsigned sum = a + value + PceCpu.FlagC;
  uint8_t result = static_cast<uint8_t>(sum);
  PceCpu.FlagC = static_cast<uint8_t>(sum >> 8);
  PceCpu.FlagV = ~(a ^ value) & (a ^ result) & 0x80;
  PceSetNZ(result);
  return result;
}

// N Z C: decimal SBC subtracts with a borrow and adjusts nibble by nibble, leaving V alone.
[[gnu::always_inline]] inline uint8_t PceAluSbcDecimal(uint8_t a, uint8_t value) {
  unsigned borrow = PceCpu.FlagC ^ 1u;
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
[[gnu::always_inline]] inline uint8_t PceAluSbc(uint8_t a, uint8_t value) {
  if (PceCpu.FlagD) [[unlikely]] return PceAluSbcDecimal(a, value);
  unsigned sum = a + (value ^ 0xFFu) + PceCpu.FlagC;
  uint8_t result = static_cast<uint8_t>(sum);
  PceCpu.FlagC = static_cast<uint8_t>(sum >> 8);
  PceCpu.FlagV = (a ^ value) & (a ^ result) & 0x80;
  PceSetNZ(result);
  return result;
}

template <PceAlu Alu>
[[gnu::always_inline]] inline void PceAccumulate(PceRegs& r, uint8_t value) {
  r.A = Alu(r.A, value);
}

template <PceReg Reg>
[[gnu::always_inline]] inline void PceLoadRegister(PceRegs& r, uint8_t value) {
  r.*Reg = value;
  PceSetNZ(value);
}

// N Z C
template <PceReg Reg>
[[gnu::always_inline]] inline void PceCompare(PceRegs& r, uint8_t value) {
  PceCpu.FlagC = r.*Reg >= value;
  PceSetNZ(static_cast<uint8_t>(r.*Reg - value));
}

// N V from the operand, Z from A AND operand.
[[gnu::always_inline]] inline void PceBit(PceRegs& r, uint8_t value) {
  PceCpu.SignValue = value;
  PceCpu.FlagV = value & 0x40;
  PceCpu.ZeroValue = r.A & value;
}

// ---- Read-modify-write operations ----

[[gnu::always_inline]] inline uint8_t PceAsl(PceRegs&, uint8_t v) {
  PceCpu.FlagC = v >> 7;
  uint8_t result = static_cast<uint8_t>(v << 1);
  PceSetNZ(result);
  return result;
}
[[gnu::always_inline]] inline uint8_t PceLsr(PceRegs&, uint8_t v) {
  PceCpu.FlagC = v & 1;
  uint8_t result = v >> 1;
  PceSetNZ(result);
  return result;
}
[[gnu::always_inline]] inline uint8_t PceRol(PceRegs&, uint8_t v) {
  uint8_t result = static_cast<uint8_t>(v << 1 | PceCpu.FlagC);
  PceCpu.FlagC = v >> 7;
  PceSetNZ(result);
  return result;
}
[[gnu::always_inline]] inline uint8_t PceRor(PceRegs&, uint8_t v) {
  uint8_t result = static_cast<uint8_t>(v >> 1 | PceCpu.FlagC << 7);
  PceCpu.FlagC = v & 1;
  PceSetNZ(result);
  return result;
}
[[gnu::always_inline]] inline uint8_t PceInc(PceRegs&, uint8_t v) {
  uint8_t result = static_cast<uint8_t>(v + 1);
  PceSetNZ(result);
  return result;
}
[[gnu::always_inline]] inline uint8_t PceDec(PceRegs&, uint8_t v) {
  uint8_t result = static_cast<uint8_t>(v - 1);
  PceSetNZ(result);
  return result;
}

// TSB and TRB: N V from the byte before the change, Z from the byte after it.
template <bool Set>
[[gnu::always_inline]] inline uint8_t PceTestAndChange(PceRegs& r, uint8_t v) {
  uint8_t result = Set ? (v | r.A) : (v & static_cast<uint8_t>(~r.A));
  PceCpu.SignValue = v;
  PceCpu.FlagV = v & 0x40;
  PceCpu.ZeroValue = result;
  return result;
}

// RMBn and SMBn: no flags.
template <int Bit, bool Set>
[[gnu::always_inline]] inline uint8_t PceChangeBit(PceRegs&, uint8_t v) {
  return Set ? static_cast<uint8_t>(v | 1 << Bit) : static_cast<uint8_t>(v & ~(1 << Bit));
}

// ---- Access patterns ----

// Data accesses that leave memory: on the record they call out and finish the instruction; in
// the run loop they hand it over before anything of it has run.
[[gnu::always_inline]] inline const uint8_t* PceWriteOutsideThen(const uint8_t* at, PceRegs& r,
                                                                uint16_t address, uint8_t value,
                                                                const uint8_t* next) {
  if (!PceRunsOnRecord(r)) return PceHandOver(at, r);
  PceWriteDataOutside(address, value);
  return next;
}

// Reads the operand of an instruction into `value`; false when the access leaves memory in the
// run loop, and the instruction must be handed over. The address comes widened to the host's
// word: from a narrower type GCC masks the page index again although the shift already bounds it.
template <class Mode>
[[gnu::always_inline]] inline bool PceFetchOperand(const uint8_t* operand, std::size_t address,
                                                   const PceRegs& r, uint8_t& value) {
  if constexpr (Mode::kSpace == PceSpace::kData) {
    const uint8_t* page = PceCpu.readPointer[address >> 13];
    if (page != nullptr) [[likely]] {
      value = page[address & (kPcePageSize - 1)];
      return true;
    }
    if (!PceRunsOnRecord(r)) return false;
    value = PceReadDataOutside(static_cast<uint16_t>(address));
    return true;
  } else {
    value = PceLoad<Mode>(operand, static_cast<uint16_t>(address));
    return true;
  }
}

template <class Mode, PceValueOp Op>
[[gnu::always_inline]] inline const uint8_t* PceOpRead(const uint8_t* at, PceRegs& r) {
  const uint8_t* operand = at + 1;
  uint8_t value;
  if (!PceFetchOperand<Mode>(operand, Mode::Address(operand, r), r, value)) [[unlikely]] {
    return PceHandOver(at, r);
  }
  Op(r, value);
  return operand + Mode::kBytes;
}

// T mode: the zero-page byte at X stands in for A, and the result goes back there.
template <class Mode, PceAlu Alu>
[[gnu::always_inline]] inline const uint8_t* PceOpReadT(const uint8_t* at, PceRegs& r) {
  const uint8_t* operand = at + 1;
  uint8_t value = PceLoad<Mode>(operand, Mode::Address(operand, r));
  uint8_t& target = PceZeroPage()[r.X];
  target = Alu(target, value);
  return operand + Mode::kBytes;
}

template <PceReg Reg>
[[gnu::always_inline]] inline uint8_t PceRegisterValue(const PceRegs& r) { return r.*Reg; }
[[gnu::always_inline]] inline uint8_t PceZeroByte(const PceRegs&) { return 0; }

template <class Mode, uint8_t (*Source)(const PceRegs&)>
[[gnu::always_inline]] inline const uint8_t* PceOpStore(const uint8_t* at, PceRegs& r) {
  const uint8_t* operand = at + 1;
  std::size_t address = Mode::Address(operand, r);  // widened: see PceFetchOperand
  if constexpr (Mode::kSpace == PceSpace::kData) {
    uint8_t* page = PceCpu.writePointer[address >> 13];
    if (page == nullptr) [[unlikely]] {
      return PceWriteOutsideThen(at, r, static_cast<uint16_t>(address), Source(r),
                                 operand + Mode::kBytes);
    }
    page[address & (kPcePageSize - 1)] = Source(r);
  } else {
    PceStore<Mode>(static_cast<uint16_t>(address), Source(r));
  }
  return operand + Mode::kBytes;
}

// In the run loop both accesses are checked before the operation changes any flag, so that a
// handed-over instruction starts again from the registers it found.
template <class Mode, PceModifyOp Op>
[[gnu::always_inline]] inline const uint8_t* PceOpModify(const uint8_t* at, PceRegs& r) {
  const uint8_t* operand = at + 1;
  std::size_t address = Mode::Address(operand, r);  // widened: see PceFetchOperand
  if constexpr (Mode::kSpace == PceSpace::kData) {
    const uint8_t* readPage = PceCpu.readPointer[address >> 13];
    uint8_t* writePage = PceCpu.writePointer[address >> 13];
    if (readPage == nullptr || writePage == nullptr) [[unlikely]] {
      if (!PceRunsOnRecord(r)) return PceHandOver(at, r);
      auto logical = static_cast<uint16_t>(address);
      PceWriteData(logical, Op(r, PceReadData(logical)));
      return operand + Mode::kBytes;
    }
    std::size_t offset = address & (kPcePageSize - 1);
    writePage[offset] = Op(r, readPage[offset]);
  } else {
    auto logical = static_cast<uint16_t>(address);
    PceStore<Mode>(logical, Op(r, PceLoad<Mode>(operand, logical)));
  }
  return operand + Mode::kBytes;
}

template <PceReg Reg, PceModifyOp Op>
[[gnu::always_inline]] inline const uint8_t* PceOpModifyRegister(const uint8_t* at, PceRegs& r) {
  r.*Reg = Op(r, r.*Reg);
  return at + 1;
}

// TST #imm, m: N V from the memory byte, Z from imm AND memory byte.
template <class Mode>
[[gnu::always_inline]] inline const uint8_t* PceOpTest(const uint8_t* at, PceRegs& r) {
  uint8_t mask = at[1];
  const uint8_t* operand = at + 2;
  uint8_t value;
  if (!PceFetchOperand<Mode>(operand, Mode::Address(operand, r), r, value)) [[unlikely]] {
    return PceHandOver(at, r);
  }
  PceCpu.SignValue = value;
  PceCpu.FlagV = value & 0x40;
  PceCpu.ZeroValue = mask & value;
  return operand + Mode::kBytes;
}

// ---- Branches: the taken extra cycles are charged here ----

template <bool Set>
[[gnu::always_inline]] inline bool PceIfNegative(const PceRegs&) {
  return ((PceCpu.SignValue & 0x80) != 0) == Set;
}
template <bool Set>
[[gnu::always_inline]] inline bool PceIfZero(const PceRegs&) {
  return (PceCpu.ZeroValue == 0) == Set;
}
template <PceReg Flag, bool Set>
[[gnu::always_inline]] inline bool PceIfFlag(const PceRegs& r) {
  return (r.*Flag != 0) == Set;
}
template <uint8_t PceCpuState::*Flag, bool Set>
[[gnu::always_inline]] inline bool PceIfRecordFlag(const PceRegs&) {
  return (PceCpu.*Flag != 0) == Set;
}
[[gnu::always_inline]] inline bool PceAlways(const PceRegs&) { return true; }

// A jump onto itself (the usual wait for an interrupt) changes nothing but the budget until
// the slice ends, so all its remaining repeats are charged at once: the budget ends exactly
// where repeating the jump would have left it. The row charges its own `rowCycles` only after
// the body, so they are taken out before the count and put back after it.
[[gnu::always_inline]] inline void PceCpuSpin(PceRegs& r, int32_t rowCycles,
                                              int32_t cyclesPerRepeat) {
  int32_t budget = r.CycleBudget - rowCycles;
  if (budget >= 0) {
    r.CycleBudget = budget - (budget / cyclesPerRepeat + 1) * cyclesPerRepeat + rowCycles;
  }
}

// Cycles is what the row charges; a taken branch adds TakenExtra.
template <int32_t Cycles, int32_t TakenExtra>
[[gnu::always_inline]] inline const uint8_t* PceTakeBranch(const uint8_t* at, const uint8_t* next,
                                                          int8_t displacement, PceRegs& r) {
  r.CycleBudget -= TakenExtra;
  const uint8_t* target = PceCodeRelative(next, displacement, r);
  if (target == at) [[unlikely]] PceCpuSpin(r, Cycles, Cycles + TakenExtra);
  return target;
}

template <bool (*Condition)(const PceRegs&), int32_t Cycles, int32_t TakenExtra>
[[gnu::always_inline]] inline const uint8_t* PceOpBranch(const uint8_t* at, PceRegs& r) {
  if (!Condition(r)) return at + 2;
  return PceTakeBranch<Cycles, TakenExtra>(at, at + 2, static_cast<int8_t>(at[1]), r);
}

// BBRn / BBSn zp, rel
template <int Bit, bool Set, int32_t Cycles>
[[gnu::always_inline]] inline const uint8_t* PceOpBranchOnBit(const uint8_t* at, PceRegs& r) {
  uint8_t value = PceZeroPage()[at[1]];
  if (((value >> Bit) & 1) != (Set ? 1 : 0)) return at + 3;
  return PceTakeBranch<Cycles, 2>(at, at + 3, static_cast<int8_t>(at[2]), r);
}

// ---- Registers and flags ----

template <PceReg From, PceReg To, bool Flags>
[[gnu::always_inline]] inline const uint8_t* PceOpTransfer(const uint8_t* at, PceRegs& r) {
  r.*To = r.*From;
  if (Flags) PceSetNZ(r.*To);
  return at + 1;
}

template <PceReg First, PceReg Second>
[[gnu::always_inline]] inline const uint8_t* PceOpSwap(const uint8_t* at, PceRegs& r) {
  uint8_t held = r.*First;
  r.*First = r.*Second;
  r.*Second = held;
  return at + 1;
}

template <PceReg Reg>
[[gnu::always_inline]] inline const uint8_t* PceOpClear(const uint8_t* at, PceRegs& r) {
  r.*Reg = 0;
  return at + 1;
}

template <PceReg Flag, uint8_t Value>
[[gnu::always_inline]] inline const uint8_t* PceOpSetFlag(const uint8_t* at, PceRegs& r) {
  r.*Flag = Value;
  return at + 1;
}
// The flags kept in the record.
template <uint8_t PceCpuState::*Flag, uint8_t Value>
[[gnu::always_inline]] inline const uint8_t* PceOpSetRecordFlag(const uint8_t* at, PceRegs&) {
  PceCpu.*Flag = Value;
  return at + 1;
}

// TSX (N Z) and TXS (no flags): the stack pointer is kept in the record.
[[gnu::always_inline]] inline const uint8_t* PceOpStackToX(const uint8_t* at, PceRegs& r) {
  r.X = PceCpu.S;
  PceSetNZ(r.X);
  return at + 1;
}
[[gnu::always_inline]] inline const uint8_t* PceOpXToStack(const uint8_t* at, PceRegs& r) {
  PceCpu.S = r.X;
  return at + 1;
}

template <PceReg Reg>
[[gnu::always_inline]] inline const uint8_t* PceOpPush(const uint8_t* at, PceRegs& r) {
  PceCpuPush(r.*Reg);
  return at + 1;
}

template <PceReg Reg>
[[gnu::always_inline]] inline const uint8_t* PceOpPull(const uint8_t* at, PceRegs& r) {
  r.*Reg = PceCpuPull();
  PceSetNZ(r.*Reg);
  return at + 1;
}

// PHP sets B first; right after SET the pushed byte shows bit 5.
[[gnu::always_inline]] inline const uint8_t* PceOpPushStatus(const uint8_t* at, PceRegs&) {
  PceCpu.FlagB = 1;
  PceCpuPush(PceCpuPackStatus(PceCpu.setPending));
  PceCpu.setPending = false;
  return at + 1;
}
[[gnu::always_inline]] inline const uint8_t* PceOpPullStatus(const uint8_t* at, PceRegs&) {
  PceCpuUnpackStatus(PceCpuPull());
  return at + 1;
}

// ---- Flow ----

[[gnu::always_inline]] inline void PcePushWord(uint16_t value) {
  PceCpuPush(static_cast<uint8_t>(value >> 8));
  PceCpuPush(static_cast<uint8_t>(value));
}
[[gnu::always_inline]] inline uint16_t PcePullWord() {
  uint8_t low = PceCpuPull();
  return static_cast<uint16_t>(low | PceCpuPull() << 8);
}

constexpr int32_t kPceJumpCycles = 4;
[[gnu::always_inline]] inline const uint8_t* PceOpJump(const uint8_t* at, PceRegs& r) {
  const uint8_t* target = PceCodeJump(PceOperandWord(at + 1), r);
  if (target == at) [[unlikely]] PceCpuSpin(r, kPceJumpCycles, kPceJumpCycles);
  return target;
}
// JMP (abs) and JMP (abs,X): the pointer is read through the page pointer, never from I/O.
template <PceReg Index>
[[gnu::always_inline]] inline const uint8_t* PceOpJumpIndirect(const uint8_t* at, PceRegs& r) {
  uint16_t pointer = PceOperandWord(at + 1);
  if constexpr (Index != nullptr) pointer = static_cast<uint16_t>(pointer + r.*Index);
  return PceCodeAt(PceCpuReadVector(pointer), r);
}

// JSR and BSR push the address of their own last byte; RTS adds the 1 back.
[[gnu::always_inline]] inline const uint8_t* PceOpCall(const uint8_t* at, PceRegs& r) {
  uint16_t target = PceOperandWord(at + 1);
  PcePushWord(static_cast<uint16_t>(PceCodePc(at) + 2));
  return PceCodeJump(target, r);
}
[[gnu::always_inline]] inline const uint8_t* PceOpBranchToSubroutine(const uint8_t* at,
                                                                    PceRegs& r) {
  PcePushWord(static_cast<uint16_t>(PceCodePc(at) + 1));
  return PceCodeRelative(at + 2, static_cast<int8_t>(at[1]), r);
}
[[gnu::always_inline]] inline const uint8_t* PceOpReturn(const uint8_t*, PceRegs& r) {
  return PceCodeJump(static_cast<uint16_t>(PcePullWord() + 1), r);
}
[[gnu::always_inline]] inline const uint8_t* PceOpReturnFromInterrupt(const uint8_t*,
                                                                     PceRegs& r) {
  PceCpuUnpackStatus(PceCpuPull());
  return PceCodeAt(PcePullWord(), r);
}

[[gnu::always_inline]] inline const uint8_t* PceOpBreak(const uint8_t* at, PceRegs& r) {
  PcePushWord(static_cast<uint16_t>(PceCodePc(at) + 2));
  PceCpu.FlagB = 1;
  PceCpuPush(PceCpuPackStatus(false));
  PceCpu.FlagI = 1;
  PceCpu.FlagD = 0;
  return PceCodeAt(PceCpuReadVector(kPceVectorIrq2), r);
}

[[gnu::always_inline]] inline const uint8_t* PceOpNothing(const uint8_t* at, PceRegs&) {
  return at + 1;
}

// CSH and CSL change nothing and cost nothing, since the machine keeps one speed. A card whose
// pages all show one bank full of them would then never spend its slice and the run would never
// end; no program runs anywhere near this many in one slice, so past the limit each costs a cycle.
[[gnu::always_inline]] inline const uint8_t* PceOpSpeedSwitch(const uint8_t* at, PceRegs& r) {
  if (++PceCpu.freeRun > kPceFreeRunLimit) --r.CycleBudget;
  return at + 1;
}

// SET: an ORA, AND, EOR or ADC right behind it runs in T mode at once, with no slice end in
// between. Any other instruction runs normally after the usual budget test; of those only PHP
// sees the SET, and it must be the very next instruction, since only an interrupt can come
// between (and interrupts clear setPending). SET runs on the record only (the run loop hands it
// over), so the T-mode row's handler can take its registers from there.
[[gnu::always_inline]] inline const uint8_t* PceOpSetT(const uint8_t* at, PceRegs& r) {
  const uint8_t* next = at + 1;
  if (next >= PceCpu.codeEnd) next = PceCodeAt(PceCodePc(next), r);
  constexpr uint8_t kOpcodePushStatus = 0x08;
  PceCpu.setPending = *next == kOpcodePushStatus;
  PceHandler tMode = PceTModeTable[*next].handler;
  return tMode != nullptr ? tMode(next) : next;
}

// ---- HuC6280 additions ----

// ST0, ST1, ST2 #imm: write to the video controller's ports 0, 2 and 3.
template <int Port>
[[gnu::always_inline]] inline const uint8_t* PceOpStoreVideoPort(const uint8_t* at, PceRegs&) {
  PceVdcWrite(Port, at[1]);
  return at + 2;
}

// TAM and TMA use only the lowest set bit of their mask; a mask of 0 does nothing. TAM may
// remap the page the program runs from, so the next instruction is fetched afresh.
[[gnu::always_inline]] inline const uint8_t* PceOpTransferToMpr(const uint8_t* at, PceRegs& r) {
  uint8_t mask = at[1];
  if (mask != 0) PceSetMpr(std::countr_zero(mask), r.A);
  return PceCodeAt(PceCodePc(at + 2), r);
}
[[gnu::always_inline]] inline const uint8_t* PceOpTransferFromMpr(const uint8_t* at, PceRegs& r) {
  uint8_t mask = at[1];
  if (mask != 0) r.A = PceCpu.Mpr[std::countr_zero(mask)];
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
// run past the spare bytes of its page, so its operands are read with PceCodeByte. Rare and
// long, it stays a call of its own.
template <PceBlockStep Source, PceBlockStep Destination>
[[gnu::noinline]] const uint8_t* PceBlockTransfer(const uint8_t* at) {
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
  return PceCodeAt(next, PceCpu);
}
template <PceBlockStep Source, PceBlockStep Destination>
[[gnu::always_inline]] inline const uint8_t* PceOpBlockTransfer(const uint8_t* at, PceRegs&) {
  return PceBlockTransfer<Source, Destination>(at);
}

// What the run loop runs for a row that hands its instruction over.
[[gnu::always_inline]] inline const uint8_t* PceOpHandOver(const uint8_t* at, PceRegs& r) {
  return PceHandOver(at, r);
}

// Undefined opcodes fetch no operand.
[[gnu::noinline]] inline const uint8_t* PceUndefined(const uint8_t* at) {
  LogPrintf("Undefined Instruction %02X at %04X\n", at[0], PceCodePc(at));
  return at + 1;
}
[[gnu::always_inline]] inline const uint8_t* PceOpUndefined(const uint8_t* at, PceRegs&) {
  return PceUndefined(at);
}
