// The pieces the 65816 handlers are composed of: operand fetches, the stack, addressing modes,
// operations on values, and access patterns that join a mode to an operation. Each is written
// once and instantiated per operand width (and per code source) by cpu_table.cpp; nothing here
// tests a width at run time. Handlers work on the processor record SfcCpu, passed in as `cpu`,
// and take their operand bytes through `code` (see Code and Cursor).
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

using Cpu = SfcCpuState;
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

using Handler = void (*)(Cpu& cpu, Cursor& code);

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
uint32_t ReadData(uint32_t address) {
  if constexpr (W == Width::Byte) {
    return SfcRead8(address);
  } else {
    return SfcRead16(address);
  }
}

template <Width W>
void WriteData(uint32_t address, uint32_t value) {
  if constexpr (W == Width::Byte) {
    SfcWrite8(address, static_cast<uint8_t>(value));
  } else {
    SfcWrite16(address, static_cast<uint16_t>(value));
  }
}

// Direct-page data at `address` (D plus at most 0x101), through the direct-page window when
// there is one.
template <Width W>
uint32_t ReadDirect(const Cpu& cpu, uint32_t address) {
  if (cpu.directOrigin != 0) [[likely]] {
    const auto* at = reinterpret_cast<const uint8_t*>(cpu.directOrigin + address);
    if constexpr (W == Width::Byte) return at[0];
    return static_cast<uint32_t>(at[0] | (at[1] << 8));
  }
  return ReadData<W>(address);
}

template <Width W>
void WriteDirect(const Cpu& cpu, uint32_t address, uint32_t value) {
  if (cpu.directOrigin != 0) [[likely]] {
    auto* at = reinterpret_cast<uint8_t*>(cpu.directOrigin + address);
    at[0] = static_cast<uint8_t>(value);
    if constexpr (W == Width::Word) at[1] = static_cast<uint8_t>(value >> 8);
    return;
  }
  WriteData<W>(address, value);
}

// ---- Instruction and operand fetches ---------------------------------------------------------

// PC as the handlers see it.
template <Code F>
uint16_t Pc(const Cpu& cpu, const Cursor& code) {
  if constexpr (F == Code::Bus) return cpu.PC;
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(code.at) - cpu.window.origin);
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
uint8_t Fetch8(Cpu& cpu, Cursor& code) {
  if constexpr (F == Code::Window) return static_cast<uint8_t>(FetchWindow<1>(code.at));
  uint8_t value = SfcRead8(cpu.PBR | cpu.PC);
  cpu.PC = static_cast<uint16_t>(cpu.PC + 1);
  return value;
}

// Address operands: low byte first.
template <Code F>
uint16_t Fetch16(Cpu& cpu, Cursor& code) {
  if constexpr (F == Code::Window) return static_cast<uint16_t>(FetchWindow<2>(code.at));
  uint16_t low = Fetch8<F>(cpu, code);
  return static_cast<uint16_t>(low | (Fetch8<F>(cpu, code) << 8));
}

template <Code F>
uint32_t Fetch24(Cpu& cpu, Cursor& code) {
  if constexpr (F == Code::Window) return FetchWindow<3>(code.at);
  uint32_t low = Fetch16<F>(cpu, code);
  return low | (static_cast<uint32_t>(Fetch8<F>(cpu, code)) << 16);
}

// An immediate operand is data: through the bus a 16-bit one follows the data-read rules (high
// byte first on an I/O page, the storage's next byte at a page end).
template <Code F, Width W>
uint32_t FetchImmediate(Cpu& cpu, Cursor& code) {
  if constexpr (W == Width::Byte || F == Code::Window) {
    return W == Width::Byte ? Fetch8<F>(cpu, code) : Fetch16<F>(cpu, code);
  } else {
    uint16_t value = SfcRead16(cpu.PBR | cpu.PC);
    cpu.PC = static_cast<uint16_t>(cpu.PC + 2);
    return value;
  }
}

// ---- Jumps: PC moves within the program bank -------------------------------------------------

// Ends the run loop's fast path after this instruction: its table entry then adds
// kSfcCheckedSteps to the cycles it returns (see cpu_table.cpp).
inline void StopRunLoop(Cursor& code) { code.leave = true; }

// From the window a jump only moves `at`, also to a target outside the window's page: `at` is
// then only compared with the window's bounds and turned back into PC. A target outside the
// fast path's part of the window stops the fast path; the run loop then runs checked steps, or
// opens the window at the new PC.
inline void LeaveFastPathUnlessIn(Cursor& code) {
  if (!SfcCpuInFastPath(code.at)) [[unlikely]]
    StopRunLoop(code);
}

template <Code F>
void Jump(Cpu& cpu, Cursor& code, uint16_t pc) {
  if constexpr (F == Code::Bus) {
    cpu.PC = pc;
  } else {
    code.at = reinterpret_cast<const uint8_t*>(cpu.window.origin + pc);
    LeaveFastPathUnlessIn(code);
  }
}

template <Code F>
void JumpRelative(Cpu& cpu, Cursor& code, int32_t offset) {
  if constexpr (F == Code::Bus) {
    cpu.PC = static_cast<uint16_t>(cpu.PC + offset);
  } else {
    // PC comes back out of `at` within the bank, so the target may lie past the bank's end.
    code.at = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(code.at) +
                                               static_cast<uintptr_t>(offset));
    LeaveFastPathUnlessIn(code);
  }
}

// Every change of PBR moves the code elsewhere and goes through here, with the new PC.
template <Code F>
void JumpLong(Cpu& cpu, Cursor& code, uint32_t bank, uint16_t pc) {
  cpu.PBR = bank << 16;
  if constexpr (F == Code::Bus) {
    cpu.PC = pc;
  } else {
    code.at = reinterpret_cast<const uint8_t*>(cpu.window.origin + pc);
    StopRunLoop(code);
  }
}

// An instruction that may change E, M or X, and WAI, end the run of the inner loop after them:
// `flag` is SfcModeChanged or SfcWaiting.
inline void LeaveLoop(Cursor& code, int32_t& flag) {
  flag = 1;
  StopRunLoop(code);
}

// ---- Stack: always bank 0, never confined to page 1 -----------------------------------------

inline void Push8(Cpu& cpu, uint8_t value) {
  SfcWrite8(cpu.S, value);
  cpu.S = static_cast<uint16_t>(cpu.S - 1);
}

inline void Push16(Cpu& cpu, uint16_t value) {
  SfcWrite16(static_cast<uint16_t>(cpu.S - 1), value);
  cpu.S = static_cast<uint16_t>(cpu.S - 2);
}

inline uint8_t Pull8(Cpu& cpu) {
  cpu.S = static_cast<uint16_t>(cpu.S + 1);
  return SfcRead8(cpu.S);
}

// Pulls read the low byte first, also from an I/O page.
inline uint16_t Pull16(Cpu& cpu) {
  cpu.S = static_cast<uint16_t>(cpu.S + 2);
  uint32_t address = static_cast<uint16_t>(cpu.S - 1);
  uint8_t low = SfcRead8(address);
  return static_cast<uint16_t>(low | (SfcRead8(address + 1) << 8));
}

// ---- Flags and registers ----------------------------------------------------------------------

// A result goes into `nz` sign-extended: its sign bit (7 or 15) reaches bit 31, and the low 16
// bits are zero exactly when the result is.
template <Width W>
void SetNZ(Cpu& cpu, uint32_t result) {
  if constexpr (W == Width::Byte) {
    cpu.nz = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(result)));
  } else {
    cpu.nz = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(result)));
  }
}

// Z alone, from a result of the width: N stays.
template <Width W>
void SetZ(Cpu& cpu, uint32_t result) {
  cpu.nz = (cpu.nz & ~kSfcNzZero) | (result & kMask<W>);
}

template <Reg R>
uint16_t& RegRef(Cpu& cpu) {
  static_assert(R != Reg::Zero);
  if constexpr (R == Reg::A) return cpu.A;
  if constexpr (R == Reg::X) return cpu.X;
  if constexpr (R == Reg::Y) return cpu.Y;
  if constexpr (R == Reg::S) return cpu.S;
  if constexpr (R == Reg::D) return cpu.D;
}

template <Reg R>
uint32_t RegGet(Cpu& cpu) {
  if constexpr (R == Reg::Zero) {
    return 0;
  } else {
    return RegRef<R>(cpu);
  }
}

// An 8-bit write keeps the high byte: B for the accumulator, 0 for an 8-bit index register. An
// index register's high byte is cleared whenever the index registers become 8 bits wide, so it
// is written as 0.
template <Width W, Reg R>
void RegSet(Cpu& cpu, uint32_t value) {
  uint16_t& reg = RegRef<R>(cpu);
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
    SfcCpuDirectPageAt();
    cpu.window.end = cpu.window.start;
  }
}

inline void ClearIndexHighIfNarrow(Cpu& cpu) {
  if (cpu.x != 0) {
    cpu.X &= 0xFF;
    cpu.Y &= 0xFF;
  }
}

// ---- Addressing modes: each fetches its operand and returns the 24-bit data address ---------

using Mode = uint32_t (*)(Cpu& cpu, Cursor& code);

// `Windowed`: the handler belongs to a window table that runs only while the direct-page window
// is open (see kSfcCpuWindowTables), so its data needs no test for the window.
template <Code F, bool Windowed = false>
uint32_t Dp(Cpu& cpu, Cursor& code) {
  return static_cast<uint16_t>(cpu.D + Fetch8<F>(cpu, code));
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
uint32_t DpX(Cpu& cpu, Cursor& code) {
  return static_cast<uint16_t>(cpu.D + Fetch8<F>(cpu, code) + cpu.X);
}
template <Code F>
uint32_t DpY(Cpu& cpu, Cursor& code) {
  return static_cast<uint16_t>(cpu.D + Fetch8<F>(cpu, code) + cpu.Y);
}

// Pointers in the direct page are read at D + n without wrapping: a sum past 0xFFFF reaches
// bank 1.
inline uint32_t ReadDpPointer(const Cpu& cpu, uint32_t offset) {
  return ReadDirect<Width::Word>(cpu, static_cast<uint32_t>(cpu.D) + offset);
}

// (dp)
template <Code F>
uint32_t DpInd(Cpu& cpu, Cursor& code) {
  return cpu.DBR | ReadDpPointer(cpu, Fetch8<F>(cpu, code));
}

// (dp,X)
template <Code F>
uint32_t DpIndX(Cpu& cpu, Cursor& code) {
  uint32_t pointer = static_cast<uint32_t>(cpu.D) + Fetch8<F>(cpu, code) + cpu.X;
  return cpu.DBR | SfcRead16(pointer);
}

// (dp),Y: the index carries into the bank.
template <Code F>
uint32_t DpIndY(Cpu& cpu, Cursor& code) {
  return ((cpu.DBR | ReadDpPointer(cpu, Fetch8<F>(cpu, code))) + cpu.Y) & kSfcAddressMask;
}

// [dp]: the bank byte of a long pointer wraps within bank 0.
template <Code F>
uint32_t DpIndLong(Cpu& cpu, Cursor& code) {
  uint32_t offset = Fetch8<F>(cpu, code);
  uint32_t bank = ReadDirect<Width::Byte>(cpu, static_cast<uint16_t>(cpu.D + offset + 2));
  return ReadDpPointer(cpu, offset) | (bank << 16);
}

// [dp],Y
template <Code F>
uint32_t DpIndLongY(Cpu& cpu, Cursor& code) {
  return (DpIndLong<F>(cpu, code) + cpu.Y) & kSfcAddressMask;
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
uint32_t Abs(Cpu& cpu, Cursor& code) {
  return cpu.DBR | Fetch16<F>(cpu, code);
}
// Absolute indexing wraps within the data bank.
template <Code F>
uint32_t AbsX(Cpu& cpu, Cursor& code) {
  return cpu.DBR | static_cast<uint16_t>(Fetch16<F>(cpu, code) + cpu.X);
}
template <Code F>
uint32_t AbsY(Cpu& cpu, Cursor& code) {
  return cpu.DBR | static_cast<uint16_t>(Fetch16<F>(cpu, code) + cpu.Y);
}

template <Code F>
uint32_t Long(Cpu& cpu, Cursor& code) {
  return Fetch24<F>(cpu, code);
}
template <Code F>
uint32_t LongX(Cpu& cpu, Cursor& code) {
  return (Fetch24<F>(cpu, code) + cpu.X) & kSfcAddressMask;
}

// sr,S
template <Code F>
uint32_t Sr(Cpu& cpu, Cursor& code) {
  return static_cast<uint16_t>(cpu.S + Fetch8<F>(cpu, code));
}

// (sr,S),Y: wraps within the data bank.
template <Code F>
uint32_t SrIndY(Cpu& cpu, Cursor& code) {
  uint32_t pointer = static_cast<uint32_t>(cpu.S) + Fetch8<F>(cpu, code);
  return cpu.DBR | static_cast<uint16_t>(SfcRead16(pointer) + cpu.Y);
}

template <>
inline constexpr bool kPointer<SrIndY<Code::Window>> = true;

// ---- Operations on a value read from memory ---------------------------------------------------

using Operand = void (*)(Cpu& cpu, uint32_t value);

template <Width W, Reg R>
void Load(Cpu& cpu, uint32_t value) {
  RegSet<W, R>(cpu, value);
  SetNZ<W>(cpu, value);
}

// The operand has the accumulator's width, so the logic operations leave B as it is.
template <Width W>
void Ora(Cpu& cpu, uint32_t value) {
  cpu.A = static_cast<uint16_t>(cpu.A | value);
  SetNZ<W>(cpu, cpu.A);
}
template <Width W>
void And(Cpu& cpu, uint32_t value) {
  cpu.A = static_cast<uint16_t>(cpu.A & (value | (0xFFFF & ~kMask<W>)));
  SetNZ<W>(cpu, cpu.A);
}
template <Width W>
void Eor(Cpu& cpu, uint32_t value) {
  cpu.A = static_cast<uint16_t>(cpu.A ^ value);
  SetNZ<W>(cpu, cpu.A);
}

// Decimal mode: `bits` wide, from the carry. Kept out of line, away from the binary common case.
uint32_t AddDecimal(Cpu& cpu, uint32_t a, uint32_t operand, bool subtract, int bits);

template <Width W>
inline void AddWithCarry(Cpu& cpu, uint32_t operand, bool subtract) {
  uint32_t a = cpu.A & kMask<W>;
  uint32_t result;
  if (cpu.d != 0) [[unlikely]] {
    result = AddDecimal(cpu, a, operand, subtract, kBits<W>);
  } else {
    uint32_t sum = a + operand + cpu.c;
    cpu.v = static_cast<uint8_t>((~(a ^ operand) & (a ^ sum) & kSign<W>) != 0);
    cpu.c = static_cast<uint8_t>(sum > kMask<W>);
    result = sum & kMask<W>;
  }
  Load<W, Reg::A>(cpu, result);
}

template <Width W>
void Adc(Cpu& cpu, uint32_t value) {
  AddWithCarry<W>(cpu, value, false);
}
template <Width W>
void Sbc(Cpu& cpu, uint32_t value) {
  AddWithCarry<W>(cpu, ~value & kMask<W>, true);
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
void Compare(Cpu& cpu, uint32_t value) {
  uint32_t reg = RegGet<R>(cpu) & kMask<W>;
  cpu.c = static_cast<uint8_t>(reg >= value);
  SetNZ<W>(cpu, (reg - value) & kMask<W>);
}

template <Width W>
void Bit(Cpu& cpu, uint32_t value) {
  // N from the operand's sign bit, shifted to bit 31; the bits below it that come along do not
  // reach the low 16.
  cpu.nz = (cpu.A & value & kMask<W>) | (value << (32 - kBits<W>));
  cpu.v = static_cast<uint8_t>((value & (kSign<W> >> 1)) != 0);
}

// BIT immediate changes only Z.
template <Width W>
void BitImm(Cpu& cpu, uint32_t value) {
  SetZ<W>(cpu, cpu.A & value);
}

// ---- Read-modify-write operations: value in, new value out ----------------------------------

using Modification = uint32_t (*)(Cpu& cpu, uint32_t value);

template <Width W>
uint32_t Asl(Cpu& cpu, uint32_t value) {
  cpu.c = static_cast<uint8_t>((value & kSign<W>) != 0);
  uint32_t result = (value << 1) & kMask<W>;
  SetNZ<W>(cpu, result);
  return result;
}

template <Width W>
uint32_t Lsr(Cpu& cpu, uint32_t value) {
  cpu.c = static_cast<uint8_t>(value & 1);
  uint32_t result = value >> 1;
  SetNZ<W>(cpu, result);
  return result;
}

template <Width W>
uint32_t Rol(Cpu& cpu, uint32_t value) {
  uint32_t result = ((value << 1) | cpu.c) & kMask<W>;
  cpu.c = static_cast<uint8_t>((value & kSign<W>) != 0);
  SetNZ<W>(cpu, result);
  return result;
}

template <Width W>
uint32_t Ror(Cpu& cpu, uint32_t value) {
  uint32_t result = (value >> 1) | (cpu.c != 0 ? kSign<W> : 0);
  cpu.c = static_cast<uint8_t>(value & 1);
  SetNZ<W>(cpu, result);
  return result;
}

template <Width W>
uint32_t Inc(Cpu& cpu, uint32_t value) {
  uint32_t result = (value + 1) & kMask<W>;
  SetNZ<W>(cpu, result);
  return result;
}

template <Width W>
uint32_t Dec(Cpu& cpu, uint32_t value) {
  uint32_t result = (value - 1) & kMask<W>;
  SetNZ<W>(cpu, result);
  return result;
}

template <Width W>
uint32_t Tsb(Cpu& cpu, uint32_t value) {
  SetZ<W>(cpu, cpu.A & value);
  return (value | cpu.A) & kMask<W>;
}

template <Width W>
uint32_t Trb(Cpu& cpu, uint32_t value) {
  SetZ<W>(cpu, cpu.A & value);
  return value & ~static_cast<uint32_t>(cpu.A) & kMask<W>;
}

// ---- Access patterns: one handler = pattern x mode x operation --------------------------------

template <Width W, Mode Address>
uint32_t ReadAt(const Cpu& cpu, uint32_t address) {
  if constexpr (kDirect<Address>) return ReadDirect<W>(cpu, address);
  return ReadData<W>(address);
}

template <Width W, Mode Address>
void WriteAt(const Cpu& cpu, uint32_t address, uint32_t value) {
  if constexpr (kDirect<Address>) {
    WriteDirect<W>(cpu, address, value);
  } else {
    WriteData<W>(address, value);
  }
}

// From the window, the data of a read, store or read-modify-write is taken in place only where
// that is all the access does: the storage of the direct-page window, of a RAM page, or of a ROM
// page for a read. Anything else (I/O, a store to ROM, a direct page without its window) hands
// the instruction over: the handler, having changed nothing yet, sets `code.handOver`, and the
// instruction runs again from its opcode through the bus (SfcCpuHandOver). Modes that read a
// pointer (kPointer) take their data through the bus in place instead.
template <Mode Address>
bool InPlace(const Cpu& cpu, uint32_t address, bool reading) {
  if constexpr (kWindowedDirect<Address>) return true;
  if constexpr (kDirect<Address>) return cpu.directOrigin != 0;
  uint32_t page = address >> kSfcPageShift;
  return (reading ? cpu.SfcPageData[page] : cpu.SfcPageWrite[page]) != nullptr;
}

template <Mode Address>
uint8_t* StorageAt(const Cpu& cpu, uint32_t address, bool reading) {
  if constexpr (kDirect<Address>) return reinterpret_cast<uint8_t*>(cpu.directOrigin + address);
  uint32_t page = address >> kSfcPageShift;
  uint8_t* storage = reading ? cpu.SfcPageData[page] : cpu.SfcPageWrite[page];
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
void Read(Cpu& cpu, Cursor& code) {
  if constexpr (F == Code::Window && kDecimal<Op>) {
    if (cpu.d != 0) [[unlikely]]
      return HandOver(code);
  }
  uint32_t address = Address(cpu, code);
  if constexpr (F == Code::Window && !kPointer<Address>) {
    if (!InPlace<Address>(cpu, address, true)) [[unlikely]]
      return HandOver(code);
    Op(cpu, TakeFrom<W>(StorageAt<Address>(cpu, address, true)));
  } else {
    Op(cpu, ReadAt<W, Address>(cpu, address));
  }
}

template <Code F, Width W, Operand Op>
void Immediate(Cpu& cpu, Cursor& code) {
  if constexpr (F == Code::Window && kDecimal<Op>) {
    if (cpu.d != 0) [[unlikely]]
      return HandOver(code);
  }
  Op(cpu, FetchImmediate<F, W>(cpu, code));
}

template <Code F, Width W, Mode Address, Reg R>
void Store(Cpu& cpu, Cursor& code) {
  uint32_t address = Address(cpu, code);
  if constexpr (F == Code::Window && !kPointer<Address>) {
    if (!InPlace<Address>(cpu, address, false)) [[unlikely]]
      return HandOver(code);
    PutInto<W>(StorageAt<Address>(cpu, address, false), RegGet<R>(cpu));
  } else {
    WriteAt<W, Address>(cpu, address, RegGet<R>(cpu));
  }
}

template <Code F, Width W, Mode Address, Modification Op>
void Modify(Cpu& cpu, Cursor& code) {
  uint32_t address = Address(cpu, code);
  if constexpr (F == Code::Window && !kPointer<Address>) {
    if (!InPlace<Address>(cpu, address, false)) [[unlikely]]
      return HandOver(code);
    uint8_t* data = StorageAt<Address>(cpu, address, false);
    PutInto<W>(data, Op(cpu, TakeFrom<W>(data)));
  } else {
    uint32_t value = ReadAt<W, Address>(cpu, address);
    WriteAt<W, Address>(cpu, address, Op(cpu, value));
  }
}

template <Width W, Reg R, Modification Op>
void ModifyReg(Cpu& cpu, Cursor&) {
  RegSet<W, R>(cpu, Op(cpu, RegGet<R>(cpu) & kMask<W>));
}

// Transfers take the destination's width. TCS and TXS set no flags.
template <Width W, Reg From, Reg To, bool SetsFlags = true>
void Transfer(Cpu& cpu, Cursor& code) {
  uint32_t value = RegGet<From>(cpu) & kMask<W>;
  RegSet<W, To>(cpu, value);
  if constexpr (SetsFlags) SetNZ<W>(cpu, value);
  if constexpr (To == Reg::D) StopRunLoop(code);
}

template <Width W, Reg R>
void Push(Cpu& cpu, Cursor&) {
  if constexpr (W == Width::Byte) {
    Push8(cpu, static_cast<uint8_t>(RegGet<R>(cpu)));
  } else {
    Push16(cpu, static_cast<uint16_t>(RegGet<R>(cpu)));
  }
}

template <Width W, Reg R>
void Pull(Cpu& cpu, Cursor& code) {
  uint32_t value = W == Width::Byte ? Pull8(cpu) : Pull16(cpu);
  Load<W, R>(cpu, value);
  if constexpr (R == Reg::D) StopRunLoop(code);
}

// ---- Branches -----------------------------------------------------------------------------------

// A branch or jump from the window just taken back to `code.at` may close a wait loop: unless
// it was rejected before, it leaves the fast path, and SfcCpuSettle looks at the loop (see
// driver/wait_loop.h).
inline void LeaveIfWaitLoop(Cpu& cpu, Cursor& code, const uint8_t* branch) {
  if (branch == cpu.waitLoop.rejected) return;
  cpu.waitBranch = branch;
  cpu.waitStart = code.at;
  cpu.waitCycles = kSfcCpuCycles[*branch] + code.cycles;
  StopRunLoop(code);
}

using Condition = bool (*)(const Cpu& cpu);

inline bool IfNegative(const Cpu& cpu) { return (cpu.nz & kSfcNzSign) != 0; }
inline bool IfOverflow(const Cpu& cpu) { return cpu.v != 0; }
inline bool IfCarry(const Cpu& cpu) { return cpu.c != 0; }
inline bool IfZero(const Cpu& cpu) { return (cpu.nz & kSfcNzZero) == 0; }
inline bool Always(const Cpu&) { return true; }

// A taken branch costs one cycle more; BRA is a branch that is always taken.
template <Code F, Condition Taken, bool Wanted>
void Branch(Cpu& cpu, Cursor& code) {
  const uint8_t* branch = F == Code::Window ? code.at - 1 : nullptr;  // the opcode
  auto offset = static_cast<int8_t>(Fetch8<F>(cpu, code));
  if (Taken(cpu) == Wanted) {
    JumpRelative<F>(cpu, code, offset);
    code.cycles += 1;
    if constexpr (F == Code::Window) {
      if (offset < 0 && offset >= -kSfcWaitLoopReach) LeaveIfWaitLoop(cpu, code, branch);
    }
  }
}

template <uint8_t SfcCpuRegisters::*Flag, uint8_t Value>
void SetFlag(Cpu& cpu, Cursor&) {
  cpu.*Flag = Value;
}

// ---- Block moves: one byte per execution; the opcode repeats until A runs out -------------

template <Code F, Width X, int Step>
void BlockMove(Cpu& cpu, Cursor& code) {
  uint32_t destination = static_cast<uint32_t>(Fetch8<F>(cpu, code)) << 16;
  uint32_t source = static_cast<uint32_t>(Fetch8<F>(cpu, code)) << 16;
  SfcWrite8(destination | cpu.Y, SfcRead8(source | cpu.X));
  cpu.DBR = destination;
  cpu.X = static_cast<uint16_t>((cpu.X + Step) & kMask<X>);
  cpu.Y = static_cast<uint16_t>((cpu.Y + Step) & kMask<X>);
  cpu.A = static_cast<uint16_t>(cpu.A - 1);
  if (cpu.A != 0xFFFF) JumpRelative<F>(cpu, code, -3);
}

}  // namespace sfc_cpu
