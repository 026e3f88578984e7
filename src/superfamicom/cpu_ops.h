// The pieces the 65816 handlers are composed of: operand fetches, the stack, addressing modes,
// operations on values, and access patterns that join a mode to an operation. Each is written
// once and instantiated per operand width (and per code source) by cpu_table.cpp; nothing here
// tests a width at run time. Handlers work on the machine passed in as `m`, its processor record
// `m.cpu`, and take their operand bytes through `code` (see Code and Cursor).
//
// Flags summary: loads, logic, INC/DEC, transfers and pulls set N Z; ADC SBC set N V Z C
// (V kept in decimal mode); CMP CPX CPY set N Z C; shifts set N Z C; BIT sets Z (and N V from
// memory unless immediate); TSB TRB set Z only.
#pragma once

#include <cstdint>

#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/cpu_table.h"
#include "superfamicom/wait_loop.h"

namespace sfc_cpu {

// A handler's place in the code: `at`, the run loop's working copy of window.at, whether the
// handler hands its instruction over (see InPlace), the cycles it costs beyond its table entry
// (a taken branch, an absolute jump), and whether the run loop's fast path ends after it (see
// StopRunLoop).
struct Cursor {
  const uint8_t* at = nullptr;
  bool handOver = false;
  int32_t cycles = 0;
  bool leave = false;
};

using Handler = void (*)(SfcMachine& m, Cursor& code);

enum class Width { Byte, Word };

// Where a handler takes its operand bytes from. Window: straight behind the opcode in the code
// window, from `code.at`, the run loop's working copy of `window.at`: a handler steps it past its
// operands and moves it on a jump, and the run loop stores it back when it stops. Bus: byte by
// byte through the page tables with PC in its field (`code` keeps only the extra cycles), for
// the instruction that runs across a page end or lies on an I/O page, and for single steps.
enum class Code { Window, Bus };

enum class Reg { A, X, Y, S, D, Zero };

template <Width W>
constexpr uint32_t kMask = W == Width::Byte ? 0xFFu : 0xFFFFu;
template <Width W>
constexpr uint32_t kSign = W == Width::Byte ? 0x80u : 0x8000u;
template <Width W>
constexpr int kBits = W == Width::Byte ? 8 : 16;

// ---- Data accesses --------------------------------------------------------------------------

template <Width W>
uint32_t ReadData(SfcMachine& m, uint32_t address) {
  if constexpr (W == Width::Byte) {
    return SfcRead8(m, address);
  } else {
    return SfcRead16(m, address);
  }
}

template <Width W>
void WriteData(SfcMachine& m, uint32_t address, uint32_t value) {
  if constexpr (W == Width::Byte) {
    SfcWrite8(m, address, static_cast<uint8_t>(value));
  } else {
    SfcWrite16(m, address, static_cast<uint16_t>(value));
  }
}

// Direct-page data at `address` (D plus at most 0x101), through the direct-page window when
// there is one.
template <Width W>
uint32_t ReadDirect(SfcMachine& m, uint32_t address) {
  if (m.cpu.directOrigin != 0) [[likely]] {
    const auto* at = reinterpret_cast<const uint8_t*>(m.cpu.directOrigin + address);
    if constexpr (W == Width::Byte) return at[0];
    return static_cast<uint32_t>(at[0] | (at[1] << 8));
  }
  return ReadData<W>(m, address);
}

template <Width W>
void WriteDirect(SfcMachine& m, uint32_t address, uint32_t value) {
  if (m.cpu.directOrigin != 0) [[likely]] {
    auto* at = reinterpret_cast<uint8_t*>(m.cpu.directOrigin + address);
    at[0] = static_cast<uint8_t>(value);
    if constexpr (W == Width::Word) at[1] = static_cast<uint8_t>(value >> 8);
    return;
  }
  WriteData<W>(m, address, value);
}

// ---- Instruction and operand fetches ---------------------------------------------------------

// PC as the handlers see it.
template <Code F>
uint16_t Pc(SfcMachine& m, const Cursor& code) {
  if constexpr (F == Code::Bus) return m.cpu.PC;
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(code.at) - m.cpu.window.origin);
}

// From the window, `count` operand bytes as one little-endian number.
template <int Count>
uint32_t FetchWindow(const uint8_t*& at) {
  uint32_t value = at[0];
  if constexpr (Count > 1) value |= static_cast<uint32_t>(at[1]) << 8;
  if constexpr (Count > 2) value |= static_cast<uint32_t>(at[2]) << 16;
  at += Count;
  return value;
}

// Through the bus, operands wrap within the program bank.
template <Code F>
uint8_t Fetch8(SfcMachine& m, Cursor& code) {
  if constexpr (F == Code::Window) return static_cast<uint8_t>(FetchWindow<1>(code.at));
  uint8_t value = SfcRead8(m, m.cpu.PBR | m.cpu.PC);
  m.cpu.PC = static_cast<uint16_t>(m.cpu.PC + 1);
  return value;
}

// Address operands: low byte first.
template <Code F>
uint16_t Fetch16(SfcMachine& m, Cursor& code) {
  if constexpr (F == Code::Window) return static_cast<uint16_t>(FetchWindow<2>(code.at));
  uint16_t low = Fetch8<F>(m, code);
  return static_cast<uint16_t>(low | (Fetch8<F>(m, code) << 8));
}

template <Code F>
uint32_t Fetch24(SfcMachine& m, Cursor& code) {
  if constexpr (F == Code::Window) return FetchWindow<3>(code.at);
  uint32_t low = Fetch16<F>(m, code);
  return low | (static_cast<uint32_t>(Fetch8<F>(m, code)) << 16);
}

// An immediate operand is data: through the bus a 16-bit one follows the data-read rules (high
// byte first on an I/O page, the storage's next byte at a page end).
template <Code F, Width W>
uint32_t FetchImmediate(SfcMachine& m, Cursor& code) {
  if constexpr (W == Width::Byte || F == Code::Window) {
    return W == Width::Byte ? Fetch8<F>(m, code) : Fetch16<F>(m, code);
  } else {
    uint16_t value = SfcRead16(m, m.cpu.PBR | m.cpu.PC);
    m.cpu.PC = static_cast<uint16_t>(m.cpu.PC + 2);
    return value;
  }
}

// ---- Jumps: PC moves within the program bank -------------------------------------------------

// Ends the run loop's fast path after this instruction: its table entry then adds
// kCpuCheckedSteps to the cycles it returns (see cpu_table.cpp).
inline void StopRunLoop(Cursor& code) { code.leave = true; }

// From the window a jump only moves `at`, also to a target outside the window's page: `at` is
// then only compared with the window's bounds and turned back into PC. A target outside the
// fast path's part of the window stops the fast path; the run loop then runs checked steps, or
// opens the window at the new PC.
inline void LeaveFastPathUnlessIn(const SfcMachine& m, Cursor& code) {
  if (!SfcCpuInFastPath(m.cpu, code.at)) [[unlikely]]
    StopRunLoop(code);
}

template <Code F>
void Jump(SfcMachine& m, Cursor& code, uint16_t pc) {
  if constexpr (F == Code::Bus) {
    m.cpu.PC = pc;
  } else {
    code.at = reinterpret_cast<const uint8_t*>(m.cpu.window.origin + pc);
    LeaveFastPathUnlessIn(m, code);
  }
}

template <Code F>
void JumpRelative(SfcMachine& m, Cursor& code, int32_t offset) {
  if constexpr (F == Code::Bus) {
    m.cpu.PC = static_cast<uint16_t>(m.cpu.PC + offset);
  } else {
    // PC comes back out of `at` within the bank, so the target may lie past the bank's end.
    code.at = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(code.at) +
                                               static_cast<uintptr_t>(offset));
    LeaveFastPathUnlessIn(m, code);
  }
}

// Every change of PBR moves the code elsewhere and goes through here, with the new PC.
template <Code F>
void JumpLong(SfcMachine& m, Cursor& code, uint32_t bank, uint16_t pc) {
  m.cpu.PBR = bank << 16;
  if constexpr (F == Code::Bus) {
    m.cpu.PC = pc;
  } else {
    code.at = reinterpret_cast<const uint8_t*>(m.cpu.window.origin + pc);
    StopRunLoop(code);
  }
}

// An instruction that may change E, M or X, and WAI, end the run of the inner loop after them:
// `flag` is modeChanged or waiting.
inline void LeaveLoop(Cursor& code, int32_t& flag) {
  flag = 1;
  StopRunLoop(code);
}

// ---- Stack: always bank 0, never confined to page 1 -----------------------------------------

inline void Push8(SfcMachine& m, uint8_t value) {
  SfcWrite8(m, m.cpu.S, value);
  m.cpu.S = static_cast<uint16_t>(m.cpu.S - 1);
}

inline void Push16(SfcMachine& m, uint16_t value) {
  SfcWrite16(m, static_cast<uint16_t>(m.cpu.S - 1), value);
  m.cpu.S = static_cast<uint16_t>(m.cpu.S - 2);
}

inline uint8_t Pull8(SfcMachine& m) {
  m.cpu.S = static_cast<uint16_t>(m.cpu.S + 1);
  return SfcRead8(m, m.cpu.S);
}

// Pulls read the low byte first, also from an I/O page.
inline uint16_t Pull16(SfcMachine& m) {
  m.cpu.S = static_cast<uint16_t>(m.cpu.S + 2);
  uint32_t address = static_cast<uint16_t>(m.cpu.S - 1);
  uint8_t low = SfcRead8(m, address);
  return static_cast<uint16_t>(low | (SfcRead8(m, address + 1) << 8));
}

// ---- Flags and registers ----------------------------------------------------------------------

// A result goes into `zeroSign` sign-extended: its sign bit (7 or 15) reaches bit 31, and the low 16
// bits are zero exactly when the result is.
template <Width W>
void SetNZ(SfcMachine& m, uint32_t result) {
  if constexpr (W == Width::Byte) {
    m.cpu.zeroSign = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(result)));
  } else {
    m.cpu.zeroSign = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(result)));
  }
}

// Z alone, from a result of the width: N stays.
template <Width W>
void SetZ(SfcMachine& m, uint32_t result) {
  m.cpu.zeroSign = (m.cpu.zeroSign & ~kSfcZeroSignZ) | (result & kMask<W>);
}

template <Reg R>
uint16_t& RegRef(SfcMachine& m) {
  static_assert(R != Reg::Zero);
  if constexpr (R == Reg::A) return m.cpu.A;
  if constexpr (R == Reg::X) return m.cpu.X;
  if constexpr (R == Reg::Y) return m.cpu.Y;
  if constexpr (R == Reg::S) return m.cpu.S;
  if constexpr (R == Reg::D) return m.cpu.D;
}

template <Reg R>
uint32_t RegGet(SfcMachine& m) {
  if constexpr (R == Reg::Zero) {
    return 0;
  } else {
    return RegRef<R>(m);
  }
}

// An 8-bit write keeps the high byte: B for the accumulator, 0 for an 8-bit index register. An
// index register's high byte is cleared whenever the index registers become 8 bits wide, so it
// is written as 0.
template <Width W, Reg R>
void RegSet(SfcMachine& m, uint32_t value) {
  uint16_t& reg = RegRef<R>(m);
  if constexpr (W == Width::Byte && (R == Reg::X || R == Reg::Y)) {
    reg = static_cast<uint16_t>(value & 0xFF);
  } else if constexpr (W == Width::Byte) {
    reg = static_cast<uint16_t>((reg & 0xFF00) | (value & 0xFF));
  } else {
    reg = static_cast<uint16_t>(value);
  }
  // The direct-page window may open or close: the code window closes too, so that the run
  // loop opens it afresh and picks its table again (the handler leaves the fast path, see
  // Transfer and Pull).
  if constexpr (R == Reg::D) {
    SfcCpuDirectPageAt(m);
    m.cpu.window.end = m.cpu.window.start;
  }
}

inline void ClearIndexHighIfNarrow(SfcMachine& m) {
  if (m.cpu.flagX != 0) {
    m.cpu.X &= 0xFF;
    m.cpu.Y &= 0xFF;
  }
}

// ---- Addressing modes: each fetches its operand and returns the 24-bit data address ---------

using Mode = uint32_t (*)(SfcMachine& m, Cursor& code);

// `Windowed`: the handler belongs to a window table that runs only while the direct-page window
// is open (see kSfcCpuWindowTables), so its data needs no test for the window.
template <Code F, bool Windowed = false>
uint32_t Dp(SfcMachine& m, Cursor& code) {
  return static_cast<uint16_t>(m.cpu.D + Fetch8<F>(m, code));
}
// The access patterns take the data of dp through the direct-page window.
template <Mode>
inline constexpr bool kDirect = false;
template <>
inline constexpr bool kDirect<Dp<Code::Window>> = true;
template <>
inline constexpr bool kDirect<Dp<Code::Window, true>> = true;
template <>
inline constexpr bool kDirect<Dp<Code::Bus>> = true;
template <Mode>
inline constexpr bool kWindowedDirect = false;
template <>
inline constexpr bool kWindowedDirect<Dp<Code::Window, true>> = true;

template <Code F>
uint32_t DpX(SfcMachine& m, Cursor& code) {
  return static_cast<uint16_t>(m.cpu.D + Fetch8<F>(m, code) + m.cpu.X);
}
template <Code F>
uint32_t DpY(SfcMachine& m, Cursor& code) {
  return static_cast<uint16_t>(m.cpu.D + Fetch8<F>(m, code) + m.cpu.Y);
}

// Pointers in the direct page are read at D + n without wrapping: a sum past 0xFFFF reaches
// bank 1.
inline uint32_t ReadDpPointer(SfcMachine& m, uint32_t offset) {
  return ReadDirect<Width::Word>(m, static_cast<uint32_t>(m.cpu.D) + offset);
}

// (dp)
template <Code F>
uint32_t DpInd(SfcMachine& m, Cursor& code) {
  return m.cpu.DBR | ReadDpPointer(m, Fetch8<F>(m, code));
}

// (dp,X)
template <Code F>
uint32_t DpIndX(SfcMachine& m, Cursor& code) {
  uint32_t pointer = static_cast<uint32_t>(m.cpu.D) + Fetch8<F>(m, code) + m.cpu.X;
  return m.cpu.DBR | SfcRead16(m, pointer);
}

// (dp),Y: the index carries into the bank.
template <Code F>
uint32_t DpIndY(SfcMachine& m, Cursor& code) {
  return ((m.cpu.DBR | ReadDpPointer(m, Fetch8<F>(m, code))) + m.cpu.Y) & kSfcAddressMask;
}

// [dp]: the bank byte of a long pointer wraps within bank 0.
template <Code F>
uint32_t DpIndLong(SfcMachine& m, Cursor& code) {
  uint32_t offset = Fetch8<F>(m, code);
  uint32_t bank = ReadDirect<Width::Byte>(m, static_cast<uint16_t>(m.cpu.D + offset + 2));
  return ReadDpPointer(m, offset) | (bank << 16);
}

// [dp],Y
template <Code F>
uint32_t DpIndLongY(SfcMachine& m, Cursor& code) {
  return (DpIndLong<F>(m, code) + m.cpu.Y) & kSfcAddressMask;
}

// Modes that read a pointer through the bus: from the window their handlers never hand over,
// since running the instruction again would read the pointer again, and an I/O register may
// change when read.
template <Mode>
inline constexpr bool kPointer = false;
template <>
inline constexpr bool kPointer<DpInd<Code::Window>> = true;
template <>
inline constexpr bool kPointer<DpIndX<Code::Window>> = true;
template <>
inline constexpr bool kPointer<DpIndY<Code::Window>> = true;
template <>
inline constexpr bool kPointer<DpIndLong<Code::Window>> = true;
template <>
inline constexpr bool kPointer<DpIndLongY<Code::Window>> = true;

template <Code F>
uint32_t Abs(SfcMachine& m, Cursor& code) {
  return m.cpu.DBR | Fetch16<F>(m, code);
}
// Absolute indexing wraps within the data bank.
template <Code F>
uint32_t AbsX(SfcMachine& m, Cursor& code) {
  return m.cpu.DBR | static_cast<uint16_t>(Fetch16<F>(m, code) + m.cpu.X);
}
template <Code F>
uint32_t AbsY(SfcMachine& m, Cursor& code) {
  return m.cpu.DBR | static_cast<uint16_t>(Fetch16<F>(m, code) + m.cpu.Y);
}

template <Code F>
uint32_t Long(SfcMachine& m, Cursor& code) {
  return Fetch24<F>(m, code);
}
template <Code F>
uint32_t LongX(SfcMachine& m, Cursor& code) {
  return (Fetch24<F>(m, code) + m.cpu.X) & kSfcAddressMask;
}

// sr,S
template <Code F>
uint32_t Sr(SfcMachine& m, Cursor& code) {
  return static_cast<uint16_t>(m.cpu.S + Fetch8<F>(m, code));
}

// (sr,S),Y: wraps within the data bank.
template <Code F>
uint32_t SrIndY(SfcMachine& m, Cursor& code) {
  uint32_t pointer = static_cast<uint32_t>(m.cpu.S) + Fetch8<F>(m, code);
  return m.cpu.DBR | static_cast<uint16_t>(SfcRead16(m, pointer) + m.cpu.Y);
}

template <>
inline constexpr bool kPointer<SrIndY<Code::Window>> = true;

// ---- Operations on a value read from memory ---------------------------------------------------

using Operand = void (*)(SfcMachine& m, uint32_t value);

template <Width W, Reg R>
void Load(SfcMachine& m, uint32_t value) {
  RegSet<W, R>(m, value);
  SetNZ<W>(m, value);
}

// The operand has the accumulator's width, so the logic operations leave B as it is.
template <Width W>
void Ora(SfcMachine& m, uint32_t value) {
  m.cpu.A = static_cast<uint16_t>(m.cpu.A | value);
  SetNZ<W>(m, m.cpu.A);
}
template <Width W>
void And(SfcMachine& m, uint32_t value) {
  m.cpu.A = static_cast<uint16_t>(m.cpu.A & (value | (0xFFFF & ~kMask<W>)));
  SetNZ<W>(m, m.cpu.A);
}
template <Width W>
void Eor(SfcMachine& m, uint32_t value) {
  m.cpu.A = static_cast<uint16_t>(m.cpu.A ^ value);
  SetNZ<W>(m, m.cpu.A);
}

// Decimal mode: `bits` wide, from the carry. Kept out of line, away from the binary common case.
uint32_t AddDecimal(SfcMachine& m, uint32_t a, uint32_t operand, bool subtract, int bits);

template <Width W>
inline void AddWithCarry(SfcMachine& m, uint32_t operand, bool subtract) {
  uint32_t a = m.cpu.A & kMask<W>;
  uint32_t result;
  if (m.cpu.flagD != 0) [[unlikely]] {
    result = AddDecimal(m, a, operand, subtract, kBits<W>);
  } else {
    uint32_t sum = a + operand + m.cpu.flagC;
    m.cpu.flagV = static_cast<uint8_t>((~(a ^ operand) & (a ^ sum) & kSign<W>) != 0);
    m.cpu.flagC = static_cast<uint8_t>(sum > kMask<W>);
    result = sum & kMask<W>;
  }
  Load<W, Reg::A>(m, result);
}

template <Width W>
void Adc(SfcMachine& m, uint32_t value) {
  AddWithCarry<W>(m, value, false);
}
template <Width W>
void Sbc(SfcMachine& m, uint32_t value) {
  AddWithCarry<W>(m, ~value & kMask<W>, true);
}

// From the window, ADC and SBC hand their instruction over in decimal mode: the digit-by-digit
// sum stays off the window handlers.
template <Operand>
inline constexpr bool kDecimal = false;
template <>
inline constexpr bool kDecimal<Adc<Width::Byte>> = true;
template <>
inline constexpr bool kDecimal<Adc<Width::Word>> = true;
template <>
inline constexpr bool kDecimal<Sbc<Width::Byte>> = true;
template <>
inline constexpr bool kDecimal<Sbc<Width::Word>> = true;

// CMP, CPX and CPY.
template <Width W, Reg R>
void Compare(SfcMachine& m, uint32_t value) {
  uint32_t reg = RegGet<R>(m) & kMask<W>;
  m.cpu.flagC = static_cast<uint8_t>(reg >= value);
  SetNZ<W>(m, (reg - value) & kMask<W>);
}

template <Width W>
void Bit(SfcMachine& m, uint32_t value) {
  // N from the operand's sign bit, shifted to bit 31; the bits below it that come along do not
  // reach the low 16.
  m.cpu.zeroSign = (m.cpu.A & value & kMask<W>) | (value << (32 - kBits<W>));
  m.cpu.flagV = static_cast<uint8_t>((value & (kSign<W> >> 1)) != 0);
}

// BIT immediate changes only Z.
template <Width W>
void BitImm(SfcMachine& m, uint32_t value) {
  SetZ<W>(m, m.cpu.A & value);
}

// ---- Read-modify-write operations: value in, new value out ----------------------------------

using Modification = uint32_t (*)(SfcMachine& m, uint32_t value);

template <Width W>
uint32_t Asl(SfcMachine& m, uint32_t value) {
  m.cpu.flagC = static_cast<uint8_t>((value & kSign<W>) != 0);
  uint32_t result = (value << 1) & kMask<W>;
  SetNZ<W>(m, result);
  return result;
}

template <Width W>
uint32_t Lsr(SfcMachine& m, uint32_t value) {
  m.cpu.flagC = static_cast<uint8_t>(value & 1);
  uint32_t result = value >> 1;
  SetNZ<W>(m, result);
  return result;
}

template <Width W>
uint32_t Rol(SfcMachine& m, uint32_t value) {
  uint32_t result = ((value << 1) | m.cpu.flagC) & kMask<W>;
  m.cpu.flagC = static_cast<uint8_t>((value & kSign<W>) != 0);
  SetNZ<W>(m, result);
  return result;
}

template <Width W>
uint32_t Ror(SfcMachine& m, uint32_t value) {
  uint32_t result = (value >> 1) | (m.cpu.flagC != 0 ? kSign<W> : 0);
  m.cpu.flagC = static_cast<uint8_t>(value & 1);
  SetNZ<W>(m, result);
  return result;
}

template <Width W>
uint32_t Inc(SfcMachine& m, uint32_t value) {
  uint32_t result = (value + 1) & kMask<W>;
  SetNZ<W>(m, result);
  return result;
}

template <Width W>
uint32_t Dec(SfcMachine& m, uint32_t value) {
  uint32_t result = (value - 1) & kMask<W>;
  SetNZ<W>(m, result);
  return result;
}

template <Width W>
uint32_t Tsb(SfcMachine& m, uint32_t value) {
  SetZ<W>(m, m.cpu.A & value);
  return (value | m.cpu.A) & kMask<W>;
}

template <Width W>
uint32_t Trb(SfcMachine& m, uint32_t value) {
  SetZ<W>(m, m.cpu.A & value);
  return value & ~static_cast<uint32_t>(m.cpu.A) & kMask<W>;
}

// ---- Access patterns: one handler = pattern x mode x operation --------------------------------

template <Width W, Mode Address>
uint32_t ReadAt(SfcMachine& m, uint32_t address) {
  if constexpr (kDirect<Address>) return ReadDirect<W>(m, address);
  return ReadData<W>(m, address);
}

template <Width W, Mode Address>
void WriteAt(SfcMachine& m, uint32_t address, uint32_t value) {
  if constexpr (kDirect<Address>) {
    WriteDirect<W>(m, address, value);
  } else {
    WriteData<W>(m, address, value);
  }
}

// From the window, the data of a read, store or read-modify-write is taken in place only where
// that is all the access does: the storage of the direct-page window, of a RAM page, or of a ROM
// page for a read. Anything else (I/O, a store to ROM, a direct page without its window) hands
// the instruction over: the handler, having changed nothing yet, sets `code.handOver`, and the
// instruction runs again from its opcode through the bus (SfcCpuHandOver). Modes that read a
// pointer (kPointer) take their data through the bus in place instead.
template <Mode Address>
bool InPlace(SfcMachine& m, uint32_t address, bool reading) {
  if constexpr (kWindowedDirect<Address>) return true;
  if constexpr (kDirect<Address>) return m.cpu.directOrigin != 0;
  uint32_t page = address >> kSfcPageShift;
  return (reading ? m.cpu.pageData[page] : m.cpu.pageWrite[page]) != nullptr;
}

template <Mode Address>
uint8_t* StorageAt(SfcMachine& m, uint32_t address, bool reading) {
  if constexpr (kDirect<Address>) return reinterpret_cast<uint8_t*>(m.cpu.directOrigin + address);
  uint32_t page = address >> kSfcPageShift;
  uint8_t* storage = reading ? m.cpu.pageData[page] : m.cpu.pageWrite[page];
  return storage + (address & kSfcPageMask);
}

inline void HandOver(Cursor& code) { code.handOver = true; }

// A 16-bit value in storage takes the storage's next byte, also at a page end (see cpu_bus.h).
template <Width W>
uint32_t TakeFrom(const uint8_t* data) {
  if constexpr (W == Width::Byte) return data[0];
  return static_cast<uint32_t>(data[0] | (data[1] << 8));
}

template <Width W>
void PutInto(uint8_t* data, uint32_t value) {
  data[0] = static_cast<uint8_t>(value);
  if constexpr (W == Width::Word) data[1] = static_cast<uint8_t>(value >> 8);
}

template <Code F, Width W, Mode Address, Operand Op>
void Read(SfcMachine& m, Cursor& code) {
  if constexpr (F == Code::Window && kDecimal<Op>) {
    if (m.cpu.flagD != 0) [[unlikely]]
      return HandOver(code);
  }
  uint32_t address = Address(m, code);
  if constexpr (F == Code::Window && !kPointer<Address>) {
    if (!InPlace<Address>(m, address, true)) [[unlikely]]
      return HandOver(code);
    Op(m, TakeFrom<W>(StorageAt<Address>(m, address, true)));
  } else {
    Op(m, ReadAt<W, Address>(m, address));
  }
}

template <Code F, Width W, Operand Op>
void Immediate(SfcMachine& m, Cursor& code) {
  if constexpr (F == Code::Window && kDecimal<Op>) {
    if (m.cpu.flagD != 0) [[unlikely]]
      return HandOver(code);
  }
  Op(m, FetchImmediate<F, W>(m, code));
}

template <Code F, Width W, Mode Address, Reg R>
void Store(SfcMachine& m, Cursor& code) {
  uint32_t address = Address(m, code);
  if constexpr (F == Code::Window && !kPointer<Address>) {
    if (!InPlace<Address>(m, address, false)) [[unlikely]]
      return HandOver(code);
    PutInto<W>(StorageAt<Address>(m, address, false), RegGet<R>(m));
  } else {
    WriteAt<W, Address>(m, address, RegGet<R>(m));
  }
}

template <Code F, Width W, Mode Address, Modification Op>
void Modify(SfcMachine& m, Cursor& code) {
  uint32_t address = Address(m, code);
  if constexpr (F == Code::Window && !kPointer<Address>) {
    if (!InPlace<Address>(m, address, false)) [[unlikely]]
      return HandOver(code);
    uint8_t* data = StorageAt<Address>(m, address, false);
    PutInto<W>(data, Op(m, TakeFrom<W>(data)));
  } else {
    uint32_t value = ReadAt<W, Address>(m, address);
    WriteAt<W, Address>(m, address, Op(m, value));
  }
}

template <Width W, Reg R, Modification Op>
void ModifyReg(SfcMachine& m, Cursor&) {
  RegSet<W, R>(m, Op(m, RegGet<R>(m) & kMask<W>));
}

// Transfers take the destination's width. TCS and TXS set no flags.
template <Width W, Reg From, Reg To, bool SetsFlags = true>
void Transfer(SfcMachine& m, Cursor& code) {
  uint32_t value = RegGet<From>(m) & kMask<W>;
  RegSet<W, To>(m, value);
  if constexpr (SetsFlags) SetNZ<W>(m, value);
  if constexpr (To == Reg::D) StopRunLoop(code);
}

template <Width W, Reg R>
void Push(SfcMachine& m, Cursor&) {
  if constexpr (W == Width::Byte) {
    Push8(m, static_cast<uint8_t>(RegGet<R>(m)));
  } else {
    Push16(m, static_cast<uint16_t>(RegGet<R>(m)));
  }
}

template <Width W, Reg R>
void Pull(SfcMachine& m, Cursor& code) {
  uint32_t value = W == Width::Byte ? Pull8(m) : Pull16(m);
  Load<W, R>(m, value);
  if constexpr (R == Reg::D) StopRunLoop(code);
}

// ---- Branches -----------------------------------------------------------------------------------

// A branch or jump from the window just taken back to `code.at` may close a wait loop: unless
// it was rejected before, it leaves the fast path, and SfcCpuSettle looks at the loop (see
// driver/wait_loop.h).
inline void LeaveIfWaitLoop(SfcMachine& m, Cursor& code, const uint8_t* branch) {
  if (branch == m.cpu.waitLoop.rejected) return;
  m.cpu.waitBranch = branch;
  m.cpu.waitStart = code.at;
  m.cpu.waitCycles = kSfcCpuCycles[*branch] + code.cycles;
  StopRunLoop(code);
}

using Condition = bool (*)(SfcMachine& m);

inline bool IfNegative(SfcMachine& m) { return (m.cpu.zeroSign & kSfcZeroSignN) != 0; }
inline bool IfOverflow(SfcMachine& m) { return m.cpu.flagV != 0; }
inline bool IfCarry(SfcMachine& m) { return m.cpu.flagC != 0; }
inline bool IfZero(SfcMachine& m) { return (m.cpu.zeroSign & kSfcZeroSignZ) == 0; }
inline bool Always(SfcMachine&) { return true; }

// A taken branch costs one cycle more; BRA is a branch that is always taken.
template <Code F, Condition Taken, bool Wanted>
void Branch(SfcMachine& m, Cursor& code) {
  const uint8_t* branch = F == Code::Window ? code.at - 1 : nullptr;  // the opcode
  auto offset = static_cast<int8_t>(Fetch8<F>(m, code));
  if (Taken(m) == Wanted) {
    JumpRelative<F>(m, code, offset);
    code.cycles += 1;
    if constexpr (F == Code::Window) {
      if (offset < 0 && offset >= -kSfcWaitLoopReach) LeaveIfWaitLoop(m, code, branch);
    }
  }
}

template <uint8_t SfcCpuRegisters::*Flag, uint8_t Value>
void SetFlag(SfcMachine& m, Cursor&) {
  m.cpu.*Flag = Value;
}

// ---- Block moves: one byte per execution; the opcode repeats until A runs out -------------

template <Code F, Width X, int Step>
void BlockMove(SfcMachine& m, Cursor& code) {
  uint32_t destination = static_cast<uint32_t>(Fetch8<F>(m, code)) << 16;
  uint32_t source = static_cast<uint32_t>(Fetch8<F>(m, code)) << 16;
  SfcWrite8(m, destination | m.cpu.Y, SfcRead8(m, source | m.cpu.X));
  m.cpu.DBR = destination;
  m.cpu.X = static_cast<uint16_t>((m.cpu.X + Step) & kMask<X>);
  m.cpu.Y = static_cast<uint16_t>((m.cpu.Y + Step) & kMask<X>);
  m.cpu.A = static_cast<uint16_t>(m.cpu.A - 1);
  if (m.cpu.A != 0xFFFF) JumpRelative<F>(m, code, -3);
}

}  // namespace sfc_cpu
