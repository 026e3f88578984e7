// The HuC6280 opcode map: one row per opcode, in opcode order, with its composition and the
// cycles it is charged; and the T-mode rows for the instruction that follows SET.
//
// Legend: Read<mode, op> loads an operand, Store<mode, reg>, Modify<mode, op> reads and writes
// back, ModifyReg<reg, op> works on a register; modes Imm, Zp, ZpX, ZpY, Abs, AbsX, AbsY,
// IndX = (zp,X), IndY = (zp),Y, Ind = (zp). Cycles are charged in full by each instruction (no
// page-crossing penalties, no extra cycle in decimal mode). Branches are charged 2 and add 1
// when taken (BRA is a flat 4); BBRn/BBSn 6, plus 2 when taken; block moves 17, plus 6 per
// byte of their length operand. Slots without a row are the undefined opcodes: they log and act
// as one-byte, 5-cycle instructions.
#include "pce/cpu_table.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#include "pce/cpu_ops.h"

namespace {

using namespace pce_cpu;

constexpr Reg A = &PceCpuState::A;
constexpr Reg X = &PceCpuState::X;
constexpr Reg Y = &PceCpuState::Y;
constexpr Reg S = &PceCpuState::S;
constexpr Reg Zero = nullptr;  // STZ stores 0

constexpr auto Tii = BlockMove<BlockStep::kUp, BlockStep::kUp>;
constexpr auto Tdd = BlockMove<BlockStep::kDown, BlockStep::kDown>;
constexpr auto Tin = BlockMove<BlockStep::kUp, BlockStep::kFixed>;
constexpr auto Tia = BlockMove<BlockStep::kUp, BlockStep::kAlternate>;
constexpr auto Tai = BlockMove<BlockStep::kAlternate, BlockStep::kUp>;
constexpr int32_t kBlockCycles = 17;
constexpr int32_t kUndefinedCycles = 5;

// What a row names: a piece that returns the next opcode's position, or one whose cost varies
// and returns it with the cycles beyond the row's.
struct Piece {
  const uint8_t* (*fixed)(PceMachine&, const uint8_t*) = nullptr;
  CpuNext (*varying)(PceMachine&, const uint8_t*) = nullptr;
  bool varies = false;
  constexpr Piece() = default;
  constexpr Piece(const uint8_t* (*piece)(PceMachine&, const uint8_t*)) : fixed(piece) {}
  constexpr Piece(CpuNext (*piece)(PceMachine&, const uint8_t*))
      : varying(piece), varies(true) {}
};

struct Row {
  uint8_t opcode;
  Piece handler;
  int32_t cycles;
};

// Every opcode but RMBn, SMBn, BBRn and BBSn, which BitRows adds.
constexpr Row kRows[] = {
    {0x00, Brk, 8},
    {0x01, Read<IndX, Ora>, 7},
    {0x02, Swap<X, Y>, 3},         // SXY
    {0x03, StoreVideoPort<0>, 4},  // ST0
    {0x04, Modify<Zp, Tsb>, 6},
    {0x05, Read<Zp, Ora>, 4},
    {0x06, Modify<Zp, Asl>, 6},
    {0x08, Php, 3},
    {0x09, Read<Imm, Ora>, 2},
    {0x0A, ModifyReg<A, Asl>, 2},
    {0x0C, Modify<Abs, Tsb>, 7},
    {0x0D, Read<Abs, Ora>, 5},
    {0x0E, Modify<Abs, Asl>, 7},
    {0x10, Branch<IfNegative, false>, kBranchCycles},  // BPL
    {0x11, Read<IndY, Ora>, 7},
    {0x12, Read<Ind, Ora>, 7},
    {0x13, StoreVideoPort<2>, 4},  // ST1
    {0x14, Modify<Zp, Trb>, 6},
    {0x15, Read<ZpX, Ora>, 4},
    {0x16, Modify<ZpX, Asl>, 6},
    {0x18, SetFlag<&PceCpuState::flagC, 0>, 2},  // CLC
    {0x19, Read<AbsY, Ora>, 5},
    {0x1A, ModifyReg<A, Inc>, 2},
    {0x1C, Modify<Abs, Trb>, 7},
    {0x1D, Read<AbsX, Ora>, 5},
    {0x1E, Modify<AbsX, Asl>, 7},
    {0x20, Jsr, 7},
    {0x21, Read<IndX, And>, 7},
    {0x22, Swap<A, X>, 3},         // SAX
    {0x23, StoreVideoPort<3>, 4},  // ST2
    {0x24, Read<Zp, Bit>, 4},
    {0x25, Read<Zp, And>, 4},
    {0x26, Modify<Zp, Rol>, 6},
    {0x28, Plp, 3},
    {0x29, Read<Imm, And>, 2},
    {0x2A, ModifyReg<A, Rol>, 2},
    {0x2C, Read<Abs, Bit>, 5},
    {0x2D, Read<Abs, And>, 5},
    {0x2E, Modify<Abs, Rol>, 7},
    {0x30, Branch<IfNegative, true>, kBranchCycles},  // BMI
    {0x31, Read<IndY, And>, 7},
    {0x32, Read<Ind, And>, 7},
    {0x34, Read<ZpX, Bit>, 4},
    {0x35, Read<ZpX, And>, 4},
    {0x36, Modify<ZpX, Rol>, 6},
    {0x38, SetFlag<&PceCpuState::flagC, 1>, 2},  // SEC
    {0x39, Read<AbsY, And>, 5},
    {0x3A, ModifyReg<A, Dec>, 2},
    {0x3C, Read<AbsX, Bit>, 5},
    {0x3D, Read<AbsX, And>, 5},
    {0x3E, Modify<AbsX, Rol>, 7},
    {0x40, Rti, 7},
    {0x41, Read<IndX, Eor>, 7},
    {0x42, Swap<A, Y>, 3},  // SAY
    {0x43, Tma, 4},
    {0x44, Bsr, 8},
    {0x45, Read<Zp, Eor>, 4},
    {0x46, Modify<Zp, Lsr>, 6},
    {0x48, Push<A>, 3},
    {0x49, Read<Imm, Eor>, 2},
    {0x4A, ModifyReg<A, Lsr>, 2},
    {0x4C, Jmp, kJmpCycles},
    {0x4D, Read<Abs, Eor>, 5},
    {0x4E, Modify<Abs, Lsr>, 7},
    {0x50, Branch<IfOverflow, false>, kBranchCycles},  // BVC
    {0x51, Read<IndY, Eor>, 7},
    {0x52, Read<Ind, Eor>, 7},
    {0x53, Tam, 5},
    {0x54, SpeedSwitch, 0},  // CSL
    {0x55, Read<ZpX, Eor>, 4},
    {0x56, Modify<ZpX, Lsr>, 6},
    {0x58, SetFlag<&PceCpuState::flagI, 0>, 2},  // CLI
    {0x59, Read<AbsY, Eor>, 5},
    {0x5A, Push<Y>, 3},
    {0x5D, Read<AbsX, Eor>, 5},
    {0x5E, Modify<AbsX, Lsr>, 7},
    {0x60, Rts, 7},
    {0x61, Read<IndX, Adc>, 7},
    {0x62, Clear<A>, 2},         // CLA
    {0x64, Store<Zp, Zero>, 4},  // STZ
    {0x65, Read<Zp, Adc>, 4},
    {0x66, Modify<Zp, Ror>, 6},
    {0x68, Pull<A>, 3},
    {0x69, Read<Imm, Adc>, 2},
    {0x6A, ModifyReg<A, Ror>, 2},
    {0x6C, JmpInd<nullptr>, 7},  // JMP (abs)
    {0x6D, Read<Abs, Adc>, 5},
    {0x6E, Modify<Abs, Ror>, 7},
    {0x70, Branch<IfOverflow, true>, kBranchCycles},  // BVS
    {0x71, Read<IndY, Adc>, 7},
    {0x72, Read<Ind, Adc>, 7},
    {0x73, Tii, kBlockCycles},
    {0x74, Store<ZpX, Zero>, 4},  // STZ
    {0x75, Read<ZpX, Adc>, 4},
    {0x76, Modify<ZpX, Ror>, 6},
    {0x78, SetFlag<&PceCpuState::flagI, 1>, 2},  // SEI
    {0x79, Read<AbsY, Adc>, 5},
    {0x7A, Pull<Y>, 3},
    {0x7C, JmpInd<X>, 7},  // JMP (abs,X)
    {0x7D, Read<AbsX, Adc>, 5},
    {0x7E, Modify<AbsX, Ror>, 7},
    {0x80, Bra, kBraCycles},
    {0x81, Store<IndX, A>, 7},
    {0x82, Clear<X>, 2},  // CLX
    {0x83, Tst<Zp>, 7},
    {0x84, Store<Zp, Y>, 4},
    {0x85, Store<Zp, A>, 4},
    {0x86, Store<Zp, X>, 4},
    {0x88, ModifyReg<Y, Dec>, 2},
    {0x89, Read<Imm, Bit>, 2},
    {0x8A, Transfer<X, A>, 2},
    {0x8C, Store<Abs, Y>, 5},
    {0x8D, Store<Abs, A>, 5},
    {0x8E, Store<Abs, X>, 5},
    {0x90, Branch<IfCarry, false>, kBranchCycles},  // BCC
    {0x91, Store<IndY, A>, 7},
    {0x92, Store<Ind, A>, 7},
    {0x93, Tst<Abs>, 8},
    {0x94, Store<ZpX, Y>, 4},
    {0x95, Store<ZpX, A>, 4},
    {0x96, Store<ZpY, X>, 4},
    {0x98, Transfer<Y, A>, 2},
    {0x99, Store<AbsY, A>, 5},
    {0x9A, Transfer<X, S, false>, 2},
    {0x9C, Store<Abs, Zero>, 5},  // STZ
    {0x9D, Store<AbsX, A>, 5},
    {0x9E, Store<AbsX, Zero>, 5},  // STZ
    {0xA0, Read<Imm, LoadReg<Y>>, 2},
    {0xA1, Read<IndX, LoadReg<A>>, 7},
    {0xA2, Read<Imm, LoadReg<X>>, 2},
    {0xA3, Tst<ZpX>, 7},
    {0xA4, Read<Zp, LoadReg<Y>>, 4},
    {0xA5, Read<Zp, LoadReg<A>>, 4},
    {0xA6, Read<Zp, LoadReg<X>>, 4},
    {0xA8, Transfer<A, Y>, 2},
    {0xA9, Read<Imm, LoadReg<A>>, 2},
    {0xAA, Transfer<A, X>, 2},
    {0xAC, Read<Abs, LoadReg<Y>>, 5},
    {0xAD, Read<Abs, LoadReg<A>>, 5},
    {0xAE, Read<Abs, LoadReg<X>>, 5},
    {0xB0, Branch<IfCarry, true>, kBranchCycles},  // BCS
    {0xB1, Read<IndY, LoadReg<A>>, 7},
    {0xB2, Read<Ind, LoadReg<A>>, 7},
    {0xB3, Tst<AbsX>, 8},
    {0xB4, Read<ZpX, LoadReg<Y>>, 4},
    {0xB5, Read<ZpX, LoadReg<A>>, 4},
    {0xB6, Read<ZpY, LoadReg<X>>, 4},
    {0xB8, SetFlag<&PceCpuState::flagV, 0>, 2},  // CLV
    {0xB9, Read<AbsY, LoadReg<A>>, 5},
    {0xBA, Transfer<S, X>, 2},
    {0xBC, Read<AbsX, LoadReg<Y>>, 5},
    {0xBD, Read<AbsX, LoadReg<A>>, 5},
    {0xBE, Read<AbsY, LoadReg<X>>, 5},
    {0xC0, Read<Imm, Compare<Y>>, 2},
    {0xC1, Read<IndX, Compare<A>>, 7},
    {0xC2, Clear<Y>, 2},  // CLY
    {0xC3, Tdd, kBlockCycles},
    {0xC4, Read<Zp, Compare<Y>>, 4},
    {0xC5, Read<Zp, Compare<A>>, 4},
    {0xC6, Modify<Zp, Dec>, 6},
    {0xC8, ModifyReg<Y, Inc>, 2},
    {0xC9, Read<Imm, Compare<A>>, 2},
    {0xCA, ModifyReg<X, Dec>, 2},
    {0xCC, Read<Abs, Compare<Y>>, 5},
    {0xCD, Read<Abs, Compare<A>>, 5},
    {0xCE, Modify<Abs, Dec>, 7},
    {0xD0, Branch<IfZero, false>, kBranchCycles},  // BNE
    {0xD1, Read<IndY, Compare<A>>, 7},
    {0xD2, Read<Ind, Compare<A>>, 7},
    {0xD3, Tin, kBlockCycles},
    {0xD4, SpeedSwitch, 0},  // CSH
    {0xD5, Read<ZpX, Compare<A>>, 4},
    {0xD6, Modify<ZpX, Dec>, 6},
    {0xD8, SetFlag<&PceCpuState::flagD, 0>, 2},  // CLD
    {0xD9, Read<AbsY, Compare<A>>, 5},
    {0xDA, Push<X>, 3},
    {0xDD, Read<AbsX, Compare<A>>, 5},
    {0xDE, Modify<AbsX, Dec>, 7},
    {0xE0, Read<Imm, Compare<X>>, 2},
    {0xE1, Read<IndX, Sbc>, 7},
    {0xE3, Tia, kBlockCycles},
    {0xE4, Read<Zp, Compare<X>>, 4},
    {0xE5, Read<Zp, Sbc>, 4},
    {0xE6, Modify<Zp, Inc>, 6},
    {0xE8, ModifyReg<X, Inc>, 2},
    {0xE9, Read<Imm, Sbc>, 2},
    {0xEA, Nop, 2},
    {0xEC, Read<Abs, Compare<X>>, 5},
    {0xED, Read<Abs, Sbc>, 5},
    {0xEE, Modify<Abs, Inc>, 7},
    {0xF0, Branch<IfZero, true>, kBranchCycles},  // BEQ
    {0xF1, Read<IndY, Sbc>, 7},
    {0xF2, Read<Ind, Sbc>, 7},
    {0xF3, Tai, kBlockCycles},
    {0xF4, Set, 2},
    {0xF5, Read<ZpX, Sbc>, 4},
    {0xF6, Modify<ZpX, Inc>, 6},
    {0xF8, SetFlag<&PceCpuState::flagD, 1>, 2},  // SED
    {0xF9, Read<AbsY, Sbc>, 5},
    {0xFA, Pull<X>, 3},
    {0xFD, Read<AbsX, Sbc>, 5},
    {0xFE, Modify<AbsX, Inc>, 7},
};

// RMBn, SMBn, BBRn and BBSn carry the bit number n in bits 4..6 of the opcode, where their
// handlers read it.
consteval std::array<Row, 32> BitRows() {
  std::array<Row, 32> rows{};
  std::size_t i = 0;
  for (int n = 0; n < 8; ++n) {
    auto opcode = [n](int low) { return static_cast<uint8_t>(low | n << 4); };
    rows[i++] = {opcode(0x07), ChangeBit<false>, 7};                   // RMBn zp
    rows[i++] = {opcode(0x0F), BranchOnBit<false>, kBitBranchCycles};  // BBRn zp, rel
    rows[i++] = {opcode(0x87), ChangeBit<true>, 7};                    // SMBn zp
    rows[i++] = {opcode(0x8F), BranchOnBit<true>, kBitBranchCycles};   // BBSn zp, rel
  }
  return rows;
}

// T mode: ORA, AND, EOR and ADC in their nine modes operate on the zero-page byte at X, with
// the cycles of their normal form.
constexpr Row kTModeRows[] = {
    {0x01, ReadT<IndX, Ora>, 7}, {0x05, ReadT<Zp, Ora>, 4},   {0x09, ReadT<Imm, Ora>, 2},
    {0x0D, ReadT<Abs, Ora>, 5},  {0x11, ReadT<IndY, Ora>, 7}, {0x12, ReadT<Ind, Ora>, 7},
    {0x15, ReadT<ZpX, Ora>, 4},  {0x19, ReadT<AbsY, Ora>, 5}, {0x1D, ReadT<AbsX, Ora>, 5},
    {0x21, ReadT<IndX, And>, 7}, {0x25, ReadT<Zp, And>, 4},   {0x29, ReadT<Imm, And>, 2},
    {0x2D, ReadT<Abs, And>, 5},  {0x31, ReadT<IndY, And>, 7}, {0x32, ReadT<Ind, And>, 7},
    {0x35, ReadT<ZpX, And>, 4},  {0x39, ReadT<AbsY, And>, 5}, {0x3D, ReadT<AbsX, And>, 5},
    {0x41, ReadT<IndX, Eor>, 7}, {0x45, ReadT<Zp, Eor>, 4},   {0x49, ReadT<Imm, Eor>, 2},
    {0x4D, ReadT<Abs, Eor>, 5},  {0x51, ReadT<IndY, Eor>, 7}, {0x52, ReadT<Ind, Eor>, 7},
    {0x55, ReadT<ZpX, Eor>, 4},  {0x59, ReadT<AbsY, Eor>, 5}, {0x5D, ReadT<AbsX, Eor>, 5},
    {0x61, ReadT<IndX, Adc>, 7}, {0x65, ReadT<Zp, Adc>, 4},   {0x69, ReadT<Imm, Adc>, 2},
    {0x6D, ReadT<Abs, Adc>, 5},  {0x71, ReadT<IndY, Adc>, 7}, {0x72, ReadT<Ind, Adc>, 7},
    {0x75, ReadT<ZpX, Adc>, 4},  {0x79, ReadT<AbsY, Adc>, 5}, {0x7D, ReadT<AbsX, Adc>, 5},
};

constexpr std::size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);
constexpr std::size_t kTModeRowCount = sizeof(kTModeRows) / sizeof(kTModeRows[0]);

// The rows in opcode order must be strictly increasing: no duplicate, no row out of place.
template <std::size_t kCount>
consteval void CheckOrder(const Row (&rows)[kCount]) {
  for (std::size_t i = 1; i < kCount; ++i) {
    if (rows[i].opcode <= rows[i - 1].opcode) throw "opcode rows must be unique and in order";
  }
}

// kRows and BitRows together, in opcode order.
consteval std::array<Row, kRowCount + 32> AllRows() {
  CheckOrder(kRows);
  std::array<Row, kRowCount + 32> all{};
  std::size_t count = 0;
  for (const Row& row : kRows) all[count++] = row;
  for (const Row& row : BitRows()) {
    std::size_t i = count++;
    for (; i > 0 && all[i - 1].opcode > row.opcode; --i) all[i] = all[i - 1];
    if (i > 0 && all[i - 1].opcode == row.opcode) throw "a bit row takes an opcode of kRows";
    all[i] = row;
  }
  return all;
}

constexpr auto kAllRows = AllRows();
// Every opcode but the 22 undefined ones.
static_assert(kAllRows.size() == 256 - 22);

// What the table holds for a row: the piece with its cycle count as a constant.
template <auto kPiece, int32_t kCycles>
CpuNext Execute(PceMachine& m, const uint8_t* at) {
  if constexpr (std::is_same_v<decltype(kPiece(m, at)), CpuNext>) {
    CpuNext next = kPiece(m, at);
    return {next.cycles + kCycles, next.at};
  } else {
    return {kCycles, kPiece(m, at)};
  }
}

template <const auto& kRows, std::size_t kRow>
consteval PceCpuHandler Entry() {
  constexpr Row row = kRows[kRow];
  if constexpr (row.handler.varies) {
    return Execute<row.handler.varying, row.cycles>;
  } else {
    return Execute<row.handler.fixed, row.cycles>;
  }
}

// Fills the slots without a row with the undefined opcode.
template <std::size_t... kRow>
consteval std::array<PceCpuHandler, 256> BuildTable(std::index_sequence<kRow...>) {
  std::array<PceCpuHandler, 256> table{};
  for (auto& entry : table) entry = Execute<Undefined, kUndefinedCycles>;
  ((table[kAllRows[kRow].opcode] = Entry<kAllRows, kRow>()), ...);
  return table;
}

// T mode leaves every other slot null: those instructions run normally.
template <std::size_t... kRow>
consteval std::array<PceCpuHandler, 256> BuildTModeTable(std::index_sequence<kRow...>) {
  CheckOrder(kTModeRows);
  for (const Row& row : kTModeRows) {
    bool sameCycles = false;
    for (const Row& normal : kAllRows) {
      if (normal.opcode == row.opcode) sameCycles = normal.cycles == row.cycles;
    }
    if (!sameCycles) throw "T mode charges the cycles of the normal instruction";
  }
  std::array<PceCpuHandler, 256> table{};
  ((table[kTModeRows[kRow].opcode] = Entry<kTModeRows, kRow>()), ...);
  return table;
}

consteval std::array<int8_t, 256> BuildCycles() {
  std::array<int8_t, 256> cycles{};
  for (const Row& row : kAllRows) cycles[row.opcode] = static_cast<int8_t>(row.cycles);
  return cycles;
}

}  // namespace

const std::array<int8_t, 256> kPceCpuCycles = BuildCycles();
const std::array<PceCpuHandler, 256> kPceCpuOps =
    BuildTable(std::make_index_sequence<kAllRows.size()>());
const std::array<PceCpuHandler, 256> kPceCpuTModeOps =
    BuildTModeTable(std::make_index_sequence<kTModeRowCount>());
