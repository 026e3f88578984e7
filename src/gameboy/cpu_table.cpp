// The two 256-entry dispatch tables of the GAMEBOY processor, composed from the pieces in
// cpu_ops.h. A row is {opcode, handler, length in bytes, clocks}. Clocks are 4 per machine
// cycle; conditional jumps, calls and returns charge one fixed count taken or not, and JR,
// JP, CALL, RET, RETI and RST are cheaper or dearer than on the chip (see the rows). STOP and
// the CB prefix count one byte: the second CB byte is fetched by the prefix itself and its
// row counts that byte.
//
// Operand legend: r = B C D E H L (HL) A by bits 0..2 (source) or 3..5 (destination);
// rr = BC DE HL SP by bits 4..5 (PUSH and POP: BC DE HL AF); n = byte, nn = word, e = signed byte.
#include <array>
#include <utility>

#include "gameboy/cpu_ops.h"
#include "gameboy/cpu_table.h"

// Defined beside the handlers that use it most: within its own file the compiler reaches it
// at a fixed offset from the code, without first loading its address.
GbCpuState GbCpu;

namespace {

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
    return {Op, GbHalt, 1, kGbHaltClocks};
  } else {
    constexpr uint8_t kClocks = (kDst == kGbOperandHl || kSrc == kGbOperandHl) ? 8 : 4;
    return {Op, GbLoad8<kDst, GbSrcReg<kSrc>>, 1, kClocks};
  }
}

// ALU operation by bits 3..5 of the opcode.
constexpr void (*kAluOps[8])(uint8_t) = {GbAluAdd, GbAluAdc, GbAluSub, GbAluSbc,
                                         GbAluAnd, GbAluXor, GbAluOr,  GbAluCp};

template <int Kind, uint8_t (*Src)()>
constexpr GbHandler AluHandler() { return GbAlu<kAluOps[Kind], Src>; }

template <int Op>
constexpr GbOpcodeRow AluBlockRow() {  // 0x80..0xBF: ALU A, r
  constexpr int kSrc = Op & 7;
  return {Op, AluHandler<(Op >> 3) & 7, GbSrcReg<kSrc>>(), 1, ClocksByOperand(kSrc, 4, 8)};
}

template <int Op>
constexpr GbOpcodeRow AluImmediateRow() {  // 0xC6, 0xCE, ... 0xFE: ALU A, n
  return {Op, AluHandler<(Op >> 3) & 7, GbSrcImm>(), 2, 8};
}

template <int Op>
constexpr GbOpcodeRow IncRow() {  // 0x04, 0x0C, ... 0x3C: INC r
  constexpr int kReg = (Op >> 3) & 7;
  return {Op, GbModify<GbInc, kReg>, 1, ClocksByOperand(kReg, 4, 12)};
}
template <int Op>
constexpr GbOpcodeRow DecRow() {  // 0x05, 0x0D, ... 0x3D: DEC r
  constexpr int kReg = (Op >> 3) & 7;
  return {Op, GbModify<GbDec, kReg>, 1, ClocksByOperand(kReg, 4, 12)};
}
template <int Op>
constexpr GbOpcodeRow LoadImmediateRow() {  // 0x06, 0x0E, ... 0x3E: LD r, n
  constexpr int kReg = (Op >> 3) & 7;
  return {Op, GbLoad8<kReg, GbSrcImm>, 2, ClocksByOperand(kReg, 8, 12)};
}

template <int Op>
constexpr GbOpcodeRow RestartRow() {  // 0xC7, 0xCF, ... 0xFF: RST (Op & 0x38)
  return {Op, GbRestart<static_cast<uint16_t>(Op & 0x38)>, 1, 32};
}

// The 16-bit families by bits 4..5.
template <int Op>
constexpr void PairRows(std::array<GbOpcodeRow, 256>& rows) {
  constexpr int kPair = (Op >> 4) & 3;
  constexpr int kStackPair = kPair == 3 ? kGbPairAf : kPair;
  rows[Op | 0x01] = {Op | 0x01, GbLoadPairImm<kPair>, 3, 12};
  rows[Op | 0x03] = {Op | 0x03, GbIncPair<kPair>, 1, 8};
  rows[Op | 0x09] = {Op | 0x09, GbAddHl<kPair>, 1, 8};
  rows[Op | 0x0B] = {Op | 0x0B, GbDecPair<kPair>, 1, 8};
  rows[0xC1 | Op] = {0xC1 | Op, GbPop<kStackPair>, 1, 12};
  rows[0xC5 | Op] = {0xC5 | Op, GbPush<kStackPair>, 1, 16};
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
    {0x00, GbNop, 1, 4},
    {0x02, GbStoreTo<GbAddrPair<kGbPairBc>, GbSrcReg<kGbRegA>>, 1, 8},
    {0x07, GbModify<GbAccumulatorKeepZ<GbRlc>, kGbRegA>, 1, 4},        // RLCA
    {0x08, GbStoreSp, 3, 20},                                           // LD (nn), SP
    {0x0A, GbLoadFrom<kGbRegA, GbAddrPair<kGbPairBc>>, 1, 8},
    {0x0F, GbModify<GbAccumulatorClearZ<GbRrc>, kGbRegA>, 1, 4},       // RRCA
    {0x10, GbStop, 1, 4},
    {0x12, GbStoreTo<GbAddrPair<kGbPairDe>, GbSrcReg<kGbRegA>>, 1, 8},
    {0x17, GbModify<GbAccumulatorKeepZ<GbRl>, kGbRegA>, 1, 4},         // RLA
    {0x18, GbJumpRelative<GbAlways>, 2, 8},
    {0x1A, GbLoadFrom<kGbRegA, GbAddrPair<kGbPairDe>>, 1, 8},
    {0x1F, GbModify<GbAccumulatorKeepZ<GbRr>, kGbRegA>, 1, 4},         // RRA
    {0x20, GbJumpRelative<GbCondNz>, 2, 8},
    {0x22, GbStoreTo<GbAddrHlInc, GbSrcReg<kGbRegA>>, 1, 8},           // LD (HL+), A
    {0x27, GbDaa, 1, 4},
    {0x28, GbJumpRelative<GbCondZ>, 2, 8},
    {0x2A, GbLoadFrom<kGbRegA, GbAddrHlInc>, 1, 8},
    {0x2F, GbCpl, 1, 4},
    {0x30, GbJumpRelative<GbCondNc>, 2, 8},
    {0x32, GbStoreTo<GbAddrHlDec, GbSrcReg<kGbRegA>>, 1, 8},           // LD (HL-), A
    {0x37, GbScf, 1, 4},
    {0x38, GbJumpRelative<GbCondC>, 2, 8},
    {0x3A, GbLoadFrom<kGbRegA, GbAddrHlDec>, 1, 8},
    {0x3F, GbCcf, 1, 4},
    {0xC0, GbReturn<GbCondNz>, 1, 8},
    {0xC2, GbJump<GbCondNz>, 3, 12},
    {0xC3, GbJump<GbAlways>, 3, 12},
    {0xC4, GbCall<GbCondNz>, 3, 12},
    {0xC8, GbReturn<GbCondZ>, 1, 8},
    {0xC9, GbReturn<GbAlways>, 1, 8},
    {0xCA, GbJump<GbCondZ>, 3, 12},
    {0xCB, GbPrefixCb, 1, 0},
    {0xCC, GbCall<GbCondZ>, 3, 12},
    {0xCD, GbCall<GbAlways>, 3, 12},
    {0xD0, GbReturn<GbCondNc>, 1, 8},
    {0xD2, GbJump<GbCondNc>, 3, 12},
    {0xD4, GbCall<GbCondNc>, 3, 12},
    {0xD8, GbReturn<GbCondC>, 1, 8},
    {0xD9, GbReturnEnable, 1, 8},                                       // RETI
    {0xDA, GbJump<GbCondC>, 3, 12},
    {0xDC, GbCall<GbCondC>, 3, 12},
    {0xE0, GbStoreTo<GbAddrHighImm, GbSrcReg<kGbRegA>>, 2, 12},        // LDH (n), A
    {0xE2, GbStoreTo<GbAddrHighC, GbSrcReg<kGbRegA>>, 1, 8},           // LD (C), A
    {0xE8, GbAddSp, 2, 16},
    {0xE9, GbJumpHl, 1, 4},
    {0xEA, GbStoreTo<GbAddrAbs, GbSrcReg<kGbRegA>>, 3, 16},
    {0xF0, GbLoadFrom<kGbRegA, GbAddrHighImm>, 2, 12},                 // LDH A, (n)
    {0xF2, GbLoadFrom<kGbRegA, GbAddrHighC>, 1, 8},                    // LD A, (C)
    {0xF3, GbDi, 1, 4},
    {0xF8, GbLoadHlSp, 2, 12},                                          // LD HL, SP + e
    {0xF9, GbLoadSpHl, 1, 8},
    {0xFA, GbLoadFrom<kGbRegA, GbAddrAbs>, 3, 16},
    {0xFB, GbEi, 1, 4},
};

// Fails to compile when two rows claim one opcode; empty slots get the undefined handler.
consteval std::array<GbOpcodeRow, 256> BuildMainTable() {
  std::array<GbOpcodeRow, 256> rows{};
  rows.fill(kUnset);
  [&]<int... I>(std::integer_sequence<int, I...>) {
    ((rows[0x40 + I] = LoadBlockRow<0x40 + I>()), ...);
    ((rows[0x80 + I] = AluBlockRow<0x80 + I>()), ...);
  }(std::make_integer_sequence<int, 64>{});
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (PairRows<I * 0x10>(rows), ...);
  }(std::make_integer_sequence<int, 4>{});
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (ColumnRows<I * 8>(rows), ...);
  }(std::make_integer_sequence<int, 8>{});
  for (const GbOpcodeRow& row : kNamedRows) {
    if (rows[row.opcode].opcode != kUnset.opcode) throw "two rows for one opcode";
    rows[row.opcode] = row;
  }
  for (int op = 0; op < 256; ++op) {
    if (rows[op].opcode == kUnset.opcode) rows[op] = {op, GbUndefined, 1, 0};
  }
  return rows;
}

// CB page: bits 6..7 pick the group (shift/rotate, BIT, RES, SET), bits 3..5 the shift kind
// or bit number, bits 0..2 the operand. Register forms cost 8 clocks, (HL) forms 16.
constexpr uint8_t (*kShiftOps[8])(uint8_t) = {GbRlc, GbRrc, GbRl,   GbRr,
                                              GbSla, GbSra, GbSwap, GbSrl};

template <int Op>
constexpr GbOpcodeRow CbRow() {
  constexpr int kReg = Op & 7, kField = (Op >> 3) & 7, kGroup = Op >> 6;
  constexpr uint8_t kClocks = ClocksByOperand(kReg, 8, 16);
  if constexpr (kGroup == 0) return {Op, GbModify<kShiftOps[kField], kReg>, 1, kClocks};
  else if constexpr (kGroup == 1) return {Op, GbBit<kField, kReg>, 1, kClocks};
  else if constexpr (kGroup == 2) return {Op, GbModify<GbRes<kField>, kReg>, 1, kClocks};
  else return {Op, GbModify<GbSet<kField>, kReg>, 1, kClocks};
}

consteval std::array<GbOpcodeRow, 256> BuildCbTable() {
  std::array<GbOpcodeRow, 256> rows{};
  [&]<int... I>(std::integer_sequence<int, I...>) {
    ((rows[I] = CbRow<I>()), ...);
  }(std::make_integer_sequence<int, 256>{});
  return rows;
}

constexpr std::array<GbOpcodeRow, 256> kMainTable = BuildMainTable();
constexpr std::array<GbOpcodeRow, 256> kCbTable = BuildCbTable();

// A row turned into one function: the row's length and clocks become constants of the code,
// so dispatch is a single indirect call and the handler is inlined behind it. The clocks are
// charged after the handler: while it runs, the budget says how far the instruction's start
// is from the next tick, which GbCpuCatchUp needs.
template <bool Cb, int Op>
void Execute() {
  constexpr GbOpcodeRow kRow = Cb ? kCbTable[Op] : kMainTable[Op];
  GbCpu.window.at += kRow.length;
  kRow.handler();
  GbCpu.GbCycleBudget -= kRow.clocks;
}

template <bool Cb>
consteval std::array<GbHandler, 256> BuildDispatch() {
  return []<int... I>(std::integer_sequence<int, I...>) {
    return std::array<GbHandler, 256>{Execute<Cb, I>...};
  }(std::make_integer_sequence<int, 256>{});
}

constexpr std::array<GbHandler, 256> kCbDispatch = BuildDispatch<true>();

}  // namespace

constexpr std::array<GbHandler, 256> GbOpcodeDispatch = BuildDispatch<false>();

void GbPrefixCb() { kCbDispatch[*GbCpu.window.at](); }
