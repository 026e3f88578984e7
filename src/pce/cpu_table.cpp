// The HuC6280 opcode map: one row per opcode with its handler and the cycles it is charged.
//
// Legend: imm #n; zp; zpx zp,X; zpy zp,Y; abs; absx abs,X; absy abs,Y; izx (zp,X); izy (zp),Y;
// iz (zp). Branches are charged 2 and add 1 when taken (BRA is a flat 4); BBRn/BBSn 6, plus 2
// when taken; block moves 17, plus 6 per byte of their length operand. Rows left empty are the
// undefined opcodes: they log and act as one-byte, 5-cycle instructions.
#include "pce/cpu_table.h"

#include <utility>

#include "pce/cpu_ops.h"

namespace {

using S = PceCpuState;
constexpr PceReg kA = &S::A;
constexpr PceReg kX = &S::X;
constexpr PceReg kY = &S::Y;
constexpr PceReg kS = &S::S;
constexpr PceReg kC = &S::FlagC;
constexpr PceReg kI = &S::FlagI;
constexpr PceReg kD = &S::FlagD;
constexpr PceReg kV = &S::FlagV;

constexpr int32_t kUndefinedCycles = 5;

// The nine operand modes that ORA, AND, EOR, ADC, STA, LDA, CMP and SBC share, at fixed offsets
// from their group's base opcode, with the cycles of each.
template <class Visit>
constexpr void PceForEachGroupMode(Visit visit) {
  visit.template operator()<PceAddrZpIndX>(0x01, 7);
  visit.template operator()<PceAddrZp>(0x05, 4);
  visit.template operator()<PceAddrImm>(0x09, 2);
  visit.template operator()<PceAddrAbs>(0x0D, 5);
  visit.template operator()<PceAddrZpIndY>(0x11, 7);
  visit.template operator()<PceAddrZpInd>(0x12, 7);
  visit.template operator()<PceAddrZpX>(0x15, 4);
  visit.template operator()<PceAddrAbsY>(0x19, 5);
  visit.template operator()<PceAddrAbsX>(0x1D, 5);
}

struct TableBuilder {
  PceOpTableType rows{};
  // Which rows are filled: function addresses cannot be compared in every constant evaluation
  // (sanitizer builds), so the builder keeps its own record.
  std::array<bool, 256> used{};

  // A second row for the same opcode is a mistake in the table: refuse it at compile time.
  constexpr void Add(int opcode, void (*handler)(), int32_t cycles) {
    if (used[opcode]) throw "duplicate opcode row";
    used[opcode] = true;
    rows[opcode] = {handler, cycles};
  }

  template <PceValueOp Op>
  constexpr void AddReadGroup(int base) {
    PceForEachGroupMode([&]<class Mode>(int offset, int32_t cycles) {
      Add(base + offset, PceOpRead<Mode, Op>, cycles);
    });
  }

  // Read-modify-write group at base: zp +6, zpx +16, abs +0E, absx +1E; its register form
  // (on A) has an opcode of its own.
  template <PceModifyOp Op>
  constexpr void AddModifyGroup(int base, int accumulatorOpcode) {
    Add(base + 0x06, PceOpModify<PceAddrZp, Op>, 6);
    Add(base + 0x16, PceOpModify<PceAddrZpX, Op>, 6);
    Add(base + 0x0E, PceOpModify<PceAddrAbs, Op>, 7);
    Add(base + 0x1E, PceOpModify<PceAddrAbsX, Op>, 7);
    Add(accumulatorOpcode, PceOpModifyRegister<kA, Op>, 2);
  }

  // LDX/LDY at base: imm +0, zp +4, zp-indexed +14, abs +0C, abs-indexed +1C. STX/STY are
  // their zp, zp-indexed and abs forms less 0x20; CPX/CPY take imm, zp and abs at their own
  // base. The two indexed modes name the register that indexes this one.
  template <PceReg Reg, class ZpIndexed, class AbsIndexed>
  constexpr void AddIndexRegisterGroup(int base, int compareBase) {
    constexpr int kStoreDistance = 0x20;
    Add(base + 0x00, PceOpRead<PceAddrImm, PceLoadRegister<Reg>>, 2);
    Add(base + 0x04, PceOpRead<PceAddrZp, PceLoadRegister<Reg>>, 4);
    Add(base + 0x14, PceOpRead<ZpIndexed, PceLoadRegister<Reg>>, 4);
    Add(base + 0x0C, PceOpRead<PceAddrAbs, PceLoadRegister<Reg>>, 5);
    Add(base + 0x1C, PceOpRead<AbsIndexed, PceLoadRegister<Reg>>, 5);
    Add(base + 0x04 - kStoreDistance, PceOpStore<PceAddrZp, PceRegisterValue<Reg>>, 4);
    Add(base + 0x14 - kStoreDistance, PceOpStore<ZpIndexed, PceRegisterValue<Reg>>, 4);
    Add(base + 0x0C - kStoreDistance, PceOpStore<PceAddrAbs, PceRegisterValue<Reg>>, 5);
    Add(compareBase + 0x00, PceOpRead<PceAddrImm, PceCompare<Reg>>, 2);
    Add(compareBase + 0x04, PceOpRead<PceAddrZp, PceCompare<Reg>>, 4);
    Add(compareBase + 0x0C, PceOpRead<PceAddrAbs, PceCompare<Reg>>, 5);
  }

  // BBRn/BBSn and RMBn/SMBn carry the bit number in the opcode's high nibble.
  template <int... Bit>
  constexpr void AddBitRows(std::integer_sequence<int, Bit...>) {
    (Add(0x0F + 0x10 * Bit, PceOpBranchOnBit<Bit, false>, 6), ...);
    (Add(0x8F + 0x10 * Bit, PceOpBranchOnBit<Bit, true>, 6), ...);
    (Add(0x07 + 0x10 * Bit, PceOpModify<PceAddrZp, PceChangeBit<Bit, false>>, 7), ...);
    (Add(0x87 + 0x10 * Bit, PceOpModify<PceAddrZp, PceChangeBit<Bit, true>>, 7), ...);
  }

  constexpr void FillUndefined() {
    for (int opcode = 0; opcode < 256; ++opcode) {
      if (!used[opcode]) rows[opcode] = {PceOpUndefined, kUndefinedCycles};
    }
  }
};

consteval PceOpTableType BuildOpTable() {
  TableBuilder t;
  t.AddReadGroup<PceAccumulate<PceAluOra>>(0x00);
  t.AddReadGroup<PceAccumulate<PceAluAnd>>(0x20);
  t.AddReadGroup<PceAccumulate<PceAluEor>>(0x40);
  t.AddReadGroup<PceAccumulate<PceAluAdc>>(0x60);
  t.AddReadGroup<PceLoadRegister<kA>>(0xA0);
  t.AddReadGroup<PceCompare<kA>>(0xC0);
  t.AddReadGroup<PceAccumulate<PceAluSbc>>(0xE0);
  PceForEachGroupMode([&]<class Mode>(int offset, int32_t cycles) {
    if constexpr (Mode::kSpace != PceSpace::kImmediate) {
      t.Add(0x80 + offset, PceOpStore<Mode, PceRegisterValue<kA>>, cycles);
    }
  });
  t.AddBitRows(std::make_integer_sequence<int, 8>());

  t.AddModifyGroup<PceAsl>(0x00, 0x0A);
  t.AddModifyGroup<PceRol>(0x20, 0x2A);
  t.AddModifyGroup<PceLsr>(0x40, 0x4A);
  t.AddModifyGroup<PceRor>(0x60, 0x6A);
  t.AddModifyGroup<PceDec>(0xC0, 0x3A);
  t.AddModifyGroup<PceInc>(0xE0, 0x1A);

  // Index registers: LDX indexes by Y, LDY by X.
  t.AddIndexRegisterGroup<kX, PceAddrZpY, PceAddrAbsY>(0xA2, 0xE0);
  t.AddIndexRegisterGroup<kY, PceAddrZpX, PceAddrAbsX>(0xA0, 0xC0);
  // STZ, then INX, DEX, INY, DEY.
  t.Add(0x64, PceOpStore<PceAddrZp, PceZeroByte>, 4);
  t.Add(0x74, PceOpStore<PceAddrZpX, PceZeroByte>, 4);
  t.Add(0x9C, PceOpStore<PceAddrAbs, PceZeroByte>, 5);
  t.Add(0x9E, PceOpStore<PceAddrAbsX, PceZeroByte>, 5);
  t.Add(0xE8, PceOpModifyRegister<kX, PceInc>, 2);
  t.Add(0xCA, PceOpModifyRegister<kX, PceDec>, 2);
  t.Add(0xC8, PceOpModifyRegister<kY, PceInc>, 2);
  t.Add(0x88, PceOpModifyRegister<kY, PceDec>, 2);

  // Bit tests.
  t.Add(0x89, PceOpRead<PceAddrImm, PceBit>, 2);
  t.Add(0x24, PceOpRead<PceAddrZp, PceBit>, 4);
  t.Add(0x34, PceOpRead<PceAddrZpX, PceBit>, 4);
  t.Add(0x2C, PceOpRead<PceAddrAbs, PceBit>, 5);
  t.Add(0x3C, PceOpRead<PceAddrAbsX, PceBit>, 5);
  t.Add(0x04, PceOpModify<PceAddrZp, PceTestAndChange<true>>, 6);
  t.Add(0x0C, PceOpModify<PceAddrAbs, PceTestAndChange<true>>, 7);
  t.Add(0x14, PceOpModify<PceAddrZp, PceTestAndChange<false>>, 6);
  t.Add(0x1C, PceOpModify<PceAddrAbs, PceTestAndChange<false>>, 7);
  t.Add(0x83, PceOpTest<PceAddrZp>, 7);
  t.Add(0xA3, PceOpTest<PceAddrZpX>, 7);
  t.Add(0x93, PceOpTest<PceAddrAbs>, 8);
  t.Add(0xB3, PceOpTest<PceAddrAbsX>, 8);

  // Branches.
  t.Add(0x10, PceOpBranch<PceIfNegative<false>, 1>, 2);
  t.Add(0x30, PceOpBranch<PceIfNegative<true>, 1>, 2);
  t.Add(0x50, PceOpBranch<PceIfFlag<kV, false>, 1>, 2);
  t.Add(0x70, PceOpBranch<PceIfFlag<kV, true>, 1>, 2);
  t.Add(0x90, PceOpBranch<PceIfFlag<kC, false>, 1>, 2);
  t.Add(0xB0, PceOpBranch<PceIfFlag<kC, true>, 1>, 2);
  t.Add(0xD0, PceOpBranch<PceIfZero<false>, 1>, 2);
  t.Add(0xF0, PceOpBranch<PceIfZero<true>, 1>, 2);
  t.Add(0x80, PceOpBranch<PceAlways, 0>, 4);

  // Jumps, calls, returns.
  t.Add(0x00, PceOpBreak, 8);
  t.Add(0x20, PceOpCall, 7);
  t.Add(0x40, PceOpReturnFromInterrupt, 7);
  t.Add(0x44, PceOpBranchToSubroutine, 8);
  t.Add(0x4C, PceOpJump, 4);
  t.Add(0x60, PceOpReturn, 7);
  t.Add(0x6C, PceOpJumpIndirect<nullptr>, 7);
  t.Add(0x7C, PceOpJumpIndirect<kX>, 7);

  // Stack.
  t.Add(0x08, PceOpPushStatus, 3);
  t.Add(0x28, PceOpPullStatus, 3);
  t.Add(0x48, PceOpPush<kA>, 3);
  t.Add(0x68, PceOpPull<kA>, 3);
  t.Add(0xDA, PceOpPush<kX>, 3);
  t.Add(0xFA, PceOpPull<kX>, 3);
  t.Add(0x5A, PceOpPush<kY>, 3);
  t.Add(0x7A, PceOpPull<kY>, 3);

  // Register transfers, swaps and clears.
  t.Add(0xAA, PceOpTransfer<kA, kX, true>, 2);
  t.Add(0x8A, PceOpTransfer<kX, kA, true>, 2);
  t.Add(0xA8, PceOpTransfer<kA, kY, true>, 2);
  t.Add(0x98, PceOpTransfer<kY, kA, true>, 2);
  t.Add(0xBA, PceOpTransfer<kS, kX, true>, 2);
  t.Add(0x9A, PceOpTransfer<kX, kS, false>, 2);
  t.Add(0x02, PceOpSwap<kX, kY>, 3);
  t.Add(0x22, PceOpSwap<kA, kX>, 3);
  t.Add(0x42, PceOpSwap<kA, kY>, 3);
  t.Add(0x62, PceOpClear<kA>, 2);
  t.Add(0x82, PceOpClear<kX>, 2);
  t.Add(0xC2, PceOpClear<kY>, 2);

  // Flags.
  t.Add(0x18, PceOpSetFlag<kC, 0>, 2);
  t.Add(0x38, PceOpSetFlag<kC, 1>, 2);
  t.Add(0x58, PceOpSetFlag<kI, 0>, 2);
  t.Add(0x78, PceOpSetFlag<kI, 1>, 2);
  t.Add(0xB8, PceOpSetFlag<kV, 0>, 2);
  t.Add(0xD8, PceOpSetFlag<kD, 0>, 2);
  t.Add(0xF8, PceOpSetFlag<kD, 1>, 2);

  // HuC6280 additions.
  t.Add(0x03, PceOpStoreVideoPort<0>, 4);
  t.Add(0x13, PceOpStoreVideoPort<2>, 4);
  t.Add(0x23, PceOpStoreVideoPort<3>, 4);
  t.Add(0x43, PceOpTransferFromMpr, 4);
  t.Add(0x53, PceOpTransferToMpr, 5);
  t.Add(0x54, PceOpNothing, 0);  // CSL: the machine keeps one speed
  t.Add(0xD4, PceOpNothing, 0);  // CSH
  t.Add(0xEA, PceOpNothing, 2);  // NOP
  t.Add(0xF4, PceOpSetT, 2);
  t.Add(0x73, PceOpBlockTransfer<PceBlockStep::kUp, PceBlockStep::kUp>, 17);           // TII
  t.Add(0xC3, PceOpBlockTransfer<PceBlockStep::kDown, PceBlockStep::kDown>, 17);       // TDD
  t.Add(0xD3, PceOpBlockTransfer<PceBlockStep::kUp, PceBlockStep::kFixed>, 17);        // TIN
  t.Add(0xE3, PceOpBlockTransfer<PceBlockStep::kUp, PceBlockStep::kAlternate>, 17);    // TIA
  t.Add(0xF3, PceOpBlockTransfer<PceBlockStep::kAlternate, PceBlockStep::kUp>, 17);    // TAI

  t.FillUndefined();
  return t.rows;
}

// T mode: ORA, AND, EOR and ADC in their nine modes operate on the zero-page byte at X. Each
// keeps the cycles of its normal form.
consteval PceOpTableType BuildTModeTable(const PceOpTableType& normal) {
  TableBuilder t;
  auto addGroup = [&]<PceAlu Alu>(int base) {
    PceForEachGroupMode([&]<class Mode>(int offset, int32_t) {
      t.Add(base + offset, PceOpReadT<Mode, Alu>, normal[base + offset].cycles);
    });
  };
  addGroup.template operator()<PceAluOra>(0x00);
  addGroup.template operator()<PceAluAnd>(0x20);
  addGroup.template operator()<PceAluEor>(0x40);
  addGroup.template operator()<PceAluAdc>(0x60);
  return t.rows;
}

}  // namespace

namespace {
constexpr PceOpTableType kOpTable = BuildOpTable();
}  // namespace

const PceOpTableType PceOpTable = kOpTable;
const PceOpTableType PceTModeTable = BuildTModeTable(kOpTable);
