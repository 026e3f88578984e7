// The pieces the 6502 opcode table is composed of: addressing modes (each computes an operand
// address and knows its operand bytes), operations on values, and access patterns
// (read, store, read-modify-write) that combine one of each. Every opcode row in
// cpu_table.cpp is one such combination; no handler is written twice.
//
// Memory routing by access (zero page and stack never leave the RAM block):
//   reads   0x0000-0x1FFF page table | 0x2000-0x7FFF bus.ioRead | 0x8000-0xFFFF page table
//   stores  0x0000-0x1FFF page table | 0x2000-0x7FFF bus.ioWrite | 0x8000- bus.mapperWrite
//   read-modify-write: RAM and 0x6000-0x7FFF in place; 0x2000-0x5FFF read then write through
//   the I/O call-outs; 0x8000- read from ROM, the new value goes to the mapper (ROM unchanged).
#pragma once

#include <cstdint>

#include "famicom/cpu.h"
#include "famicom/cpu_table.h"
#include "famicom/machine.h"
#include "famicom/wait_loop.h"

namespace fc_cpu {

constexpr uint16_t kIoFirst = 0x2000;
constexpr uint16_t kCartRamFirst = 0x6000;
constexpr uint16_t kRomFirst = 0x8000;
constexpr uint16_t kStackPage = 0x100;

// Every handler receives `code`, the opcode byte followed by its two operand bytes, so an
// operand costs one load instead of a page look-up. PC lives in the code window (cpu.h) while
// a slice runs: handlers step it with Advance and move it with JumpTo.
using Handler = FcCpuHandler;

inline uint8_t Operand8(const uint8_t* code) { return code[1]; }
inline uint16_t Operand16(const uint8_t* code) {
  return static_cast<uint16_t>(code[1] | code[2] << 8);
}

inline void Advance(FcMachine& m, uint16_t length) { m.cpu.window.at += length; }

// Whether a host address lies in the window below `limit`, where the rest of the slice cannot
// run into the page's end (`limit` is always kFcWindowLimit bytes after `start`).
inline bool BelowLimit(FcMachine& m, uintptr_t at) {
  return at - reinterpret_cast<uintptr_t>(m.cpu.window.start) < kFcWindowLimit;
}

// A jump below `limit` only moves `at`; any other target opens the window afresh. (A jump
// out of the checked zone near the page's end leaves the checks on until the window opens
// again, which is merely slower.)
inline void JumpTo(FcMachine& m, uint16_t pc) {
  uintptr_t at = m.cpu.window.origin + pc;
  if (BelowLimit(m, at))
    m.cpu.window.at = reinterpret_cast<const uint8_t*>(at);
  else
    FcCpuOpenWindow(m, pc);
}

// A relative jump counts from `at`; leaving the part below `limit` it goes through the
// processor address.
inline void JumpBy(FcMachine& m, intptr_t distance) {
  uintptr_t at = reinterpret_cast<uintptr_t>(m.cpu.window.at) + static_cast<uintptr_t>(distance);
  if (BelowLimit(m, at))
    m.cpu.window.at = reinterpret_cast<const uint8_t*>(at);
  else
    JumpTo(m, static_cast<uint16_t>(FcCpuPcNow(m.cpu) + distance));
}

// Call-outs, kept out of line and always the last step of a handler (PC and cycles are
// settled first): the handlers' common paths then make no calls and need no saved registers.
// A write that leaves the core may switch banks under the running code (mappers write
// 0x8000-0xFFFF and, on some boards, 0x4020-0x7FFF), so these look the window up again.
// I/O read into an operation.
void ReadOut(FcMachine& m, uint16_t address, void (*op)(FcMachine& m, uint8_t));
// I/O or mapper write.
void WriteOut(FcMachine& m, uint16_t address, uint8_t value);
// Read-modify-write outside RAM.
void ModifyOut(FcMachine& m, uint16_t address, uint8_t (*op)(FcMachine& m, uint8_t));

inline bool IsIo(uint16_t address) { return address >= kIoFirst && address < kRomFirst; }

// The zero-page pointer of the indirect modes: the byte after 0xFF is RAM byte 0x100.
inline uint16_t ZeroPagePointer(FcMachine& m, uint8_t at) {
  return static_cast<uint16_t>(m.memory.ram[at] | m.memory.ram[at + 1] << 8);
}

inline void Push(FcMachine& m, uint8_t value) {
  m.memory.ram[kStackPage + m.cpu.S] = value;
  --m.cpu.S;
}
inline uint8_t Pull(FcMachine& m) {
  ++m.cpu.S;
  return m.memory.ram[kStackPage + m.cpu.S];
}
inline void PushWord(FcMachine& m, uint16_t value) {
  Push(m, static_cast<uint8_t>(value >> 8));
  Push(m, static_cast<uint8_t>(value));
}
inline uint16_t PullWord(FcMachine& m) {
  uint8_t low = Pull(m);
  return static_cast<uint16_t>(low | Pull(m) << 8);
}

inline void SetNZ(FcMachine& m, uint8_t value) {
  m.cpu.signByte = value;
  m.cpu.zeroByte = value;
}

// ---- Addressing modes -------------------------------------------------------------------
enum class Space { kImmediate, kZeroPage, kData };

struct Imm {
  static constexpr Space kSpace = Space::kImmediate;
  static constexpr uint16_t kBytes = 1;
};
struct Zp {
  static constexpr Space kSpace = Space::kZeroPage;
  static constexpr uint16_t kBytes = 1;
  static uint16_t Address(FcMachine&, const uint8_t* code) { return Operand8(code); }
};
// Indexed modes add X or Y to the operand and wrap: within the zero page, or at 0xFFFF.
template <Space kIn, uint8_t FcCpuState::*Index>
struct Indexed {
  static constexpr Space kSpace = kIn;
  static constexpr uint16_t kBytes = kIn == Space::kZeroPage ? 1 : 2;
  static uint16_t Address(FcMachine& m, const uint8_t* code) {
    if constexpr (kIn == Space::kZeroPage)
      return static_cast<uint8_t>(Operand8(code) + m.cpu.*Index);
    else
      return static_cast<uint16_t>(Operand16(code) + m.cpu.*Index);
  }
};
using ZpX = Indexed<Space::kZeroPage, &FcCpuState::X>;
using ZpY = Indexed<Space::kZeroPage, &FcCpuState::Y>;
struct Abs {
  static constexpr Space kSpace = Space::kData;
  static constexpr uint16_t kBytes = 2;
  static uint16_t Address(FcMachine&, const uint8_t* code) { return Operand16(code); }
};
using AbsX = Indexed<Space::kData, &FcCpuState::X>;
using AbsY = Indexed<Space::kData, &FcCpuState::Y>;
struct IndX {  // (zp,X)
  static constexpr Space kSpace = Space::kData;
  static constexpr uint16_t kBytes = 1;
  static uint16_t Address(FcMachine& m, const uint8_t* code) {
    return ZeroPagePointer(m, static_cast<uint8_t>(Operand8(code) + m.cpu.X));
  }
};
struct IndY {  // (zp),Y
  static constexpr Space kSpace = Space::kData;
  static constexpr uint16_t kBytes = 1;
  static uint16_t Address(FcMachine& m, const uint8_t* code) {
    return static_cast<uint16_t>(ZeroPagePointer(m, Operand8(code)) + m.cpu.Y);
  }
};

// ---- Access patterns ----------------------------------------------------------------------
// Each pattern steps PC before it touches memory, so that a call-out can end the handler.
template <class Mode, void (*Op)(FcMachine& m, uint8_t)>
void Read(FcMachine& m, const uint8_t* code) {
  Advance(m, 1 + Mode::kBytes);
  if constexpr (Mode::kSpace == Space::kImmediate) {
    Op(m, Operand8(code));
  } else if constexpr (Mode::kSpace == Space::kZeroPage) {
    Op(m, m.memory.ram[Mode::Address(m, code)]);
  } else {
    uint16_t address = Mode::Address(m, code);
    if (IsIo(address)) return ReadOut(m, address, Op);
    Op(m, FcCpuPeek(m.memory, address));
  }
}

template <class Mode, uint8_t FcCpuState::*Reg>
void Store(FcMachine& m, const uint8_t* code) {
  Advance(m, 1 + Mode::kBytes);
  uint16_t address = Mode::Address(m, code);
  if constexpr (Mode::kSpace == Space::kZeroPage) {
    m.memory.ram[address] = m.cpu.*Reg;
  } else {
    if (address >= kIoFirst) return WriteOut(m, address, m.cpu.*Reg);
    FcCpuCell(m.memory, address) = m.cpu.*Reg;
  }
}

template <class Mode, uint8_t (*Op)(FcMachine& m, uint8_t)>
void Modify(FcMachine& m, const uint8_t* code) {
  Advance(m, 1 + Mode::kBytes);
  uint16_t address = Mode::Address(m, code);
  if constexpr (Mode::kSpace == Space::kZeroPage) {
    m.memory.ram[address] = Op(m, m.memory.ram[address]);
  } else {
    // RAM and battery RAM change in place; the rest goes out.
    if (address >= kIoFirst && (address < kCartRamFirst || address >= kRomFirst))
      return ModifyOut(m, address, Op);
    uint8_t& cell = FcCpuCell(m.memory, address);
    cell = Op(m, cell);
  }
}

template <uint8_t FcCpuState::*Reg, uint8_t (*Op)(FcMachine& m, uint8_t)>
void ModifyReg(FcMachine& m, const uint8_t*) {
  Advance(m, 1);
  m.cpu.*Reg = Op(m, m.cpu.*Reg);
}

// ---- Operations on values (flags changed in the comment) ---------------------------------
template <uint8_t FcCpuState::*Reg>
void LoadReg(FcMachine& m, uint8_t v) {  // N Z
  m.cpu.*Reg = v;
  SetNZ(m, v);
}
inline void And(FcMachine& m, uint8_t v) { LoadReg<&FcCpuState::A>(m, m.cpu.A & v); }  // N Z
inline void Ora(FcMachine& m, uint8_t v) { LoadReg<&FcCpuState::A>(m, m.cpu.A | v); }   // N Z
inline void Eor(FcMachine& m, uint8_t v) { LoadReg<&FcCpuState::A>(m, m.cpu.A ^ v); }  // N Z

// Every writer of flagC stores 0 or 1 (a state load included), so it adds as it stands.
inline unsigned CarryIn(const FcMachine& m) { return m.cpu.flagC; }

// V is kept as the sum's bit 7 where both operands agree in sign and the sum does not: one
// mask instead of a comparison (any non-zero value means set).
inline void AddBinary(FcMachine& m, uint8_t v) {  // N Z C V
  unsigned a = m.cpu.A;
  unsigned sum = a + v + CarryIn(m);
  m.cpu.flagV = static_cast<uint8_t>((a ^ sum) & (v ^ sum) & 0x80);
  m.cpu.flagC = static_cast<uint8_t>(sum >> 8);
  LoadReg<&FcCpuState::A>(m, static_cast<uint8_t>(sum));
}

// Decimal mode: N and Z from the adjusted result, V unchanged. Rare, so kept out of line.
void AddDecimal(FcMachine& m, uint8_t v);
void SubtractDecimal(FcMachine& m, uint8_t v);

inline void Adc(FcMachine& m, uint8_t v) {  // N Z C V
  if (m.cpu.flagD != 0) return AddDecimal(m, v);
  AddBinary(m, v);
}

inline void Sbc(FcMachine& m, uint8_t v) {  // N Z C V
  if (m.cpu.flagD != 0) return SubtractDecimal(m, v);
  AddBinary(m, static_cast<uint8_t>(~v));
}

template <uint8_t FcCpuState::*Reg>
void Compare(FcMachine& m, uint8_t v) {  // N Z C
  m.cpu.flagC = m.cpu.*Reg >= v ? 1 : 0;
  SetNZ(m, static_cast<uint8_t>(m.cpu.*Reg - v));
}

inline void Bit(FcMachine& m, uint8_t v) {  // N V Z
  m.cpu.signByte = v;
  m.cpu.flagV = v & 0x40;
  m.cpu.zeroByte = m.cpu.A & v;
}

inline uint8_t Asl(FcMachine& m, uint8_t v) {  // N Z C
  m.cpu.flagC = v >> 7;
  uint8_t r = static_cast<uint8_t>(v << 1);
  SetNZ(m, r);
  return r;
}
inline uint8_t Lsr(FcMachine& m, uint8_t v) {  // N Z C
  m.cpu.flagC = v & 1;
  uint8_t r = static_cast<uint8_t>(v >> 1);
  SetNZ(m, r);
  return r;
}
inline uint8_t Rol(FcMachine& m, uint8_t v) {  // N Z C
  uint8_t r = static_cast<uint8_t>(v << 1 | CarryIn(m));
  m.cpu.flagC = v >> 7;
  SetNZ(m, r);
  return r;
}
inline uint8_t Ror(FcMachine& m, uint8_t v) {  // N Z C
  uint8_t r = static_cast<uint8_t>(v >> 1 | CarryIn(m) << 7);
  m.cpu.flagC = v & 1;
  SetNZ(m, r);
  return r;
}
inline uint8_t Inc(FcMachine& m, uint8_t v) {  // N Z
  uint8_t r = static_cast<uint8_t>(v + 1);
  SetNZ(m, r);
  return r;
}
inline uint8_t Dec(FcMachine& m, uint8_t v) {  // N Z
  uint8_t r = static_cast<uint8_t>(v - 1);
  SetNZ(m, r);
  return r;
}

// ---- Implied, stack and flow -------------------------------------------------------------
// TXS is the one transfer that leaves the flags alone.
template <uint8_t FcCpuState::*From, uint8_t FcCpuState::*To, bool kSetsFlags = true>
void Transfer(FcMachine& m, const uint8_t*) {
  m.cpu.*To = m.cpu.*From;
  if constexpr (kSetsFlags) SetNZ(m, m.cpu.*To);
  Advance(m, 1);
}

// In the full picture an IRQ still asserted when I clears is taken at once: the slice ends
// after this instruction. (The chip waits one more instruction after CLI and PLP.)
inline void IrqUnmasked(FcMachine& m) {
  if (m.fullPicture && m.cpu.flagI == 0 && (m.cpu.IntPending & kFcIntIrq) != 0)
    FcFullEndSliceNow(m);
}

template <uint8_t FcCpuState::*Flag, uint8_t kValue>
void SetFlag(FcMachine& m, const uint8_t*) {
  m.cpu.*Flag = kValue;
  Advance(m, 1);
  if constexpr (Flag == &FcCpuState::flagI && kValue == 0) IrqUnmasked(m);
}

inline void Pha(FcMachine& m, const uint8_t*) {
  Push(m, m.cpu.A);
  Advance(m, 1);
}
// PHP sets B for good: later interrupt entries push it too until PLP or RTI reloads it.
inline void Php(FcMachine& m, const uint8_t*) {
  m.cpu.flagB = 1;
  Push(m, FcCpuPushedStatus(m.cpu, m.fullPicture, true));
  Advance(m, 1);
}
inline void Pla(FcMachine& m, const uint8_t*) {  // N Z
  LoadReg<&FcCpuState::A>(m, Pull(m));
  Advance(m, 1);
}
inline void Plp(FcMachine& m, const uint8_t*) {
  FcCpuUnpackStatus(m.cpu, Pull(m));
  Advance(m, 1);
  IrqUnmasked(m);
}

inline bool IfCarry(const FcMachine& m) { return m.cpu.flagC != 0; }
inline bool IfZero(const FcMachine& m) { return m.cpu.zeroByte == 0; }
inline bool IfNegative(const FcMachine& m) { return (m.cpu.signByte & 0x80) != 0; }
inline bool IfOverflow(const FcMachine& m) { return m.cpu.flagV != 0; }

// Taken branches cost one cycle more than the table's 2, page crossing or not.
template <bool (*Condition)(const FcMachine& m), bool kWhen>
void Branch(FcMachine& m, const uint8_t* code) {
  if (Condition(m) == kWhen) {
    m.cpu.CyclesLeft -= 1;
    intptr_t distance = 2 + static_cast<intptr_t>(static_cast<int8_t>(Operand8(code)));
    if (distance <= 0 && distance >= -kFcWaitLoopReach && code != m.cpu.waitLoop.rejected)
        [[unlikely]]
      return FcWaitLoopJumpBack(m, code, distance, 3);
    JumpBy(m, distance);
  } else {
    Advance(m, 2);
  }
}

// A jump back over a few bytes may close a wait loop (see FcWaitLoopJumpBack).
inline void JmpAbs(FcMachine& m, const uint8_t* code) {
  uint16_t target = Operand16(code);
  uintptr_t back = reinterpret_cast<uintptr_t>(code) - (m.cpu.window.origin + target);
  if (back <= kFcWaitLoopReach && code != m.cpu.waitLoop.rejected) [[unlikely]]
    return FcWaitLoopJumpBack(m, code, -static_cast<intptr_t>(back), 3);
  JumpTo(m, target);
}
// The pointer's high byte comes from the same page: (0x12FF) reads 0x12FF and 0x1200.
inline void JmpInd(FcMachine& m, const uint8_t* code) {
  uint16_t pointer = Operand16(code);
  uint16_t highAt = static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0xFF));
  JumpTo(m, static_cast<uint16_t>(FcCpuPeek(m.memory, pointer) | FcCpuPeek(m.memory, highAt) << 8));
}
// JSR pushes the address of its own last byte; RTS adds the one back.
inline void Jsr(FcMachine& m, const uint8_t* code) {
  PushWord(m, static_cast<uint16_t>(FcCpuPcNow(m.cpu) + 2));
  JumpTo(m, Operand16(code));
}
inline void Rts(FcMachine& m, const uint8_t*) { JumpTo(m, static_cast<uint16_t>(PullWord(m) + 1)); }
inline void Rti(FcMachine& m, const uint8_t*) {
  FcCpuUnpackStatus(m.cpu, Pull(m));
  JumpTo(m, PullWord(m));
  IrqUnmasked(m);
}

// Interrupt entries work on the machine's PC: they run at slice ends, outside the code window.
inline void EnterInterrupt(FcMachine& m, uint16_t vector, bool fromBrk = false) {
  WaitLoopForget(m.cpu.waitLoop);
  PushWord(m, m.cpu.PC);
  Push(m, FcCpuPushedStatus(m.cpu, m.fullPicture, fromBrk));
  m.cpu.flagD = 0;
  m.cpu.flagI = 1;
  m.cpu.PC = FcCpuPeekWord(m.memory, vector);
}
inline void Brk(FcMachine& m, const uint8_t*) {
  m.cpu.PC = static_cast<uint16_t>(FcCpuPcNow(m.cpu) + 2);
  m.cpu.flagB = 1;
  EnterInterrupt(m, kFcVectorIrq, true);
  FcCpuOpenWindow(m, m.cpu.PC);
}

inline void Nop(FcMachine& m, const uint8_t*) { Advance(m, 1); }
// The wait opcode ends the slice at once without moving PC; an NMI entry steps over it.
inline void Wait(FcMachine& m, const uint8_t*) { m.cpu.CyclesLeft = -1; }
// Any other undefined opcode: a one-byte no-operation.
inline void Undefined(FcMachine& m, const uint8_t*) { Advance(m, 1); }

}  // namespace fc_cpu
