// The pieces the 65816 handlers are composed of: operand fetches, addressing modes, operations
// on values, and access patterns that join a mode to an operation. Each is written once and
// instantiated per operand width by cpu_table.cpp; nothing here tests a width at run time.
//
// Flags summary: loads, logic, INC/DEC, transfers and pulls set N Z; ADC SBC set N V Z C
// (V kept in decimal mode); CMP CPX CPY set N Z C; shifts set N Z C; BIT sets Z (and N V from
// memory unless immediate); TSB TRB set Z only.
#pragma once

#include <bit>
#include <cstdint>

#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus.h"

enum class SfcWidth { Byte, Word };
enum class SfcReg { A, X, Y, S, D, Zero };

using SfcMode = uint32_t (*)();
using SfcOperand = void (*)(uint32_t value);
using SfcModify = uint32_t (*)(uint32_t value);
using SfcCondition = bool (*)();

template <SfcWidth W>
constexpr uint32_t kSfcMask = W == SfcWidth::Byte ? 0xFFu : 0xFFFFu;
template <SfcWidth W>
constexpr uint32_t kSfcSign = W == SfcWidth::Byte ? 0x80u : 0x8000u;
template <SfcWidth W>
constexpr int kSfcBits = W == SfcWidth::Byte ? 8 : 16;

// ---- Operand fetches and sized accesses --------------------------------------------------

[[gnu::always_inline]] inline uint8_t SfcFetch8() {
  uint8_t value = SfcRead8(SfcCpu.PBR | SfcCpu.PC);
  SfcCpu.PC = static_cast<uint16_t>(SfcCpu.PC + 1);
  return value;
}

// Address operands are fetched byte by byte, low byte first, wrapping within the program bank.
[[gnu::cold]] uint16_t SfcFetch16Slow();

// Both bytes in one RAM or ROM page (the common case) make one word read: no wrap can occur
// and no I/O read order is at stake.
[[gnu::always_inline]] inline uint16_t SfcFetch16() {
  uint32_t address = SfcCpu.PBR | SfcCpu.PC;
  const uint8_t* storage = SfcPageData[address >> kSfcPageShift];
  uint32_t offset = address & kSfcPageMask;
  if (storage == nullptr || offset == kSfcPageMask) [[unlikely]] return SfcFetch16Slow();
  const uint8_t* at = storage + offset;
  SfcCpu.PC = static_cast<uint16_t>(SfcCpu.PC + 2);
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

[[gnu::always_inline]] inline uint32_t SfcFetch24() {
  uint32_t low = SfcFetch16();
  return low | (static_cast<uint32_t>(SfcFetch8()) << 16);
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcReadSized(uint32_t address) {
  if constexpr (W == SfcWidth::Byte) {
    return SfcRead8(address);
  } else {
    return SfcRead16(address);
  }
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcWriteSized(uint32_t address, uint32_t value) {
  if constexpr (W == SfcWidth::Byte) {
    SfcWrite8(address, static_cast<uint8_t>(value));
  } else {
    SfcWrite16(address, static_cast<uint16_t>(value));
  }
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcSetNZ(uint32_t result) {
  SfcCpu.z = static_cast<uint16_t>(result);
  SfcCpu.n = static_cast<uint8_t>(W == SfcWidth::Byte ? result : result >> 8);
}

// ---- Stack: always bank 0, never confined to page 1 -------------------------------------

[[gnu::always_inline]] inline void SfcPush8(uint8_t value) {
  SfcWrite8(SfcCpu.S, value);
  SfcCpu.S = static_cast<uint16_t>(SfcCpu.S - 1);
}

[[gnu::always_inline]] inline void SfcPush16(uint16_t value) {
  SfcWrite16(static_cast<uint16_t>(SfcCpu.S - 1), value);
  SfcCpu.S = static_cast<uint16_t>(SfcCpu.S - 2);
}

[[gnu::always_inline]] inline uint8_t SfcPull8() {
  SfcCpu.S = static_cast<uint16_t>(SfcCpu.S + 1);
  return SfcRead8(SfcCpu.S);
}

// Pulls read the low byte first, also from an I/O page.
[[gnu::always_inline]] inline uint16_t SfcPull16() {
  SfcCpu.S = static_cast<uint16_t>(SfcCpu.S + 2);
  uint32_t address = static_cast<uint16_t>(SfcCpu.S - 1);
  uint8_t low = SfcRead8(address);
  return static_cast<uint16_t>(low | (SfcRead8(address + 1) << 8));
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcPushSized(uint32_t value) {
  if constexpr (W == SfcWidth::Byte) {
    SfcPush8(static_cast<uint8_t>(value));
  } else {
    SfcPush16(static_cast<uint16_t>(value));
  }
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcPullSized() {
  if constexpr (W == SfcWidth::Byte) {
    return SfcPull8();
  } else {
    return SfcPull16();
  }
}

// ---- Registers -----------------------------------------------------------------------------

template <SfcReg R>
[[gnu::always_inline]] inline uint16_t& SfcRegRef() {
  static_assert(R != SfcReg::Zero);
  if constexpr (R == SfcReg::A) return SfcCpu.A;
  if constexpr (R == SfcReg::X) return SfcCpu.X;
  if constexpr (R == SfcReg::Y) return SfcCpu.Y;
  if constexpr (R == SfcReg::S) return SfcCpu.S;
  if constexpr (R == SfcReg::D) return SfcCpu.D;
}

template <SfcReg R>
[[gnu::always_inline]] inline uint32_t SfcRegGet() {
  if constexpr (R == SfcReg::Zero) {
    return 0;
  } else {
    return SfcRegRef<R>();
  }
}

// An 8-bit write keeps the high byte: B for the accumulator, 0 for an 8-bit index register.
template <SfcWidth W, SfcReg R>
[[gnu::always_inline]] inline void SfcRegSet(uint32_t value) {
  uint16_t& reg = SfcRegRef<R>();
  if constexpr (W == SfcWidth::Byte && std::endian::native == std::endian::little) {
    // One byte store instead of reading back the register to keep its high byte.
    reinterpret_cast<uint8_t*>(&reg)[0] = static_cast<uint8_t>(value);
  } else if constexpr (W == SfcWidth::Byte) {
    reg = static_cast<uint16_t>((reg & 0xFF00) | (value & 0xFF));
  } else {
    reg = static_cast<uint16_t>(value);
  }
}

[[gnu::always_inline]] inline void SfcClearIndexHighIfNarrow() {
  if (SfcCpu.x != 0) {
    SfcCpu.X &= 0xFF;
    SfcCpu.Y &= 0xFF;
  }
}

// ---- Addressing modes: each fetches its operand and returns the 24-bit data address ----------

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcAddrImm() {
  uint32_t address = SfcCpu.PBR | SfcCpu.PC;
  SfcCpu.PC = static_cast<uint16_t>(SfcCpu.PC + (W == SfcWidth::Byte ? 1 : 2));
  return address;
}

[[gnu::always_inline]] inline uint32_t SfcAddrDp() {
  return static_cast<uint16_t>(SfcCpu.D + SfcFetch8());
}
[[gnu::always_inline]] inline uint32_t SfcAddrDpX() {
  return static_cast<uint16_t>(SfcCpu.D + SfcFetch8() + SfcCpu.X);
}
[[gnu::always_inline]] inline uint32_t SfcAddrDpY() {
  return static_cast<uint16_t>(SfcCpu.D + SfcFetch8() + SfcCpu.Y);
}

// Pointers in the direct page are read at D + n without wrapping: a sum past 0xFFFF reaches bank 1.
[[gnu::always_inline]] inline uint32_t SfcAddrDpInd() {
  uint32_t pointer = static_cast<uint32_t>(SfcCpu.D) + SfcFetch8();
  return SfcCpu.DBR | SfcRead16(pointer);
}

[[gnu::always_inline]] inline uint32_t SfcAddrDpIndX() {
  uint32_t pointer = static_cast<uint32_t>(SfcCpu.D) + SfcFetch8() + SfcCpu.X;
  return SfcCpu.DBR | SfcRead16(pointer);
}

[[gnu::always_inline]] inline uint32_t SfcAddrDpIndY() {
  uint32_t pointer = static_cast<uint32_t>(SfcCpu.D) + SfcFetch8();
  return ((SfcCpu.DBR | SfcRead16(pointer)) + SfcCpu.Y) & kSfcAddressMask;
}

[[gnu::always_inline]] inline uint32_t SfcAddrDpLong() {
  uint32_t pointer = static_cast<uint32_t>(SfcCpu.D) + SfcFetch8();
  uint32_t bank = SfcRead8(static_cast<uint16_t>(pointer + 2));
  return SfcRead16(pointer) | (bank << 16);
}

[[gnu::always_inline]] inline uint32_t SfcAddrDpLongY() {
  return (SfcAddrDpLong() + SfcCpu.Y) & kSfcAddressMask;
}

[[gnu::always_inline]] inline uint32_t SfcAddrAbs() { return SfcCpu.DBR | SfcFetch16(); }
// Absolute indexing wraps within the data bank.
[[gnu::always_inline]] inline uint32_t SfcAddrAbsX() {
  return SfcCpu.DBR | static_cast<uint16_t>(SfcFetch16() + SfcCpu.X);
}
[[gnu::always_inline]] inline uint32_t SfcAddrAbsY() {
  return SfcCpu.DBR | static_cast<uint16_t>(SfcFetch16() + SfcCpu.Y);
}

[[gnu::always_inline]] inline uint32_t SfcAddrLong() { return SfcFetch24(); }
[[gnu::always_inline]] inline uint32_t SfcAddrLongX() {
  return (SfcFetch24() + SfcCpu.X) & kSfcAddressMask;
}

[[gnu::always_inline]] inline uint32_t SfcAddrSr() {
  return static_cast<uint16_t>(SfcCpu.S + SfcFetch8());
}

[[gnu::always_inline]] inline uint32_t SfcAddrSrIndY() {
  uint32_t pointer = static_cast<uint32_t>(SfcCpu.S) + SfcFetch8();
  return SfcCpu.DBR | static_cast<uint16_t>(SfcRead16(pointer) + SfcCpu.Y);
}

// ---- Operations on a value read from memory --------------------------------------------------

template <SfcWidth W, SfcReg R>
[[gnu::always_inline]] inline void SfcLoadReg(uint32_t value) {
  SfcRegSet<W, R>(value);
  SfcSetNZ<W>(value);
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcOra(uint32_t value) {
  SfcLoadReg<W, SfcReg::A>((SfcCpu.A | value) & kSfcMask<W>);
}
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcAnd(uint32_t value) {
  SfcLoadReg<W, SfcReg::A>(SfcCpu.A & value & kSfcMask<W>);
}
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcEor(uint32_t value) {
  SfcLoadReg<W, SfcReg::A>((SfcCpu.A ^ value) & kSfcMask<W>);
}

// Decimal mode works one digit at a time from the lowest; `subtract` means the operand arrives
// complemented and digits that produced no carry are corrected downwards.
template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcAddDecimal(uint32_t a, uint32_t operand, bool subtract) {
  int32_t sum = 0;
  int32_t carry = SfcCpu.c;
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
  SfcCpu.c = static_cast<uint8_t>(carry);
  return static_cast<uint32_t>(sum) & kSfcMask<W>;
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcAddWithCarry(uint32_t operand, bool subtract) {
  uint32_t a = SfcCpu.A & kSfcMask<W>;
  uint32_t result;
  if (SfcCpu.d != 0) {
    result = SfcAddDecimal<W>(a, operand, subtract);
  } else {
    uint32_t sum = a + operand + SfcCpu.c;
    SfcCpu.v = static_cast<uint8_t>((~(a ^ operand) & (a ^ sum) & kSfcSign<W>) != 0);
    SfcCpu.c = static_cast<uint8_t>(sum > kSfcMask<W>);
    result = sum & kSfcMask<W>;
  }
  SfcLoadReg<W, SfcReg::A>(result);
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcAdc(uint32_t value) {
  SfcAddWithCarry<W>(value, false);
}
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcSbc(uint32_t value) {
  SfcAddWithCarry<W>(~value & kSfcMask<W>, true);
}

template <SfcWidth W, SfcReg R>
[[gnu::always_inline]] inline void SfcCompare(uint32_t value) {
  uint32_t reg = SfcRegGet<R>() & kSfcMask<W>;
  SfcCpu.c = static_cast<uint8_t>(reg >= value);
  SfcSetNZ<W>((reg - value) & kSfcMask<W>);
}

template <SfcWidth W>
[[gnu::always_inline]] inline void SfcBit(uint32_t value) {
  SfcCpu.z = static_cast<uint16_t>(SfcCpu.A & value & kSfcMask<W>);
  SfcCpu.n = static_cast<uint8_t>(W == SfcWidth::Byte ? value : value >> 8);
  SfcCpu.v = static_cast<uint8_t>((value & (kSfcSign<W> >> 1)) != 0);
}

// BIT immediate changes only Z.
template <SfcWidth W>
[[gnu::always_inline]] inline void SfcBitImm(uint32_t value) {
  SfcCpu.z = static_cast<uint16_t>(SfcCpu.A & value & kSfcMask<W>);
}

// ---- Read-modify-write operations: value in, new value out ---------------------------------

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcAsl(uint32_t value) {
  SfcCpu.c = static_cast<uint8_t>((value & kSfcSign<W>) != 0);
  uint32_t result = (value << 1) & kSfcMask<W>;
  SfcSetNZ<W>(result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcLsr(uint32_t value) {
  SfcCpu.c = static_cast<uint8_t>(value & 1);
  uint32_t result = value >> 1;
  SfcSetNZ<W>(result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcRol(uint32_t value) {
  uint32_t result = ((value << 1) | SfcCpu.c) & kSfcMask<W>;
  SfcCpu.c = static_cast<uint8_t>((value & kSfcSign<W>) != 0);
  SfcSetNZ<W>(result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcRor(uint32_t value) {
  uint32_t result = (value >> 1) | (SfcCpu.c != 0 ? kSfcSign<W> : 0);
  SfcCpu.c = static_cast<uint8_t>(value & 1);
  SfcSetNZ<W>(result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcInc(uint32_t value) {
  uint32_t result = (value + 1) & kSfcMask<W>;
  SfcSetNZ<W>(result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcDec(uint32_t value) {
  uint32_t result = (value - 1) & kSfcMask<W>;
  SfcSetNZ<W>(result);
  return result;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcTsb(uint32_t value) {
  SfcCpu.z = static_cast<uint16_t>(SfcCpu.A & value & kSfcMask<W>);
  return (value | SfcCpu.A) & kSfcMask<W>;
}

template <SfcWidth W>
[[gnu::always_inline]] inline uint32_t SfcTrb(uint32_t value) {
  SfcCpu.z = static_cast<uint16_t>(SfcCpu.A & value & kSfcMask<W>);
  return value & ~static_cast<uint32_t>(SfcCpu.A) & kSfcMask<W>;
}

// ---- Access patterns: one handler = pattern x mode x operation ------------------------------

template <SfcWidth W, SfcMode Mode, SfcOperand Op>
void SfcOpRead() {
  Op(SfcReadSized<W>(Mode()));
}

template <SfcWidth W, SfcMode Mode, SfcReg R>
void SfcOpStore() {
  uint32_t address = Mode();
  SfcWriteSized<W>(address, SfcRegGet<R>());
}

template <SfcWidth W, SfcMode Mode, SfcModify Op>
void SfcOpModify() {
  uint32_t address = Mode();
  SfcWriteSized<W>(address, Op(SfcReadSized<W>(address)));
}

template <SfcWidth W, SfcReg R, SfcModify Op>
void SfcOpModifyReg() {
  SfcRegSet<W, R>(Op(SfcRegGet<R>() & kSfcMask<W>));
}

// Transfers take the destination's width. TCS and TXS set no flags.
template <SfcWidth W, SfcReg From, SfcReg To, bool SetsFlags = true>
void SfcOpTransfer() {
  uint32_t value = SfcRegGet<From>() & kSfcMask<W>;
  SfcRegSet<W, To>(value);
  if constexpr (SetsFlags) SfcSetNZ<W>(value);
}

template <SfcWidth W, SfcReg R>
void SfcOpPush() {
  SfcPushSized<W>(SfcRegGet<R>());
}

template <SfcWidth W, SfcReg R>
void SfcOpPull() {
  SfcLoadReg<W, R>(SfcPullSized<W>());
}

// ---- Branches --------------------------------------------------------------------------------

[[gnu::always_inline]] inline bool SfcIsNegative() { return (SfcCpu.n & 0x80) != 0; }
[[gnu::always_inline]] inline bool SfcIsOverflow() { return SfcCpu.v != 0; }
[[gnu::always_inline]] inline bool SfcIsCarry() { return SfcCpu.c != 0; }
[[gnu::always_inline]] inline bool SfcIsZero() { return SfcCpu.z == 0; }
[[gnu::always_inline]] inline bool SfcAlways() { return true; }

// A taken branch costs one cycle more; BRA is a branch that is always taken.
template <SfcCondition Condition, bool Wanted>
void SfcOpBranch() {
  auto offset = static_cast<int8_t>(SfcFetch8());
  if (Condition() == Wanted) {
    SfcCpu.PC = static_cast<uint16_t>(SfcCpu.PC + offset);
    SfcCyclesLeft -= 1;
  }
}

template <uint8_t SfcCpuState::*Flag, uint8_t Value>
void SfcOpSetFlag() {
  SfcCpu.*Flag = Value;
}

// ---- Block moves: one byte per execution; the opcode repeats until A runs out -----------------

template <SfcWidth X, int Step>
void SfcOpBlockMove() {
  uint32_t destination = static_cast<uint32_t>(SfcFetch8()) << 16;
  uint32_t source = static_cast<uint32_t>(SfcFetch8()) << 16;
  SfcCpu.DBR = destination;
  SfcWrite8(destination | SfcCpu.Y, SfcRead8(source | SfcCpu.X));
  SfcCpu.X = static_cast<uint16_t>((SfcCpu.X + Step) & kSfcMask<X>);
  SfcCpu.Y = static_cast<uint16_t>((SfcCpu.Y + Step) & kSfcMask<X>);
  SfcCpu.A = static_cast<uint16_t>(SfcCpu.A - 1);
  if (SfcCpu.A != 0xFFFF) SfcCpu.PC = static_cast<uint16_t>(SfcCpu.PC - 3);
}

// ---- Width-free handlers (cpu_control.cpp) ----------------------------------------------------

void SfcOpNop();
void SfcOpBrk();
void SfcOpCop();
void SfcOpRti();
void SfcOpRts();
void SfcOpRtl();
void SfcOpJmpAbs();
void SfcOpJmpLong();
void SfcOpJmpInd();
void SfcOpJmpIndX();
void SfcOpJmpIndLong();
void SfcOpJsrAbs();
void SfcOpJsrIndX();
void SfcOpJsl();
void SfcOpBrl();
void SfcOpPea();
void SfcOpPei();
void SfcOpPer();
void SfcOpPhk();
void SfcOpPhb();
void SfcOpPlb();
void SfcOpPhp();
void SfcOpPlp();
void SfcOpRep();
void SfcOpSep();
void SfcOpXce();
void SfcOpXba();
void SfcOpWai();
