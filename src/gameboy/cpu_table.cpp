// The two 256-entry dispatch tables of the GAMEBOY processor, composed from the pieces in
// cpu_ops.h. A row is {opcode, handler, length in bytes, clocks}. Clocks are 4 per machine
// cycle; conditional jumps, calls and returns charge one fixed count taken or not, and JR,
// JP, CALL, RET, RETI and RST are cheaper or dearer than on the chip (see the rows). STOP and
// the CB prefix count one byte: the second CB byte is fetched by the prefix itself and its
// row counts that byte.
//
// Legend: Load<r, source> and Read<r, address> load a register, Store<address, source>,
// Modify<op, r> reads and writes back, Alu<op, source>; sources Reg<r>, Imm; addresses
// AtPair<rr>, AtHlInc (HL+), AtHlDec (HL-), Abs (nn), HighImm (0xFF00 + n), HighC (0xFF00 + C).
// Operand fields: r = B C D E H L (HL) A by bits 0..2 (source) or 3..5 (destination);
// rr = BC DE HL SP by bits 4..5 (PUSH and POP: BC DE HL AF); n = byte, nn = word, e = signed byte.
#include <array>
#include <utility>

#include "gameboy/cpu_ops.h"
#include "gameboy/cpu_table.h"

namespace {

using namespace gb_cpu;

struct GbOpcodeRow {
  int opcode;
  GbHandler handler;
  uint8_t length;
  uint8_t clocks;
};

// The (HL) operand costs the memory access on top of the register form.
constexpr uint8_t ClocksByOperand(int reg, uint8_t regClocks, uint8_t memClocks) {
  return reg == kGbOperandHl ? memClocks : regClocks;
}

// Opcodes whose bit fields name their operands: generated, never written out one by one.
template <int Op>
constexpr GbOpcodeRow LoadBlockRow() {  // 0x40..0x7F: LD r, r' (0x76 is HALT)
  constexpr int kDst = (Op >> 3) & 7, kSrc = Op & 7;
  if constexpr (Op == 0x76) {
    return {Op, Halt, 1, kGbHaltClocks};
  } else {
    constexpr uint8_t kClocks = (kDst == kGbOperandHl || kSrc == kGbOperandHl) ? 8 : 4;
    return {Op, Load<kDst, Reg<kSrc>>, 1, kClocks};
  }
}

// ALU operation by bits 3..5 of the opcode.
constexpr void (*kAluOps[8])(GbMachine&, uint8_t) = {Add, Adc, Sub, Sbc, And, Xor, Or, Cp};

template <int Kind, uint8_t (*Src)(GbMachine&)>
constexpr GbHandler AluHandler() {
  return Alu<kAluOps[Kind], Src>;
}

template <int Op>
constexpr GbOpcodeRow AluBlockRow() {  // 0x80..0xBF: ALU A, r
  constexpr int kSrc = Op & 7;
  return {Op, AluHandler<(Op >> 3) & 7, Reg<kSrc>>(), 1, ClocksByOperand(kSrc, 4, 8)};
}

template <int Op>
constexpr GbOpcodeRow AluImmediateRow() {  // 0xC6, 0xCE, ... 0xFE: ALU A, n
  return {Op, AluHandler<(Op >> 3) & 7, Imm>(), 2, 8};
}

template <int Op>
constexpr GbOpcodeRow IncRow() {  // 0x04, 0x0C, ... 0x3C: INC r
  constexpr int kReg = (Op >> 3) & 7;
  return {Op, Modify<Inc, kReg>, 1, ClocksByOperand(kReg, 4, 12)};
}
template <int Op>
constexpr GbOpcodeRow DecRow() {  // 0x05, 0x0D, ... 0x3D: DEC r
  constexpr int kReg = (Op >> 3) & 7;
  return {Op, Modify<Dec, kReg>, 1, ClocksByOperand(kReg, 4, 12)};
}
template <int Op>
constexpr GbOpcodeRow LoadImmediateRow() {  // 0x06, 0x0E, ... 0x3E: LD r, n
  constexpr int kReg = (Op >> 3) & 7;
  return {Op, Load<kReg, Imm>, 2, ClocksByOperand(kReg, 8, 12)};
}

template <int Op>
constexpr GbOpcodeRow RestartRow() {  // 0xC7, 0xCF, ... 0xFF: RST (Op & 0x38)
  return {Op, Rst<static_cast<uint16_t>(Op & 0x38)>, 1, 32};
}

// The 16-bit families by bits 4..5.
template <int Op>
constexpr void PairRows(std::array<GbOpcodeRow, 256>& rows) {
  constexpr int kPair = (Op >> 4) & 3;
  constexpr int kStackPair = kPair == 3 ? kAf : kPair;
  rows[Op | 0x01] = {Op | 0x01, LoadPair<kPair>, 3, 12};
  rows[Op | 0x03] = {Op | 0x03, IncPair<kPair>, 1, 8};
  rows[Op | 0x09] = {Op | 0x09, AddHl<kPair>, 1, 8};
  rows[Op | 0x0B] = {Op | 0x0B, DecPair<kPair>, 1, 8};
  rows[0xC1 | Op] = {0xC1 | Op, Pop<kStackPair>, 1, 12};
  rows[0xC5 | Op] = {0xC5 | Op, Push<kStackPair>, 1, 16};
}

template <int Op>
constexpr void ColumnRows(std::array<GbOpcodeRow, 256>& rows) {  // Op = 8k
  rows[Op | 0x04] = IncRow<Op | 0x04>();
  rows[Op | 0x05] = DecRow<Op | 0x05>();
  rows[Op | 0x06] = LoadImmediateRow<Op | 0x06>();
  rows[0xC6 | Op] = AluImmediateRow<0xC6 | Op>();
  rows[0xC7 | Op] = RestartRow<0xC7 | Op>();
}

constexpr GbOpcodeRow kUnset{-1, nullptr, 0, 0};

// The irregular opcodes, one row each, in opcode order.
constexpr GbOpcodeRow kNamedRows[] = {
    {0x00, Nop, 1, 4},
    {0x02, Store<AtPair<kBc>, Reg<kGbRegA>>, 1, 8},
    {0x07, Modify<KeepZ<Rlc>, kGbRegA>, 1, 4},  // RLCA
    {0x08, StoreSp, 3, 20},                     // LD (nn), SP
    {0x0A, Read<kGbRegA, AtPair<kBc>>, 1, 8},
    {0x0F, Modify<ClearZ<Rrc>, kGbRegA>, 1, 4},  // RRCA
    {0x10, GbStop, 1, 4},
    {0x12, Store<AtPair<kDe>, Reg<kGbRegA>>, 1, 8},
    {0x17, Modify<KeepZ<Rl>, kGbRegA>, 1, 4},  // RLA
    {0x18, Jr<Always>, 2, 8},
    {0x1A, Read<kGbRegA, AtPair<kDe>>, 1, 8},
    {0x1F, Modify<KeepZ<Rr>, kGbRegA>, 1, 4},  // RRA
    {0x20, Jr<IfNz>, 2, 8},
    {0x22, Store<AtHlInc, Reg<kGbRegA>>, 1, 8},  // LD (HL+), A
    {0x27, Daa, 1, 4},
    {0x28, Jr<IfZ>, 2, 8},
    {0x2A, Read<kGbRegA, AtHlInc>, 1, 8},
    {0x2F, Cpl, 1, 4},
    {0x30, Jr<IfNc>, 2, 8},
    {0x32, Store<AtHlDec, Reg<kGbRegA>>, 1, 8},  // LD (HL-), A
    {0x37, Scf, 1, 4},
    {0x38, Jr<IfC>, 2, 8},
    {0x3A, Read<kGbRegA, AtHlDec>, 1, 8},
    {0x3F, Ccf, 1, 4},
    {0xC0, Ret<IfNz>, 1, 8},
    {0xC2, Jp<IfNz>, 3, 12},
    {0xC3, Jp<Always>, 3, 12},
    {0xC4, Call<IfNz>, 3, 12},
    {0xC8, Ret<IfZ>, 1, 8},
    {0xC9, Ret<Always>, 1, 8},
    {0xCA, Jp<IfZ>, 3, 12},
    {0xCB, GbPrefixCb, 1, 0},
    {0xCC, Call<IfZ>, 3, 12},
    {0xCD, Call<Always>, 3, 12},
    {0xD0, Ret<IfNc>, 1, 8},
    {0xD2, Jp<IfNc>, 3, 12},
    {0xD4, Call<IfNc>, 3, 12},
    {0xD8, Ret<IfC>, 1, 8},
    {0xD9, Reti, 1, 8},  // RETI
    {0xDA, Jp<IfC>, 3, 12},
    {0xDC, Call<IfC>, 3, 12},
    {0xE0, Store<HighImm, Reg<kGbRegA>>, 2, 12},  // LDH (n), A
    {0xE2, Store<HighC, Reg<kGbRegA>>, 1, 8},     // LD (C), A
    {0xE8, AddSp, 2, 16},
    {0xE9, JpHl, 1, 4},
    {0xEA, Store<Abs, Reg<kGbRegA>>, 3, 16},
    {0xF0, Read<kGbRegA, HighImm>, 2, 12},  // LDH A, (n)
    {0xF2, Read<kGbRegA, HighC>, 1, 8},     // LD A, (C)
    {0xF3, Di, 1, 4},
    {0xF8, LoadHlSp, 2, 12},  // LD HL, SP + e
    {0xF9, LoadSpHl, 1, 8},
    {0xFA, Read<kGbRegA, Abs>, 3, 16},
    {0xFB, Ei, 1, 4},
};

// Fails to compile when two rows claim one opcode; empty slots get the undefined handler.
consteval std::array<GbOpcodeRow, 256> BuildMainTable() {
  std::array<GbOpcodeRow, 256> rows{};
  rows.fill(kUnset);
  [&]<int... I>(std::integer_sequence<int, I...>) {
    ((rows[0x40 + I] = LoadBlockRow<0x40 + I>()), ...);
    ((rows[0x80 + I] = AluBlockRow<0x80 + I>()), ...);
  }
  (std::make_integer_sequence<int, 64>{});
  [&]<int... I>(std::integer_sequence<int, I...>) { (PairRows<I * 0x10>(rows), ...); }
  (std::make_integer_sequence<int, 4>{});
  [&]<int... I>(std::integer_sequence<int, I...>) { (ColumnRows<I * 8>(rows), ...); }
  (std::make_integer_sequence<int, 8>{});
  for (const GbOpcodeRow& row : kNamedRows) {
    if (rows[row.opcode].opcode != kUnset.opcode) throw "two rows for one opcode";
    rows[row.opcode] = row;
  }
  for (int op = 0; op < 256; ++op) {
    if (rows[op].opcode == kUnset.opcode) rows[op] = {op, Undefined, 1, 0};
  }
  return rows;
}

// CB page: bits 6..7 pick the group (shift/rotate, BIT, RES, SET), bits 3..5 the shift kind
// or bit number, bits 0..2 the operand. Register forms cost 8 clocks, (HL) forms 16.
constexpr uint8_t (*kShiftOps[8])(GbMachine&, uint8_t) = {Rlc, Rrc, Rl, Rr, Sla, Sra, Swap, Srl};

template <int Op>
constexpr GbOpcodeRow CbRow() {
  constexpr int kReg = Op & 7, kField = (Op >> 3) & 7, kGroup = Op >> 6;
  constexpr uint8_t kClocks = ClocksByOperand(kReg, 8, 16);
  if constexpr (kGroup == 0)
    return {Op, Modify<kShiftOps[kField], kReg>, 1, kClocks};
  else if constexpr (kGroup == 1)
    return {Op, Bit<kField, kReg>, 1, kClocks};
  else if constexpr (kGroup == 2)
    return {Op, Modify<Res<kField>, kReg>, 1, kClocks};
  else
    return {Op, Modify<Set<kField>, kReg>, 1, kClocks};
}

consteval std::array<GbOpcodeRow, 256> BuildCbTable() {
  std::array<GbOpcodeRow, 256> rows{};
  [&]<int... I>(std::integer_sequence<int, I...>) { ((rows[I] = CbRow<I>()), ...); }
  (std::make_integer_sequence<int, 256>{});
  return rows;
}

constexpr std::array<GbOpcodeRow, 256> kMainTable = BuildMainTable();
constexpr std::array<GbOpcodeRow, 256> kCbTable = BuildCbTable();

// A row turned into one function: the row's length and clocks become constants of the code,
// so dispatch is a single indirect call and the handler is inlined behind it. The clocks are
// charged after the handler: while it runs, the budget says how far the instruction's start
// is from the next tick, which GbCpuCatchUp needs.
template <bool Cb, int Op>
void Execute(GbMachine& m) {
  constexpr GbOpcodeRow kRow = Cb ? kCbTable[Op] : kMainTable[Op];
  m.cpu.window.at += kRow.length;
  kRow.handler(m);
  m.cpu.cycleBudget -= kRow.clocks;
}

template <bool Cb>
consteval std::array<GbHandler, 256> BuildDispatch() {
  return []<int... I>(std::integer_sequence<int, I...>) {
    return std::array<GbHandler, 256>{Execute<Cb, I>...};
  }
  (std::make_integer_sequence<int, 256>{});
}

constexpr std::array<GbHandler, 256> kCbDispatch = BuildDispatch<true>();

// The full model's clocks for a jump, call or return that jumps, over its row's: the chip
// charges JR 12, JP 16, CALL 24, RET and RETI 16, RET cc 20 and RST 16 then (RST's row is
// dearer: it gets clocks back).
constexpr int TakenExtra(int op) {
  switch (op) {
    case 0x18: case 0x20: case 0x28: case 0x30: case 0x38:  // JR
    case 0xC2: case 0xC3: case 0xCA: case 0xD2: case 0xDA:  // JP
      return 4;
    case 0xC4: case 0xCC: case 0xCD: case 0xD4: case 0xDC:  // CALL
    case 0xC0: case 0xC8: case 0xD0: case 0xD8:             // RET cc
      return 12;
    case 0xC9: case 0xD9:  // RET, RETI
      return 8;
    default:
      return (op & 0xC7) == 0xC7 ? -16 : 0;  // RST
  }
}

// A row run as in the plug-in model, then charged the difference when it jumped: when PC is
// not the next instruction's.
template <int Op>
void ExecuteFull(GbMachine& m) {
  constexpr int kExtra = TakenExtra(Op);
  if constexpr (kExtra == 0) {
    Execute<false, Op>(m);
  } else {
    auto next = static_cast<uint16_t>(GbCpuPcNow(m) + kMainTable[Op].length);
    Execute<false, Op>(m);
    if (GbCpuPcNow(m) != next) m.cpu.cycleBudget -= kExtra;
  }
}

constexpr std::array<GbHandler, 256> kFullDispatch =
    []<int... I>(std::integer_sequence<int, I...>) {
      return std::array<GbHandler, 256>{ExecuteFull<I>...};
    }(std::make_integer_sequence<int, 256>{});

}  // namespace

constexpr std::array<GbHandler, 256> kGbOpcodeDispatch = BuildDispatch<false>();

void GbCpuExecuteFull(GbMachine& m) { kFullDispatch[*m.cpu.window.at](m); }

void GbPrefixCb(GbMachine& m) { kCbDispatch[*m.cpu.window.at](m); }

namespace {

consteval std::array<uint8_t, 256> Clocks(const std::array<GbOpcodeRow, 256>& rows) {
  std::array<uint8_t, 256> clocks{};
  for (int op = 0; op < 256; ++op) clocks[op] = rows[op].clocks;
  return clocks;
}

}  // namespace

constexpr std::array<uint8_t, 256> kGbCpuCycles = Clocks(kMainTable);
constexpr std::array<uint8_t, 256> kGbCpuCbCycles = Clocks(kCbTable);
