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
#include "famicom/cpu_table.h"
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

inline void Advance(uint16_t length) { FcCpu.window.at += length; }

// Whether a host address lies in the window below `limit`, where the rest of the slice cannot
// run into the page's end (`limit` is always kFcWindowLimit bytes after `start`).
inline bool BelowLimit(uintptr_t at) {
  return at - reinterpret_cast<uintptr_t>(FcCpu.window.start) < kFcWindowLimit;
}

// A jump below `limit` only moves `at`; any other target opens the window afresh. (A jump
// out of the checked zone near the page's end leaves the checks on until the window opens
// again, which is merely slower.)
inline void JumpTo(uint16_t pc) {
  uintptr_t at = FcCpu.window.origin + pc;
  if (BelowLimit(at))
    FcCpu.window.at = reinterpret_cast<const uint8_t*>(at);
  else
    FcCpuOpenWindow(pc);
}

// A relative jump counts from `at`; leaving the part below `limit` it goes through the
// processor address.
inline void JumpBy(intptr_t distance) {
  uintptr_t at = reinterpret_cast<uintptr_t>(FcCpu.window.at) + static_cast<uintptr_t>(distance);
  if (BelowLimit(at))
    FcCpu.window.at = reinterpret_cast<const uint8_t*>(at);
  else
    JumpTo(static_cast<uint16_t>(FcCpuPcNow() + distance));
}

// Call-outs, kept out of line and always the last step of a handler (PC and cycles are
// settled first): the handlers' common paths then make no calls and need no saved registers.
// A write that leaves the core may switch banks under the running code (mappers write
// 0x8000-0xFFFF and, on some boards, 0x4020-0x7FFF), so these look the window up again.
void ReadOut(uint16_t address, void (*op)(uint8_t));       // I/O read into an operation
void WriteOut(uint16_t address, uint8_t value);            // I/O or mapper write
void ModifyOut(uint16_t address, uint8_t (*op)(uint8_t));  // read-modify-write outside RAM

inline bool IsIo(uint16_t address) { return address >= kIoFirst && address < kRomFirst; }

// The zero-page pointer of the indirect modes: the byte after 0xFF is RAM byte 0x100.
inline uint16_t ZeroPagePointer(uint8_t at) {
  return static_cast<uint16_t>(FcMemory.FcRam[at] | FcMemory.FcRam[at + 1] << 8);
}

inline void Push(uint8_t value) {
  FcMemory.FcRam[kStackPage + FcCpu.S] = value;
  --FcCpu.S;
}
inline uint8_t Pull() {
  ++FcCpu.S;
  return FcMemory.FcRam[kStackPage + FcCpu.S];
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
};
struct Zp {
  static constexpr Space kSpace = Space::kZeroPage;
  static constexpr uint16_t kLength = 2;
  static uint16_t Address(const uint8_t* code) { return Operand8(code); }
};
// Indexed modes add X or Y to the operand and wrap: within the zero page, or at 0xFFFF.
template <Space kIn, uint8_t FcCpuState::*Index>
struct Indexed {
  static constexpr Space kSpace = kIn;
  static constexpr uint16_t kLength = kIn == Space::kZeroPage ? 2 : 3;
  static uint16_t Address(const uint8_t* code) {
    if constexpr (kIn == Space::kZeroPage)
      return static_cast<uint8_t>(Operand8(code) + FcCpu.*Index);
    else
      return static_cast<uint16_t>(Operand16(code) + FcCpu.*Index);
  }
};
using ZpX = Indexed<Space::kZeroPage, &FcCpuState::X>;
using ZpY = Indexed<Space::kZeroPage, &FcCpuState::Y>;
struct Abs {
  static constexpr Space kSpace = Space::kMemory;
  static constexpr uint16_t kLength = 3;
  static uint16_t Address(const uint8_t* code) { return Operand16(code); }
};
using AbsX = Indexed<Space::kMemory, &FcCpuState::X>;
using AbsY = Indexed<Space::kMemory, &FcCpuState::Y>;
struct IndX {  // (zp,X)
  static constexpr Space kSpace = Space::kMemory;
  static constexpr uint16_t kLength = 2;
  static uint16_t Address(const uint8_t* code) {
    return ZeroPagePointer(static_cast<uint8_t>(Operand8(code) + FcCpu.X));
  }
};
struct IndY {  // (zp),Y
  static constexpr Space kSpace = Space::kMemory;
  static constexpr uint16_t kLength = 2;
  static uint16_t Address(const uint8_t* code) {
    return static_cast<uint16_t>(ZeroPagePointer(Operand8(code)) + FcCpu.Y);
  }
};

// ---- Access patterns ----------------------------------------------------------------------
// Each pattern steps PC before it touches memory, so that a call-out can end the handler.
template <class Mode, void (*Op)(uint8_t)>
void Read(const uint8_t* code) {
  Advance(Mode::kLength);
  if constexpr (Mode::kSpace == Space::kImmediate) {
    Op(Operand8(code));
  } else if constexpr (Mode::kSpace == Space::kZeroPage) {
    Op(FcMemory.FcRam[Mode::Address(code)]);
  } else {
    uint16_t address = Mode::Address(code);
    if (IsIo(address)) return ReadOut(address, Op);
    Op(FcCpuPeek(address));
  }
}

template <class Mode, uint8_t FcCpuState::*Reg>
void Store(const uint8_t* code) {
  Advance(Mode::kLength);
  uint16_t address = Mode::Address(code);
  if constexpr (Mode::kSpace == Space::kZeroPage) {
    FcMemory.FcRam[address] = FcCpu.*Reg;
  } else {
    if (address >= kIoFirst) return WriteOut(address, FcCpu.*Reg);
    FcCpuCell(address) = FcCpu.*Reg;
  }
}

template <class Mode, uint8_t (*Op)(uint8_t)>
void Modify(const uint8_t* code) {
  Advance(Mode::kLength);
  uint16_t address = Mode::Address(code);
  if constexpr (Mode::kSpace == Space::kZeroPage) {
    FcMemory.FcRam[address] = Op(FcMemory.FcRam[address]);
  } else {
    // RAM and battery RAM change in place; the rest goes out.
    if (address >= kIoFirst && (address < kCartRamFirst || address >= kRomFirst))
      return ModifyOut(address, Op);
    uint8_t& cell = FcCpuCell(address);
    cell = Op(cell);
  }
}

template <uint8_t (*Op)(uint8_t)>
void ModifyA(const uint8_t*) {
  Advance(1);
  FcCpu.A = Op(FcCpu.A);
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

// Every writer of FlagC stores 0 or 1 (a state load included), so it adds as it stands.
inline unsigned CarryIn() { return FcCpu.FlagC; }

// V is kept as the sum's bit 7 where both operands agree in sign and the sum does not: one
// mask instead of a comparison (any non-zero value means set).
inline void AddBinary(uint8_t v) {  // N Z C V
  unsigned a = FcCpu.A;
  unsigned sum = a + v + CarryIn();
  FcCpu.FlagV = static_cast<uint8_t>((a ^ sum) & (v ^ sum) & 0x80);
  FcCpu.FlagC = static_cast<uint8_t>(sum >> 8);
  LoadReg<&FcCpuState::A>(static_cast<uint8_t>(sum));
}

// Decimal mode: N and Z from the adjusted result, V unchanged. Rare, so kept out of line.
void AddDecimal(uint8_t v);
void SubtractDecimal(uint8_t v);

inline void Adc(uint8_t v) {  // N Z C V
  if (FcCpu.FlagD != 0) return AddDecimal(v);
  AddBinary(v);
}

inline void Sbc(uint8_t v) {  // N Z C V
  if (FcCpu.FlagD != 0) return SubtractDecimal(v);
  AddBinary(static_cast<uint8_t>(~v));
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
  uint8_t r = static_cast<uint8_t>(v << 1 | CarryIn());
  FcCpu.FlagC = v >> 7;
  SetNZ(r);
  return r;
}
inline uint8_t Ror(uint8_t v) {  // N Z C
  uint8_t r = static_cast<uint8_t>(v >> 1 | CarryIn() << 7);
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
template <uint8_t FcCpuState::*Reg, int Delta>
void StepReg(const uint8_t*) {  // N Z
  FcCpu.*Reg = Step<Delta>(FcCpu.*Reg);
  Advance(1);
}

// TXS is the one transfer that leaves the flags alone.
template <uint8_t FcCpuState::*From, uint8_t FcCpuState::*To, bool kSetsFlags = true>
void Transfer(const uint8_t*) {
  FcCpu.*To = FcCpu.*From;
  if constexpr (kSetsFlags) SetNZ(FcCpu.*To);
  Advance(1);
}

template <uint8_t FcCpuState::*Flag, uint8_t kValue>
void SetFlag(const uint8_t*) {
  FcCpu.*Flag = kValue;
  Advance(1);
}

inline void Pha(const uint8_t*) {
  Push(FcCpu.A);
  Advance(1);
}
// PHP sets B for good: later interrupt entries push it too until PLP or RTI reloads it.
inline void Php(const uint8_t*) {
  FcCpu.FlagB = 1;
  Push(FcCpuPackStatus());
  Advance(1);
}
inline void Pla(const uint8_t*) {  // N Z
  LoadReg<&FcCpuState::A>(Pull());
  Advance(1);
}
inline void Plp(const uint8_t*) {
  FcCpuUnpackStatus(Pull());
  Advance(1);
}

inline bool IfCarry() { return FcCpu.FlagC != 0; }
inline bool IfZero() { return FcCpu.FlagZ == 0; }
inline bool IfNegative() { return (FcCpu.FlagN & 0x80) != 0; }
inline bool IfOverflow() { return FcCpu.FlagV != 0; }

// Taken branches cost one cycle more than the table's 2, page crossing or not.
template <bool (*Condition)(), bool kWhen>
void Branch(const uint8_t* code) {
  if (Condition() == kWhen) {
    FcCpu.CyclesLeft -= 1;
    intptr_t distance = 2 + static_cast<intptr_t>(static_cast<int8_t>(Operand8(code)));
    if (distance <= 0 && distance >= -kFcWaitLoopReach && code != FcCpu.waitLoop.rejected)
        [[unlikely]]
      return FcWaitLoopJumpBack(code, distance, 3);
    JumpBy(distance);
  } else {
    Advance(2);
  }
}

// A jump back over a few bytes may close a wait loop (see FcWaitLoopJumpBack).
inline void JmpAbs(const uint8_t* code) {
  uint16_t target = Operand16(code);
  uintptr_t back = reinterpret_cast<uintptr_t>(code) - (FcCpu.window.origin + target);
  if (back <= kFcWaitLoopReach && code != FcCpu.waitLoop.rejected) [[unlikely]]
    return FcWaitLoopJumpBack(code, -static_cast<intptr_t>(back), 3);
  JumpTo(target);
}
// The pointer's high byte comes from the same page: (0x12FF) reads 0x12FF and 0x1200.
inline void JmpInd(const uint8_t* code) {
  uint16_t pointer = Operand16(code);
  uint16_t highAt = static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0xFF));
  JumpTo(static_cast<uint16_t>(FcCpuPeek(pointer) | FcCpuPeek(highAt) << 8));
}
// JSR pushes the address of its own last byte; RTS adds the one back.
inline void Jsr(const uint8_t* code) {
  PushWord(static_cast<uint16_t>(FcCpuPcNow() + 2));
  JumpTo(Operand16(code));
}
inline void Rts(const uint8_t*) { JumpTo(static_cast<uint16_t>(PullWord() + 1)); }
inline void Rti(const uint8_t*) {
  FcCpuUnpackStatus(Pull());
  JumpTo(PullWord());
}

// Interrupt entries work on FcCpu.PC: they run at slice ends, outside the code window.
inline void EnterInterrupt(uint16_t vector) {
  WaitLoopForget(FcCpu.waitLoop);
  PushWord(FcCpu.PC);
  Push(FcCpuPackStatus());
  FcCpu.FlagD = 0;
  FcCpu.FlagI = 1;
  FcCpu.PC = FcCpuPeekWord(vector);
}
inline void Brk(const uint8_t*) {
  FcCpu.PC = static_cast<uint16_t>(FcCpuPcNow() + 2);
  FcCpu.FlagB = 1;
  EnterInterrupt(kFcVectorIrq);
  FcCpuOpenWindow(FcCpu.PC);
}

inline void Nop(const uint8_t*) { Advance(1); }
// The wait opcode ends the slice at once without moving PC; an NMI entry steps over it.
inline void Wait(const uint8_t*) { FcCpu.CyclesLeft = -1; }
// Any other undefined opcode: a one-byte no-operation.
inline void Undefined(const uint8_t*) { Advance(1); }

}  // namespace fc_cpu
