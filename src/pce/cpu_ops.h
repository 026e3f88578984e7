// HuC6280 instruction pieces, each written once: addressing modes (fetch the operand bytes and
// give an address), operations on values, and access patterns (read, store, read-modify-write)
// that combine the two. cpu_table.cpp composes every opcode from them.
//
// Memory by access: zero page and stack are always the first RAM bank, whatever MPR1 holds;
// other data goes through the page of its mapping register: reads of the I/O page call out
// (PceIoRead), writes store only into battery RAM and work RAM and call out for the I/O page
// and card banks (a card bank takes them as bank-switch requests). Instruction bytes are read
// straight from the code window, never through the I/O page.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "driver/log.h"
#include "pce/bus.h"
#include "pce/cpu.h"
#include "pce/cpu_table.h"
#include "pce/video.h"
#include "pce/wait_loop.h"

namespace pce_cpu {

// Every piece gets `at`, the position of its opcode byte in the code window; operands follow
// it. It returns the position of the next opcode; a piece whose cost varies (branches, jumps,
// block moves, speed switches) returns it with the cycles beyond those of its row.
using Handler = PceCpuHandler;
using Reg = uint8_t PceCpuState::*;

inline uint8_t* ZeroPage(PceMachine& m) { return m.memory.WorkRam; }

inline uint16_t OperandWord(const uint8_t* operand) {
  return static_cast<uint16_t>(operand[0] | operand[1] << 8);
}

// A pointer in zero page takes its bytes from p and p + 1 without wrapping: a pointer at 0xFF
// takes its high byte from the first stack byte.
inline uint16_t ZeroPagePointer(PceMachine& m, uint32_t p) {
  return OperandWord(ZeroPage(m) + p);
}

inline void SetNZ(PceMachine& m, uint8_t value) { m.cpu.signByte = m.cpu.zeroByte = value; }

// ---- Addressing modes ----
// Each reads its operand bytes (kBytes of them, from `operand`) and gives an address: an
// offset into the first RAM bank for the zero-page modes, a logical address for the others.
// Immediate reads its operand straight from the instruction.

enum class Space { kImmediate, kZeroPage, kData };

struct Imm {
  static constexpr Space kSpace = Space::kImmediate;
  static constexpr int kBytes = 1;
};
struct Zp {
  static constexpr Space kSpace = Space::kZeroPage;
  static constexpr int kBytes = 1;
  static uint16_t Address(PceMachine&, const uint8_t* operand) { return operand[0]; }
};
struct Abs {
  static constexpr Space kSpace = Space::kData;
  static constexpr int kBytes = 2;
  static uint16_t Address(PceMachine&, const uint8_t* operand) { return OperandWord(operand); }
};
// zp,X and zp,Y wrap within the zero page; abs,X and abs,Y at 0xFFFF.
template <Space kIn, Reg Index>
struct Indexed {
  static constexpr Space kSpace = kIn;
  static constexpr int kBytes = kIn == Space::kZeroPage ? 1 : 2;
  static uint16_t Address(PceMachine& m, const uint8_t* operand) {
    if constexpr (kIn == Space::kZeroPage) {
      return static_cast<uint8_t>(operand[0] + m.cpu.*Index);
    } else {
      return static_cast<uint16_t>(OperandWord(operand) + m.cpu.*Index);
    }
  }
};
using ZpX = Indexed<Space::kZeroPage, &PceCpuState::X>;
using ZpY = Indexed<Space::kZeroPage, &PceCpuState::Y>;
using AbsX = Indexed<Space::kData, &PceCpuState::X>;
using AbsY = Indexed<Space::kData, &PceCpuState::Y>;
struct IndX {  // (zp,X)
  static constexpr Space kSpace = Space::kData;
  static constexpr int kBytes = 1;
  static uint16_t Address(PceMachine& m, const uint8_t* operand) {
    return ZeroPagePointer(m, static_cast<uint8_t>(operand[0] + m.cpu.X));
  }
};
struct IndY {  // (zp),Y
  static constexpr Space kSpace = Space::kData;
  static constexpr int kBytes = 1;
  static uint16_t Address(PceMachine& m, const uint8_t* operand) {
    return static_cast<uint16_t>(ZeroPagePointer(m, operand[0]) + m.cpu.Y);
  }
};
struct Ind {  // (zp)
  static constexpr Space kSpace = Space::kData;
  static constexpr int kBytes = 1;
  static uint16_t Address(PceMachine& m, const uint8_t* operand) {
    return ZeroPagePointer(m, operand[0]);
  }
};

template <class Mode>
uint8_t Load(PceMachine& m, const uint8_t* operand) {
  if constexpr (Mode::kSpace == Space::kImmediate)
    return operand[0];
  else if constexpr (Mode::kSpace == Space::kZeroPage)
    return ZeroPage(m)[Mode::Address(m, operand)];
  else
    return PceReadData(m, Mode::Address(m, operand));
}

// ---- Operations on values (flags changed in the comment) ----
// ORA, AND, EOR, ADC and SBC take the accumulator and give the result, so that T mode can hand
// them the zero-page byte at X instead.

inline uint8_t Ora(PceMachine& m, uint8_t a, uint8_t v) {  // N Z
  uint8_t result = static_cast<uint8_t>(a | v);
  SetNZ(m, result);
  return result;
}
inline uint8_t And(PceMachine& m, uint8_t a, uint8_t v) {  // N Z
  uint8_t result = static_cast<uint8_t>(a & v);
  SetNZ(m, result);
  return result;
}
inline uint8_t Eor(PceMachine& m, uint8_t a, uint8_t v) {  // N Z
  uint8_t result = static_cast<uint8_t>(a ^ v);
  SetNZ(m, result);
  return result;
}

// Decimal mode adjusts nibble by nibble and leaves V alone. Rare, so kept out of line.
uint8_t AdcDecimal(PceMachine& m, uint8_t a, uint8_t v);  // N Z C
uint8_t SbcDecimal(PceMachine& m, uint8_t a, uint8_t v);  // N Z C

inline uint8_t Adc(PceMachine& m, uint8_t a, uint8_t v) {  // N Z C V
  if (m.cpu.flagD) [[unlikely]]
    return AdcDecimal(m, a, v);
  unsigned sum = a + v + m.cpu.flagC;
  uint8_t result = static_cast<uint8_t>(sum);
  m.cpu.flagC = static_cast<uint8_t>(sum >> 8);
  m.cpu.flagV = (a ^ result) & (v ^ result) & 0x80;
  SetNZ(m, result);
  return result;
}

// Binary SBC adds the inverted operand and the carry.
inline uint8_t Sbc(PceMachine& m, uint8_t a, uint8_t v) {  // N Z C V
  if (m.cpu.flagD) [[unlikely]]
    return SbcDecimal(m, a, v);
  unsigned sum = a + (v ^ 0xFFu) + m.cpu.flagC;
  uint8_t result = static_cast<uint8_t>(sum);
  m.cpu.flagC = static_cast<uint8_t>(sum >> 8);
  m.cpu.flagV = (a ^ v) & (a ^ result) & 0x80;
  SetNZ(m, result);
  return result;
}

template <Reg Target>
void LoadReg(PceMachine& m, uint8_t v) {  // N Z
  m.cpu.*Target = v;
  SetNZ(m, v);
}

template <Reg Target>
void Compare(PceMachine& m, uint8_t v) {  // N Z C
  m.cpu.flagC = m.cpu.*Target >= v;
  SetNZ(m, static_cast<uint8_t>(m.cpu.*Target - v));
}

// Every form of BIT, the immediate one included.
inline void Bit(PceMachine& m, uint8_t v) {  // N V from the operand, Z from A AND operand
  m.cpu.signByte = v;
  m.cpu.flagV = v & 0x40;
  m.cpu.zeroByte = m.cpu.A & v;
}

// ---- Read-modify-write operations ----

inline uint8_t Asl(PceMachine& m, uint8_t v) {  // N Z C
  m.cpu.flagC = v >> 7;
  uint8_t result = static_cast<uint8_t>(v << 1);
  SetNZ(m, result);
  return result;
}
inline uint8_t Lsr(PceMachine& m, uint8_t v) {  // N Z C
  m.cpu.flagC = v & 1;
  uint8_t result = static_cast<uint8_t>(v >> 1);
  SetNZ(m, result);
  return result;
}
inline uint8_t Rol(PceMachine& m, uint8_t v) {  // N Z C
  uint8_t result = static_cast<uint8_t>(v << 1 | m.cpu.flagC);
  m.cpu.flagC = v >> 7;
  SetNZ(m, result);
  return result;
}
inline uint8_t Ror(PceMachine& m, uint8_t v) {  // N Z C
  uint8_t result = static_cast<uint8_t>(v >> 1 | m.cpu.flagC << 7);
  m.cpu.flagC = v & 1;
  SetNZ(m, result);
  return result;
}
inline uint8_t Inc(PceMachine& m, uint8_t v) {  // N Z
  uint8_t result = static_cast<uint8_t>(v + 1);
  SetNZ(m, result);
  return result;
}
inline uint8_t Dec(PceMachine& m, uint8_t v) {  // N Z
  uint8_t result = static_cast<uint8_t>(v - 1);
  SetNZ(m, result);
  return result;
}

// TSB and TRB: N V from the byte before the change, Z from the byte after it.
inline uint8_t Tsb(PceMachine& m, uint8_t v) {
  m.cpu.signByte = v;
  m.cpu.flagV = v & 0x40;
  m.cpu.zeroByte = v | m.cpu.A;
  return m.cpu.zeroByte;
}
inline uint8_t Trb(PceMachine& m, uint8_t v) {
  m.cpu.signByte = v;
  m.cpu.flagV = v & 0x40;
  m.cpu.zeroByte = v & static_cast<uint8_t>(~m.cpu.A);
  return m.cpu.zeroByte;
}

// ---- Access patterns ----
// Each pattern works out the next opcode's position before it touches data, and an access that
// leaves memory (the I/O page, a write to a card bank) is a call of its own that ends the
// handler: the common path then keeps nothing across a call.

// Op is an operation on the accumulator (ORA, AND, EOR, ADC, SBC) or one that takes the value
// alone (loads, compares, BIT).
template <auto Op>
void Apply(PceMachine& m, uint8_t value) {
  if constexpr (std::is_invocable_v<decltype(Op), PceMachine&, uint8_t, uint8_t>) {
    m.cpu.A = Op(m, m.cpu.A, value);
  } else {
    Op(m, value);
  }
}

// The call-outs, out of line in cpu.cpp: each finishes its instruction and gives the next
// opcode's position back.
const uint8_t* ReadOutside(PceMachine& m, uint16_t address, void (*apply)(PceMachine&, uint8_t),
                           const uint8_t* next);
const uint8_t* ApplyOutside(PceMachine& m, uint8_t value, void (*apply)(PceMachine&, uint8_t),
                            const uint8_t* next);
const uint8_t* WriteOutside(PceMachine& m, uint16_t address, uint8_t value, const uint8_t* next);
const uint8_t* ModifyOutside(PceMachine& m, uint16_t address, uint8_t (*op)(PceMachine&, uint8_t),
                             const uint8_t* next);

// ADC and SBC in decimal mode call out of line, so the pattern makes that call its last step.
template <auto Op>
constexpr bool kHasDecimalMode = false;
template <>
inline constexpr bool kHasDecimalMode<Adc> = true;
template <>
inline constexpr bool kHasDecimalMode<Sbc> = true;

// The address is widened to the host's word before it selects a page, so that the page index
// needs no mask of its own.
template <class Mode, auto Op>
const uint8_t* Read(PceMachine& m, const uint8_t* at) {
  const uint8_t* operand = at + 1;
  const uint8_t* next = operand + Mode::kBytes;
  uint8_t value;
  if constexpr (Mode::kSpace == Space::kData) {
    std::size_t address = Mode::Address(m, operand);
    uintptr_t origin = m.cpu.readOrigin[address >> 13];
    if (origin == 0) [[unlikely]] {
      return ReadOutside(m, static_cast<uint16_t>(address), Apply<Op>, next);
    }
    value = *reinterpret_cast<const uint8_t*>(origin + address);
  } else {
    value = Load<Mode>(m, operand);
  }
  if constexpr (kHasDecimalMode<Op>) {
    if (m.cpu.flagD) [[unlikely]]
      return ApplyOutside(m, value, Apply<Op>, next);
  }
  Apply<Op>(m, value);
  return next;
}

// T mode (the instruction after SET): the zero-page byte at X stands in for A, and the result
// goes back there.
template <class Mode, uint8_t (*Alu)(PceMachine&, uint8_t, uint8_t)>
const uint8_t* ReadT(PceMachine& m, const uint8_t* at) {
  const uint8_t* operand = at + 1;
  uint8_t value = Load<Mode>(m, operand);
  uint8_t& target = ZeroPage(m)[m.cpu.X];
  target = Alu(m, target, value);
  return operand + Mode::kBytes;
}

// A null Source is STZ: it stores 0.
template <class Mode, Reg Source>
const uint8_t* Store(PceMachine& m, const uint8_t* at) {
  static_assert(Mode::kSpace != Space::kImmediate, "nothing stores to an immediate");
  const uint8_t* operand = at + 1;
  const uint8_t* next = operand + Mode::kBytes;
  uint8_t value = 0;
  if constexpr (Source != nullptr) value = m.cpu.*Source;
  std::size_t address = Mode::Address(m, operand);
  if constexpr (Mode::kSpace == Space::kZeroPage) {
    ZeroPage(m)[address] = value;
  } else {
    uintptr_t origin = m.cpu.writeOrigin[address >> 13];
    if (origin == 0) [[unlikely]]
      return WriteOutside(m, static_cast<uint16_t>(address), value, next);
    *reinterpret_cast<uint8_t*>(origin + address) = value;
  }
  return next;
}

// Writable storage (battery RAM, work RAM) is never the I/O page, so it changes in place; any
// other page reads and writes by the data-access rules.
template <class Mode, uint8_t (*Op)(PceMachine&, uint8_t)>
const uint8_t* Modify(PceMachine& m, const uint8_t* at) {
  const uint8_t* operand = at + 1;
  const uint8_t* next = operand + Mode::kBytes;
  std::size_t address = Mode::Address(m, operand);
  if constexpr (Mode::kSpace == Space::kZeroPage) {
    uint8_t& cell = ZeroPage(m)[address];
    cell = Op(m, cell);
  } else {
    uintptr_t origin = m.cpu.writeOrigin[address >> 13];
    if (origin == 0) [[unlikely]]
      return ModifyOutside(m, static_cast<uint16_t>(address), Op, next);
    uint8_t& cell = *reinterpret_cast<uint8_t*>(origin + address);
    cell = Op(m, cell);
  }
  return next;
}

template <Reg Target, uint8_t (*Op)(PceMachine&, uint8_t)>
const uint8_t* ModifyReg(PceMachine& m, const uint8_t* at) {
  m.cpu.*Target = Op(m, m.cpu.*Target);
  return at + 1;
}

// TST #imm, m: N V from the memory byte, Z from imm AND memory byte.
template <class Mode>
const uint8_t* Tst(PceMachine& m, const uint8_t* at) {
  uint8_t mask = at[1];
  const uint8_t* operand = at + 2;
  uint8_t value = Load<Mode>(m, operand);
  m.cpu.signByte = value;
  m.cpu.flagV = value & 0x40;
  m.cpu.zeroByte = mask & value;
  return operand + Mode::kBytes;
}

// RMBn and SMBn zp (no flags): the bit number is bits 4..6 of the opcode.
inline int OpcodeBit(const uint8_t* at) { return (at[0] >> 4) & 7; }

template <bool Set>
const uint8_t* ChangeBit(PceMachine& m, const uint8_t* at) {
  uint8_t& cell = ZeroPage(m)[at[1]];
  uint8_t mask = static_cast<uint8_t>(1 << OpcodeBit(at));
  cell = Set ? static_cast<uint8_t>(cell | mask) : static_cast<uint8_t>(cell & ~mask);
  return at + 2;
}

// ---- Branches ----
// A row charges the cycles of the branch not taken; a taken branch adds its extra here. The
// counts are named because a jump onto itself charges them again (see Spin).
constexpr int32_t kBranchCycles = 2;
constexpr int32_t kBranchTakenExtra = 1;
constexpr int32_t kBraCycles = 4;  // BRA: always taken, no extra
constexpr int32_t kBitBranchCycles = 6;
constexpr int32_t kBitBranchTakenExtra = 2;
constexpr int32_t kJmpCycles = 4;

inline bool IfNegative(PceMachine& m) { return (m.cpu.signByte & 0x80) != 0; }
inline bool IfZero(PceMachine& m) { return m.cpu.zeroByte == 0; }
inline bool IfCarry(PceMachine& m) { return m.cpu.flagC != 0; }
inline bool IfOverflow(PceMachine& m) { return m.cpu.flagV != 0; }

// A jump onto itself (the usual wait for an interrupt) changes nothing but the budget until
// the slice ends: it leaves the loop, which charges all its remaining repeats at once (see
// PceCpuSettle). The cycles are those beyond the instruction's own. Inline, so that a jump's
// only call is the one for a target at or past `limit`.
inline CpuNext Spin(PceMachine& m, const uint8_t* at, int32_t cyclesPerRepeat) {
  m.cpu.spinCycles = cyclesPerRepeat;
  return {kCpuCheckedSteps, at};
}

template <int32_t kCycles, int32_t kTakenExtra>
CpuNext TakeBranch(PceMachine& m, const uint8_t* at, const uint8_t* next, int8_t displacement) {
  if (next + displacement == at) [[unlikely]] {
    CpuNext spin = Spin(m, at, kCycles + kTakenExtra);
    return {spin.cycles + kTakenExtra, spin.at};
  }
  // A short branch back that may close a wait loop leaves the fast path, unless it was rejected
  // before; PceCpuSettle looks at the loop (see pce/wait_loop.h).
  if (displacement < 0 && displacement >= -kPceWaitLoopReach && at != m.cpu.waitLoop.rejected &&
      next + displacement >= m.cpu.window.start) [[unlikely]] {
    m.cpu.waitBranch = at;
    m.cpu.waitStart = next + displacement;
    m.cpu.waitCycles = kCycles + kTakenExtra;
    return {kCpuCheckedSteps + kTakenExtra, m.cpu.waitStart};
  }
  CpuNext target = PceCpuJumpBy(m, next, displacement);
  return {target.cycles + kTakenExtra, target.at};
}

template <bool (*Condition)(PceMachine&), bool When>
CpuNext Branch(PceMachine& m, const uint8_t* at) {
  if (Condition(m) != When) return {0, at + 2};
  return TakeBranch<kBranchCycles, kBranchTakenExtra>(m, at, at + 2, static_cast<int8_t>(at[1]));
}

inline CpuNext Bra(PceMachine& m, const uint8_t* at) {
  return TakeBranch<kBraCycles, 0>(m, at, at + 2, static_cast<int8_t>(at[1]));
}

// BBRn / BBSn zp, rel: the bit number is bits 4..6 of the opcode.
template <bool Set>
CpuNext BranchOnBit(PceMachine& m, const uint8_t* at) {
  bool bit = (ZeroPage(m)[at[1]] >> OpcodeBit(at)) & 1;
  if (bit != Set) return {0, at + 3};
  return TakeBranch<kBitBranchCycles, kBitBranchTakenExtra>(m, at, at + 3,
                                                            static_cast<int8_t>(at[2]));
}

// ---- Registers, flags and stack ----

// TXS is the one transfer that leaves the flags alone.
template <Reg From, Reg To, bool kSetsFlags = true>
const uint8_t* Transfer(PceMachine& m, const uint8_t* at) {
  m.cpu.*To = m.cpu.*From;
  if constexpr (kSetsFlags) SetNZ(m, m.cpu.*To);
  return at + 1;
}

// SXY, SAX, SAY: no flags.
template <Reg First, Reg Second>
const uint8_t* Swap(PceMachine& m, const uint8_t* at) {
  uint8_t held = m.cpu.*First;
  m.cpu.*First = m.cpu.*Second;
  m.cpu.*Second = held;
  return at + 1;
}

// CLA, CLX, CLY: no flags.
template <Reg Target>
const uint8_t* Clear(PceMachine& m, const uint8_t* at) {
  m.cpu.*Target = 0;
  return at + 1;
}

template <Reg Flag, uint8_t kValue>
const uint8_t* SetFlag(PceMachine& m, const uint8_t* at) {
  m.cpu.*Flag = kValue;
  return at + 1;
}

template <Reg Source>
const uint8_t* Push(PceMachine& m, const uint8_t* at) {
  PceCpuPush(m, m.cpu.*Source);
  return at + 1;
}

template <Reg Target>
const uint8_t* Pull(PceMachine& m, const uint8_t* at) {  // N Z
  LoadReg<Target>(m, PceCpuPull(m));
  return at + 1;
}

// PHP sets B first; right after SET the pushed byte shows bit 5.
inline const uint8_t* Php(PceMachine& m, const uint8_t* at) {
  m.cpu.flagB = 1;
  PceCpuPush(m, PceCpuPackStatus(m, m.cpu.setPending));
  m.cpu.setPending = false;
  return at + 1;
}
inline const uint8_t* Plp(PceMachine& m, const uint8_t* at) {
  PceCpuUnpackStatus(m, PceCpuPull(m));
  return at + 1;
}

// ---- Flow ----

inline void PushWord(PceMachine& m, uint16_t value) {
  PceCpuPush(m, static_cast<uint8_t>(value >> 8));
  PceCpuPush(m, static_cast<uint8_t>(value));
}
inline uint16_t PullWord(PceMachine& m) {
  uint8_t low = PceCpuPull(m);
  return static_cast<uint16_t>(low | PceCpuPull(m) << 8);
}

inline CpuNext Jmp(PceMachine& m, const uint8_t* at) {
  uint16_t pc = OperandWord(at + 1);
  if (m.cpu.window.origin + pc == reinterpret_cast<uintptr_t>(at)) [[unlikely]] {
    return Spin(m, at, kJmpCycles);
  }
  return PceCpuJump(m, pc);
}
// JMP (abs) and JMP (abs,X): the pointer is read through the page pointer, never from I/O.
template <Reg Index>
CpuNext JmpInd(PceMachine& m, const uint8_t* at) {
  uint16_t pointer = OperandWord(at + 1);
  if constexpr (Index != nullptr) pointer = static_cast<uint16_t>(pointer + m.cpu.*Index);
  return PceCpuReopenWindow(m, PceCpuReadVector(m, pointer));
}

// JSR and BSR push the address of their own last byte; RTS adds the 1 back.
inline CpuNext Jsr(PceMachine& m, const uint8_t* at) {
  PushWord(m, static_cast<uint16_t>(PceCpuPc(m, at) + 2));
  return PceCpuJump(m, OperandWord(at + 1));
}
inline CpuNext Bsr(PceMachine& m, const uint8_t* at) {
  PushWord(m, static_cast<uint16_t>(PceCpuPc(m, at) + 1));
  return PceCpuJumpBy(m, at + 2, static_cast<int8_t>(at[1]));
}
inline CpuNext Rts(PceMachine& m, const uint8_t*) {
  return PceCpuJump(m, static_cast<uint16_t>(PullWord(m) + 1));
}
inline CpuNext Rti(PceMachine& m, const uint8_t*) {
  PceCpuUnpackStatus(m, PceCpuPull(m));
  return PceCpuReopenWindow(m, PullWord(m));
}

inline CpuNext Brk(PceMachine& m, const uint8_t* at) {
  PushWord(m, static_cast<uint16_t>(PceCpuPc(m, at) + 2));
  m.cpu.flagB = 1;
  PceCpuPush(m, PceCpuPackStatus(m, false));
  m.cpu.flagI = 1;
  m.cpu.flagD = 0;
  return PceCpuReopenWindow(m, PceCpuReadVector(m, kPceVectorIrq2));
}

inline const uint8_t* Nop(PceMachine&, const uint8_t* at) { return at + 1; }

// CSH and CSL change nothing and cost nothing, since the machine keeps one speed. A card whose
// pages all show one bank full of them would then never spend its slice and the run would never
// end; no program runs anywhere near this many in one slice, so past the limit each costs a cycle.
// Being a byte that may cost no cycle, a speed switch checks the page end itself.
inline CpuNext SpeedSwitch(PceMachine& m, const uint8_t* at) {
  int32_t cycles = ++m.cpu.freeRun > kPceFreeRunLimit ? 1 : 0;
  const uint8_t* next = at + 1;
  if (next >= m.cpu.window.limit) [[unlikely]]
    cycles += kCpuCheckedSteps;
  return {cycles, next};
}

// SET: an ORA, AND, EOR or ADC right behind it runs in T mode at once, with no slice end in
// between. Any other instruction runs normally after the usual budget test; of those only PHP
// sees the SET, and it must be the very next instruction, since only an interrupt can come
// between (and interrupts clear setPending).
inline CpuNext Set(PceMachine& m, const uint8_t* at) {
  CpuNext next = {0, at + 1};
  if (next.at >= m.cpu.window.end) next = PceCpuReopenWindow(m, PceCpuPc(m, next.at));
  constexpr uint8_t kOpcodePhp = 0x08;
  m.cpu.setPending = *next.at == kOpcodePhp;
  Handler tMode = kPceCpuTModeOps[*next.at];
  if (tMode == nullptr) return next;
  CpuNext after = tMode(m, next.at);
  return {after.cycles + next.cycles, after.at};
}

// ---- HuC6280 additions ----

// ST0, ST1, ST2 #imm: write to the video controller's ports 0, 2 and 3.
template <int Port>
const uint8_t* StoreVideoPort(PceMachine& m, const uint8_t* at) {
  PceVdcWrite(m, Port, at[1]);
  return at + 2;
}

// TAM and TMA use only the lowest set bit of their mask; a mask of 0 does nothing. TAM may
// remap the page the program runs from, so the window opens afresh at the next instruction.
inline CpuNext Tam(PceMachine& m, const uint8_t* at) {
  uint8_t mask = at[1];
  if (mask != 0) PceSetMpr(m, std::countr_zero(mask), m.cpu.A);
  return PceCpuReopenWindow(m, PceCpuPc(m, at + 2));
}
inline const uint8_t* Tma(PceMachine& m, const uint8_t* at) {
  uint8_t mask = at[1];
  if (mask != 0) m.cpu.A = m.cpu.Mpr[std::countr_zero(mask)];
  return at + 2;
}

// Block transfers: how an address moves with each byte.
enum class BlockStep { kUp, kDown, kFixed, kAlternate };

template <BlockStep Step>
uint16_t BlockAddress(uint16_t start, uint32_t index) {
  switch (Step) {
    case BlockStep::kUp:
      return static_cast<uint16_t>(start + index);
    case BlockStep::kDown:
      return static_cast<uint16_t>(start - index);
    case BlockStep::kFixed:
      return start;
    case BlockStep::kAlternate:
      return static_cast<uint16_t>(start + (index & 1));
  }
  return start;
}

// TII, TDD, TIN, TIA, TAI: a length of 0 moves 65536 bytes but is charged as 0. Seven bytes
// long, the instruction may run past the spare bytes of its page, so its operands are read with
// PceCpuCodeByte; so may the window, which opens afresh at the next instruction.
template <BlockStep Source, BlockStep Destination>
CpuNext BlockMove(PceMachine& m, const uint8_t* at) {
  auto word = [&m, at](int n) {
    return static_cast<uint16_t>(PceCpuCodeByte(m, at, n) | PceCpuCodeByte(m, at, n + 1) << 8);
  };
  uint16_t source = word(1);
  uint16_t destination = word(3);
  uint16_t length = word(5);
  uint16_t next = static_cast<uint16_t>(PceCpuPc(m, at) + 7);
  uint32_t count = length == 0 ? 0x10000 : length;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t value = PceReadData(m, BlockAddress<Source>(source, i));
    PceWriteData(m, BlockAddress<Destination>(destination, i), value);
  }
  CpuNext after = PceCpuReopenWindow(m, next);
  return {after.cycles + 6 * static_cast<int32_t>(length), after.at};
}

// Undefined opcodes fetch no operand.
inline const uint8_t* Undefined(PceMachine& m, const uint8_t* at) {
  LogPrintf("Undefined Instruction %02X at %04X\n", at[0], PceCpuPc(m, at));
  return at + 1;
}

}  // namespace pce_cpu
