// The pieces the 65816 handlers are composed of: addressing modes, operations on values, and
// access patterns that join a mode to an operation, all acting on the working copy of
// cpu_core.h. Each is written once and instantiated per operand width by cpu_table.cpp;
// nothing here tests a width at run time.
//
// Flags summary: loads, logic, INC/DEC, transfers and pulls set N Z; ADC SBC set N V Z C
// (V kept in decimal mode); CMP CPX CPY set N Z C; shifts set N Z C; BIT sets Z (and N V from
// memory unless immediate); TSB TRB set Z only.
#pragma once

#include <cstdint>

#include "superfamicom/cpu_core.h"

enum class SfcReg { A, X, Y, S, D, Zero };

using SfcMode = uint32_t (*)(SfcCpuCore& cpu);
using SfcOperand = void (*)(SfcCpuCore& cpu, uint32_t value);
using SfcModify = uint32_t (*)(SfcCpuCore& cpu, uint32_t value);
using SfcCondition = bool (*)(const SfcCpuCore& cpu);

// A result goes into `nz` sign-extended, one instruction: its sign bit (7 or 15) reaches bit 31,
// and the low 16 bits are zero exactly when the result is.
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcSetNZ(SfcCpuCore& cpu, uint32_t result) {
  if constexpr (W == SfcWidth::Byte) {
    cpu.nz = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(result)));
  } else {
    cpu.nz = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(result)));
  }
}

// Z alone, from a result of the width: N stays.
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcSetZ(SfcCpuCore& cpu, uint32_t result) {
  cpu.nz = (cpu.nz & ~kSfcNzZero) | (result & kSfcMask<W>);
}

// ---- Registers -----------------------------------------------------------------------------

template <SfcReg R>
[[gnu::always_inline]] inline uint16_t& SfcRegRef(SfcCpuCore& cpu) {
  static_assert(R != SfcReg::Zero);
  if constexpr (R == SfcReg::A) return cpu.A;
  if constexpr (R == SfcReg::X) return cpu.X;
  if constexpr (R == SfcReg::Y) return cpu.Y;
  if constexpr (R == SfcReg::S) return cpu.S;
  if constexpr (R == SfcReg::D) return cpu.D;
}

template <SfcReg R>
[[gnu::always_inline]] inline uint32_t SfcRegGet(SfcCpuCore& cpu) {
  if constexpr (R == SfcReg::Zero) {
    return 0;
  } else {
    return SfcRegRef<R>(cpu);
  }
}

// An 8-bit write keeps the high byte: B for the accumulator, 0 for an 8-bit index register. An
// index register's high byte is cleared whenever the index registers become 8 bits wide, so it
// is written as 0.
template <SfcWidth W, SfcReg R>
[[gnu::always_inline]] inline void SfcRegSet(SfcCpuCore& cpu, uint32_t value) {
  uint16_t& reg = SfcRegRef<R>(cpu);
  if constexpr (W == SfcWidth::Byte && (R == SfcReg::X || R == SfcReg::Y)) {
    reg = static_cast<uint16_t>(value & 0xFF);
  } else if constexpr (W == SfcWidth::Byte) {
    reg = static_cast<uint16_t>((reg & 0xFF00) | (value & 0xFF));
  } else {
    reg = static_cast<uint16_t>(value);
  }
  if constexpr (R == SfcReg::D) SfcDirectPageAt(cpu);
}

[[gnu::always_inline]] inline void SfcClearIndexHighIfNarrow(SfcCpuCore& cpu) {
  if (cpu.x != 0) {
    cpu.X &= 0xFF;
    cpu.Y &= 0xFF;
  }
}

// ---- Addressing modes: each fetches its operand and returns the 24-bit data address ----------

[[gnu::always_inline]] inline uint32_t SfcAddrDp(SfcCpuCore& cpu) {
  return static_cast<uint16_t>(cpu.D + SfcFetch8(cpu));
}
// The access patterns below take the data of dp through the direct-page window instead.
template <SfcMode Mode>
inline constexpr bool kSfcDirectMode = false;
template <>
inline constexpr bool kSfcDirectMode<SfcAddrDp> = true;

// The data of dp at `offset` from D.
template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcReadDp(SfcCpuCore& cpu, uint32_t offset) {
  return SfcReadDirect<W>(cpu, offset, static_cast<uint16_t>(cpu.D + offset));
}
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcWriteDp(SfcCpuCore& cpu, uint32_t offset, uint32_t value) {
  SfcWriteDirect<W>(cpu, offset, static_cast<uint16_t>(cpu.D + offset), value);
}
[[gnu::always_inline]] inline uint32_t SfcAddrDpX(SfcCpuCore& cpu) {
  return static_cast<uint16_t>(cpu.D + SfcFetch8(cpu) + cpu.X);
}
[[gnu::always_inline]] inline uint32_t SfcAddrDpY(SfcCpuCore& cpu) {
  return static_cast<uint16_t>(cpu.D + SfcFetch8(cpu) + cpu.Y);
}

// Pointers in the direct page are read at D + n without wrapping: a sum past 0xFFFF reaches bank 1.
[[gnu::always_inline]] inline uint32_t SfcReadDpPointer(SfcCpuCore& cpu, uint32_t offset) {
  return SfcReadDirect<SfcWidth::Word>(cpu, offset, static_cast<uint32_t>(cpu.D) + offset);
}

[[gnu::always_inline]] inline uint32_t SfcAddrDpInd(SfcCpuCore& cpu) {
  return cpu.DBR | SfcReadDpPointer(cpu, SfcFetch8(cpu));
}

[[gnu::always_inline]] inline uint32_t SfcAddrDpIndX(SfcCpuCore& cpu) {
  uint32_t pointer = static_cast<uint32_t>(cpu.D) + SfcFetch8(cpu) + cpu.X;
  return cpu.DBR | SfcCpuRead16(cpu, pointer);
}

[[gnu::always_inline]] inline uint32_t SfcAddrDpIndY(SfcCpuCore& cpu) {
  return ((cpu.DBR | SfcReadDpPointer(cpu, SfcFetch8(cpu))) + cpu.Y) & kSfcAddressMask;
}

// The bank byte of a long pointer wraps within bank 0.
[[gnu::always_inline]] inline uint32_t SfcAddrDpLong(SfcCpuCore& cpu) {
  uint32_t offset = SfcFetch8(cpu);
  uint32_t bank = SfcReadDp<SfcWidth::Byte>(cpu, offset + 2);
  if (cpu.givenUp) return 0;
  return SfcReadDpPointer(cpu, offset) | (bank << 16);
}

[[gnu::always_inline]] inline uint32_t SfcAddrDpLongY(SfcCpuCore& cpu) {
  return (SfcAddrDpLong(cpu) + cpu.Y) & kSfcAddressMask;
}

[[gnu::always_inline]] inline uint32_t SfcAddrAbs(SfcCpuCore& cpu) {
  return cpu.DBR | SfcFetch16(cpu);
}
// Absolute indexing wraps within the data bank.
[[gnu::always_inline]] inline uint32_t SfcAddrAbsX(SfcCpuCore& cpu) {
  return cpu.DBR | static_cast<uint16_t>(SfcFetch16(cpu) + cpu.X);
}
[[gnu::always_inline]] inline uint32_t SfcAddrAbsY(SfcCpuCore& cpu) {
  return cpu.DBR | static_cast<uint16_t>(SfcFetch16(cpu) + cpu.Y);
}

[[gnu::always_inline]] inline uint32_t SfcAddrLong(SfcCpuCore& cpu) { return SfcFetch24(cpu); }
[[gnu::always_inline]] inline uint32_t SfcAddrLongX(SfcCpuCore& cpu) {
  return (SfcFetch24(cpu) + cpu.X) & kSfcAddressMask;
}

[[gnu::always_inline]] inline uint32_t SfcAddrSr(SfcCpuCore& cpu) {
  return static_cast<uint16_t>(cpu.S + SfcFetch8(cpu));
}

[[gnu::always_inline]] inline uint32_t SfcAddrSrIndY(SfcCpuCore& cpu) {
  uint32_t pointer = static_cast<uint32_t>(cpu.S) + SfcFetch8(cpu);
  return cpu.DBR | static_cast<uint16_t>(SfcCpuRead16(cpu, pointer) + cpu.Y);
}

// ---- Operations on a value read from memory --------------------------------------------------

template <SfcWidth W, SfcReg R>
[[gnu::always_inline]] inline void SfcLoadReg(SfcCpuCore& cpu, uint32_t value) {
  SfcRegSet<W, R>(cpu, value);
  SfcSetNZ<W>(cpu, value);
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcOra(SfcCpuCore& cpu, uint32_t value) {
  SfcLoadReg<W, SfcReg::A>(cpu, (cpu.A | value) & kSfcMask<W>);
}
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcAnd(SfcCpuCore& cpu, uint32_t value) {
  SfcLoadReg<W, SfcReg::A>(cpu, cpu.A & value & kSfcMask<W>);
}
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcEor(SfcCpuCore& cpu, uint32_t value) {
  SfcLoadReg<W, SfcReg::A>(cpu, (cpu.A ^ value) & kSfcMask<W>);
}

// Decimal mode works one digit at a time from the lowest; `subtract` means the operand arrives
// complemented and digits that produced no carry are corrected downwards.
template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcAddDecimal(SfcCpuCore& cpu, uint32_t a, uint32_t operand,
                                                     bool subtract) {
  int32_t sum = 0;
  int32_t carry = cpu.c;
  for (int shift = 0; shift < kSfcBits<W>; shift += 4) {
    int32_t digit = 0xF << shift;
    int32_t limit = (0x10 << shift) - 1;
    sum = static_cast<int32_t>(a & digit) + static_cast<int32_t>(operand & digit) +
          (carry << shift) + (sum & ((1 << shift) - 1));
    if (subtract) {
      carry = sum > limit;
      if (!carry) sum -= 6 << shift;
    } else {
      if (sum > (0xA << shift) - 1) sum += 6 << shift;
      carry = sum > limit;
    }
  }
  cpu.c = static_cast<uint8_t>(carry);
  return static_cast<uint32_t>(sum) & kSfcMask<W>;
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcAddWithCarry(SfcCpuCore& cpu, uint32_t operand,
                                                   bool subtract) {
  uint32_t a = cpu.A & kSfcMask<W>;
  uint32_t result;
  if (cpu.d != 0) [[unlikely]] {
    result = SfcAddDecimal<W>(cpu, a, operand, subtract);
  } else {
    uint32_t sum = a + operand + cpu.c;
    cpu.v = static_cast<uint8_t>((~(a ^ operand) & (a ^ sum) & kSfcSign<W>) != 0);
    cpu.c = static_cast<uint8_t>(sum > kSfcMask<W>);
    result = sum & kSfcMask<W>;
  }
  SfcLoadReg<W, SfcReg::A>(cpu, result);
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcAdc(SfcCpuCore& cpu, uint32_t value) {
  SfcAddWithCarry<W>(cpu, value, false);
}
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcSbc(SfcCpuCore& cpu, uint32_t value) {
  SfcAddWithCarry<W>(cpu, ~value & kSfcMask<W>, true);
}

template <SfcWidth W, SfcReg R>
[[gnu::always_inline]] inline void SfcCompare(SfcCpuCore& cpu, uint32_t value) {
  uint32_t reg = SfcRegGet<R>(cpu) & kSfcMask<W>;
  cpu.c = static_cast<uint8_t>(reg >= value);
  SfcSetNZ<W>(cpu, (reg - value) & kSfcMask<W>);
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcBit(SfcCpuCore& cpu, uint32_t value) {
  // N from the operand's sign bit, shifted to bit 31; the bits below it that come along do not
  // reach the low 16.
  cpu.nz = (cpu.A & value & kSfcMask<W>) | (value << (32 - kSfcBits<W>));
  cpu.v = static_cast<uint8_t>((value & (kSfcSign<W> >> 1)) != 0);
}

// BIT immediate changes only Z.
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcBitImm(SfcCpuCore& cpu, uint32_t value) {
  SfcSetZ<W>(cpu, cpu.A & value);
}

// ---- Read-modify-write operations: value in, new value out ---------------------------------

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcAsl(SfcCpuCore& cpu, uint32_t value) {
  cpu.c = static_cast<uint8_t>((value & kSfcSign<W>) != 0);
  uint32_t result = (value << 1) & kSfcMask<W>;
  SfcSetNZ<W>(cpu, result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcLsr(SfcCpuCore& cpu, uint32_t value) {
  cpu.c = static_cast<uint8_t>(value & 1);
  uint32_t result = value >> 1;
  SfcSetNZ<W>(cpu, result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcRol(SfcCpuCore& cpu, uint32_t value) {
  uint32_t result = ((value << 1) | cpu.c) & kSfcMask<W>;
  cpu.c = static_cast<uint8_t>((value & kSfcSign<W>) != 0);
  SfcSetNZ<W>(cpu, result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcRor(SfcCpuCore& cpu, uint32_t value) {
  uint32_t result = (value >> 1) | (cpu.c != 0 ? kSfcSign<W> : 0);
  cpu.c = static_cast<uint8_t>(value & 1);
  SfcSetNZ<W>(cpu, result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcInc(SfcCpuCore& cpu, uint32_t value) {
  uint32_t result = (value + 1) & kSfcMask<W>;
  SfcSetNZ<W>(cpu, result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcDec(SfcCpuCore& cpu, uint32_t value) {
  uint32_t result = (value - 1) & kSfcMask<W>;
  SfcSetNZ<W>(cpu, result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcTsb(SfcCpuCore& cpu, uint32_t value) {
  SfcSetZ<W>(cpu, cpu.A & value);
  return (value | cpu.A) & kSfcMask<W>;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcTrb(SfcCpuCore& cpu, uint32_t value) {
  SfcSetZ<W>(cpu, cpu.A & value);
  return value & ~static_cast<uint32_t>(cpu.A) & kSfcMask<W>;
}

// ---- Access patterns: one handler = pattern x mode x operation ------------------------------

// Modes that read a pointer may give up (see SfcCpuGiveUp), so each pattern checks after the mode
// as well as after each access.
template <SfcWidth W, SfcMode Mode, SfcOperand Op>
[[gnu::always_inline]] inline void SfcOpRead(SfcCpuCore& cpu) {
  uint32_t value;
  if constexpr (kSfcDirectMode<Mode>) {
    value = SfcReadDp<W>(cpu, SfcFetch8(cpu));
  } else {
    uint32_t address = Mode(cpu);
    if (cpu.givenUp) return;
    value = SfcReadSized<W>(cpu, address);
  }
  if (cpu.givenUp) return;
  Op(cpu, value);
}

template <SfcWidth W, SfcOperand Op>
[[gnu::always_inline]] inline void SfcOpImmediate(SfcCpuCore& cpu) {
  Op(cpu, SfcFetchImmediate<W>(cpu));
}

template <SfcWidth W, SfcMode Mode, SfcReg R>
[[gnu::always_inline]] inline void SfcOpStore(SfcCpuCore& cpu) {
  if constexpr (kSfcDirectMode<Mode>) {
    SfcWriteDp<W>(cpu, SfcFetch8(cpu), SfcRegGet<R>(cpu));
  } else {
    uint32_t address = Mode(cpu);
    if (cpu.givenUp) return;
    SfcWriteSized<W>(cpu, address, SfcRegGet<R>(cpu));
  }
}

template <SfcWidth W, SfcMode Mode, SfcModify Op>
[[gnu::always_inline]] inline void SfcOpModify(SfcCpuCore& cpu) {
  if constexpr (kSfcDirectMode<Mode>) {
    uint32_t offset = SfcFetch8(cpu);
    uint32_t value = SfcReadDp<W>(cpu, offset);
    if (cpu.givenUp) return;
    SfcWriteDp<W>(cpu, offset, Op(cpu, value));
  } else {
    uint32_t address = Mode(cpu);
    if (cpu.givenUp) return;
    uint32_t value = SfcReadSized<W>(cpu, address);
    if (cpu.givenUp) return;
    SfcWriteSized<W>(cpu, address, Op(cpu, value));
  }
}

template <SfcWidth W, SfcReg R, SfcModify Op>
[[gnu::always_inline]] inline void SfcOpModifyReg(SfcCpuCore& cpu) {
  SfcRegSet<W, R>(cpu, Op(cpu, SfcRegGet<R>(cpu) & kSfcMask<W>));
}

// Transfers take the destination's width. TCS and TXS set no flags.
template <SfcWidth W, SfcReg From, SfcReg To, bool SetsFlags = true>
[[gnu::always_inline]] inline void SfcOpTransfer(SfcCpuCore& cpu) {
  uint32_t value = SfcRegGet<From>(cpu) & kSfcMask<W>;
  SfcRegSet<W, To>(cpu, value);
  if constexpr (SetsFlags) SfcSetNZ<W>(cpu, value);
}

template <SfcWidth W, SfcReg R>
[[gnu::always_inline]] inline void SfcOpPush(SfcCpuCore& cpu) {
  SfcPushSized<W>(cpu, SfcRegGet<R>(cpu));
}

template <SfcWidth W, SfcReg R>
[[gnu::always_inline]] inline void SfcOpPull(SfcCpuCore& cpu) {
  uint32_t value = SfcPullSized<W>(cpu);
  if (cpu.givenUp) return;
  SfcLoadReg<W, R>(cpu, value);
}

// ---- Branches --------------------------------------------------------------------------------

[[gnu::always_inline]] inline bool SfcIsNegative(const SfcCpuCore& cpu) {
  return (cpu.nz & kSfcNzSign) != 0;
}
[[gnu::always_inline]] inline bool SfcIsOverflow(const SfcCpuCore& cpu) { return cpu.v != 0; }
[[gnu::always_inline]] inline bool SfcIsCarry(const SfcCpuCore& cpu) { return cpu.c != 0; }
[[gnu::always_inline]] inline bool SfcIsZero(const SfcCpuCore& cpu) {
  return (cpu.nz & kSfcNzZero) == 0;
}
[[gnu::always_inline]] inline bool SfcAlways(const SfcCpuCore&) { return true; }

// A taken branch costs one cycle more; BRA is a branch that is always taken.
template <SfcCondition Condition, bool Wanted>
[[gnu::always_inline]] inline void SfcOpBranch(SfcCpuCore& cpu) {
  auto offset = static_cast<int8_t>(SfcFetch8(cpu));
  if (Condition(cpu) == Wanted) {
    SfcJumpRelative(cpu, offset);
    cpu.cyclesLeft -= 1;
  }
}

template <uint8_t SfcCpuRegisters::*Flag, uint8_t Value>
[[gnu::always_inline]] inline void SfcOpSetFlag(SfcCpuCore& cpu) {
  cpu.*Flag = Value;
}

// ---- Block moves: one byte per execution; the opcode repeats until A runs out -----------------

template <SfcWidth X, int Step>
[[gnu::always_inline]] inline void SfcOpBlockMove(SfcCpuCore& cpu) {
  uint32_t destination = static_cast<uint32_t>(SfcFetch8(cpu)) << 16;
  uint32_t source = static_cast<uint32_t>(SfcFetch8(cpu)) << 16;
  uint8_t value = SfcCpuRead8(cpu, source | cpu.X);
  if (cpu.givenUp) return;
  SfcCpuWrite8(cpu, destination | cpu.Y, value);
  if (cpu.givenUp) return;
  cpu.DBR = destination;
  cpu.X = static_cast<uint16_t>((cpu.X + Step) & kSfcMask<X>);
  cpu.Y = static_cast<uint16_t>((cpu.Y + Step) & kSfcMask<X>);
  cpu.A = static_cast<uint16_t>(cpu.A - 1);
  if (cpu.A != 0xFFFF) SfcJumpRelative(cpu, -3);
}
