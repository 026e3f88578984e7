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

using S = PceRegs;
constexpr PceReg kA = &S::A;
constexpr PceReg kX = &S::X;
constexpr PceReg kY = &S::Y;

constexpr int32_t kUndefinedCycles = 5;

// The nine operand modes that ORA, AND, EOR, ADC, STA, LDA, CMP and SBC share, at fixed offsets
// from their group's base opcode, with the cycles of each.
template <class Visit>
constexpr void PceForEachGroupMode(Visit visit) {
  visit.template operator()<PceAddrZpIndX, 7>(0x01);
  visit.template operator()<PceAddrZp, 4>(0x05);
  visit.template operator()<PceAddrImm, 2>(0x09);
  visit.template operator()<PceAddrAbs, 5>(0x0D);
  visit.template operator()<PceAddrZpIndY, 7>(0x11);
  visit.template operator()<PceAddrZpInd, 7>(0x12);
  visit.template operator()<PceAddrZpX, 4>(0x15);
  visit.template operator()<PceAddrAbsY, 5>(0x19);
  visit.template operator()<PceAddrAbsX, 5>(0x1D);
}

// A row runs the instruction's body, then charges its cycles, the count a compile-time
// constant. Charging after the body lets the subtraction's own sign decide the slice end: the
// row that exhausts the budget lowers the run loop's limit, and the loop needs no budget test of
// its own.
template <PceBody Body, int32_t Cycles>
[[gnu::always_inline]] inline const uint8_t* PceCharge(const uint8_t* at, PceRegs& r) {
  const uint8_t* next = Body(at, r);
  if ((r.CycleBudget -= Cycles) < 0) [[unlikely]] r.runLimit = PceCpu.codeEnd - kPcePageSize;
  return next;
}

// The table's handler: the row on the processor record.
template <PceBody Body, int32_t Cycles>
const uint8_t* PceRow(const uint8_t* at) {
  return PceCharge<Body, Cycles>(at, PceCpu);
}

struct TableBuilder {
  PceOpTableType rows{};
  // Which rows are filled: function addresses cannot be compared in every constant evaluation
  // (sanitizer builds), so the builder keeps its own record.
  std::array<bool, 256> used{};

  // A second row for the same opcode is a mistake in the table: refuse it at compile time.
  template <PceBody Body, int32_t Cycles, bool HandsOver = false>
  constexpr void Add(int opcode) {
    if (used[opcode]) throw "duplicate opcode row";
    used[opcode] = true;
    rows[opcode] = {PceRow<Body, Cycles>, Cycles, Body, HandsOver};
  }

  // Branches repeat their cycles when they spin on themselves, so the body knows them too.
  template <bool (*Condition)(const PceRegs&), int32_t Cycles, int32_t TakenExtra>
  constexpr void AddBranch(int opcode) {
    Add<PceOpBranch<Condition, Cycles, TakenExtra>, Cycles>(opcode);
  }

  template <PceValueOp Op>
  constexpr void AddReadGroup(int base) {
    PceForEachGroupMode([&]<class Mode, int32_t Cycles>(int offset) {
      Add<PceOpRead<Mode, Op>, Cycles>(base + offset);
    });
  }

  // Read-modify-write group at base: zp +6, zpx +16, abs +0E, absx +1E; its register form
  // (on A) has an opcode of its own.
  template <PceModifyOp Op>
  constexpr void AddModifyGroup(int base, int accumulatorOpcode) {
    Add<PceOpModify<PceAddrZp, Op>, 6>(base + 0x06);
    Add<PceOpModify<PceAddrZpX, Op>, 6>(base + 0x16);
    Add<PceOpModify<PceAddrAbs, Op>, 7>(base + 0x0E);
    Add<PceOpModify<PceAddrAbsX, Op>, 7>(base + 0x1E);
    Add<PceOpModifyRegister<kA, Op>, 2>(accumulatorOpcode);
  }

  // LDX/LDY at base: imm +0, zp +4, zp-indexed +14, abs +0C, abs-indexed +1C. STX/STY are
  // their zp, zp-indexed and abs forms less 0x20; CPX/CPY take imm, zp and abs at their own
  // base. The two indexed modes name the register that indexes this one.
  template <PceReg Reg, class ZpIndexed, class AbsIndexed>
  constexpr void AddIndexRegisterGroup(int base, int compareBase) {
    constexpr int kStoreDistance = 0x20;
    Add<PceOpRead<PceAddrImm, PceLoadRegister<Reg>>, 2>(base + 0x00);
    Add<PceOpRead<PceAddrZp, PceLoadRegister<Reg>>, 4>(base + 0x04);
    Add<PceOpRead<ZpIndexed, PceLoadRegister<Reg>>, 4>(base + 0x14);
    Add<PceOpRead<PceAddrAbs, PceLoadRegister<Reg>>, 5>(base + 0x0C);
    Add<PceOpRead<AbsIndexed, PceLoadRegister<Reg>>, 5>(base + 0x1C);
    Add<PceOpStore<PceAddrZp, PceRegisterValue<Reg>>, 4>(base + 0x04 - kStoreDistance);
    Add<PceOpStore<ZpIndexed, PceRegisterValue<Reg>>, 4>(base + 0x14 - kStoreDistance);
    Add<PceOpStore<PceAddrAbs, PceRegisterValue<Reg>>, 5>(base + 0x0C - kStoreDistance);
    Add<PceOpRead<PceAddrImm, PceCompare<Reg>>, 2>(compareBase + 0x00);
    Add<PceOpRead<PceAddrZp, PceCompare<Reg>>, 4>(compareBase + 0x04);
    Add<PceOpRead<PceAddrAbs, PceCompare<Reg>>, 5>(compareBase + 0x0C);
  }

  // BBRn/BBSn and RMBn/SMBn carry the bit number in the opcode's high nibble.
  template <int... Bit>
  constexpr void AddBitRows(std::integer_sequence<int, Bit...>) {
    (Add<PceOpBranchOnBit<Bit, false, 6>, 6>(0x0F + 0x10 * Bit), ...);
    (Add<PceOpBranchOnBit<Bit, true, 6>, 6>(0x8F + 0x10 * Bit), ...);
    (Add<PceOpModify<PceAddrZp, PceChangeBit<Bit, false>>, 7>(0x07 + 0x10 * Bit), ...);
    (Add<PceOpModify<PceAddrZp, PceChangeBit<Bit, true>>, 7>(0x87 + 0x10 * Bit), ...);
  }

  constexpr void FillUndefined() {
    for (int opcode = 0; opcode < 256; ++opcode) {
      if (!used[opcode]) {
        rows[opcode] = {PceRow<PceOpUndefined, kUndefinedCycles>, kUndefinedCycles, PceOpUndefined,
                        true};
      }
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
  PceForEachGroupMode([&]<class Mode, int32_t Cycles>(int offset) {
    if constexpr (Mode::kSpace != PceSpace::kImmediate) {
      t.Add<PceOpStore<Mode, PceRegisterValue<kA>>, Cycles>(0x80 + offset);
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
  t.Add<PceOpStore<PceAddrZp, PceZeroByte>, 4>(0x64);
  t.Add<PceOpStore<PceAddrZpX, PceZeroByte>, 4>(0x74);
  t.Add<PceOpStore<PceAddrAbs, PceZeroByte>, 5>(0x9C);
  t.Add<PceOpStore<PceAddrAbsX, PceZeroByte>, 5>(0x9E);
  t.Add<PceOpModifyRegister<kX, PceInc>, 2>(0xE8);
  t.Add<PceOpModifyRegister<kX, PceDec>, 2>(0xCA);
  t.Add<PceOpModifyRegister<kY, PceInc>, 2>(0xC8);
  t.Add<PceOpModifyRegister<kY, PceDec>, 2>(0x88);

  // Bit tests.
  t.Add<PceOpRead<PceAddrImm, PceBit>, 2>(0x89);
  t.Add<PceOpRead<PceAddrZp, PceBit>, 4>(0x24);
  t.Add<PceOpRead<PceAddrZpX, PceBit>, 4>(0x34);
  t.Add<PceOpRead<PceAddrAbs, PceBit>, 5>(0x2C);
  t.Add<PceOpRead<PceAddrAbsX, PceBit>, 5>(0x3C);
  t.Add<PceOpModify<PceAddrZp, PceTestAndChange<true>>, 6>(0x04);
  t.Add<PceOpModify<PceAddrAbs, PceTestAndChange<true>>, 7>(0x0C);
  t.Add<PceOpModify<PceAddrZp, PceTestAndChange<false>>, 6>(0x14);
  t.Add<PceOpModify<PceAddrAbs, PceTestAndChange<false>>, 7>(0x1C);
  t.Add<PceOpTest<PceAddrZp>, 7>(0x83);
  t.Add<PceOpTest<PceAddrZpX>, 7>(0xA3);
  t.Add<PceOpTest<PceAddrAbs>, 8>(0x93);
  t.Add<PceOpTest<PceAddrAbsX>, 8>(0xB3);

  // Branches.
  t.AddBranch<PceIfNegative<false>, 2, 1>(0x10);
  t.AddBranch<PceIfNegative<true>, 2, 1>(0x30);
  t.AddBranch<PceIfRecordFlag<&PceCpuState::FlagV, false>, 2, 1>(0x50);
  t.AddBranch<PceIfRecordFlag<&PceCpuState::FlagV, true>, 2, 1>(0x70);
  t.AddBranch<PceIfRecordFlag<&PceCpuState::FlagC, false>, 2, 1>(0x90);
  t.AddBranch<PceIfRecordFlag<&PceCpuState::FlagC, true>, 2, 1>(0xB0);
  t.AddBranch<PceIfZero<false>, 2, 1>(0xD0);
  t.AddBranch<PceIfZero<true>, 2, 1>(0xF0);
  t.AddBranch<PceAlways, 4, 0>(0x80);

  // Jumps, calls, returns.
  t.Add<PceOpBreak, 8>(0x00);
  t.Add<PceOpCall, 7>(0x20);
  t.Add<PceOpReturnFromInterrupt, 7>(0x40);
  t.Add<PceOpBranchToSubroutine, 8>(0x44);
  t.Add<PceOpJump, kPceJumpCycles>(0x4C);
  t.Add<PceOpReturn, 7>(0x60);
  t.Add<PceOpJumpIndirect<nullptr>, 7>(0x6C);
  t.Add<PceOpJumpIndirect<kX>, 7>(0x7C);

  // Stack.
  t.Add<PceOpPushStatus, 3>(0x08);
  t.Add<PceOpPullStatus, 3>(0x28);
  t.Add<PceOpPush<kA>, 3>(0x48);
  t.Add<PceOpPull<kA>, 3>(0x68);
  t.Add<PceOpPush<kX>, 3>(0xDA);
  t.Add<PceOpPull<kX>, 3>(0xFA);
  t.Add<PceOpPush<kY>, 3>(0x5A);
  t.Add<PceOpPull<kY>, 3>(0x7A);

  // Register transfers, swaps and clears.
  t.Add<PceOpTransfer<kA, kX, true>, 2>(0xAA);
  t.Add<PceOpTransfer<kX, kA, true>, 2>(0x8A);
  t.Add<PceOpTransfer<kA, kY, true>, 2>(0xA8);
  t.Add<PceOpTransfer<kY, kA, true>, 2>(0x98);
  t.Add<PceOpStackToX, 2>(0xBA);
  t.Add<PceOpXToStack, 2>(0x9A);
  t.Add<PceOpSwap<kX, kY>, 3>(0x02);
  t.Add<PceOpSwap<kA, kX>, 3>(0x22);
  t.Add<PceOpSwap<kA, kY>, 3>(0x42);
  t.Add<PceOpClear<kA>, 2>(0x62);
  t.Add<PceOpClear<kX>, 2>(0x82);
  t.Add<PceOpClear<kY>, 2>(0xC2);

  // Flags.
  t.Add<PceOpSetRecordFlag<&PceCpuState::FlagC, 0>, 2>(0x18);
  t.Add<PceOpSetRecordFlag<&PceCpuState::FlagC, 1>, 2>(0x38);
  t.Add<PceOpSetRecordFlag<&PceCpuState::FlagI, 0>, 2>(0x58);
  t.Add<PceOpSetRecordFlag<&PceCpuState::FlagI, 1>, 2>(0x78);
  t.Add<PceOpSetRecordFlag<&PceCpuState::FlagV, 0>, 2>(0xB8);
  t.Add<PceOpSetRecordFlag<&PceCpuState::FlagD, 0>, 2>(0xD8);
  t.Add<PceOpSetRecordFlag<&PceCpuState::FlagD, 1>, 2>(0xF8);

  // HuC6280 additions.
  t.Add<PceOpStoreVideoPort<0>, 4, true>(0x03);
  t.Add<PceOpStoreVideoPort<2>, 4, true>(0x13);
  t.Add<PceOpStoreVideoPort<3>, 4, true>(0x23);
  t.Add<PceOpTransferFromMpr, 4>(0x43);
  t.Add<PceOpTransferToMpr, 5, true>(0x53);
  t.Add<PceOpSpeedSwitch, 0>(0x54);  // CSL
  t.Add<PceOpSpeedSwitch, 0>(0xD4);  // CSH
  t.Add<PceOpNothing, 2>(0xEA);  // NOP
  t.Add<PceOpSetT, 2, true>(0xF4);
  t.Add<PceOpBlockTransfer<PceBlockStep::kUp, PceBlockStep::kUp>, 17, true>(0x73);           // TII
  t.Add<PceOpBlockTransfer<PceBlockStep::kDown, PceBlockStep::kDown>, 17, true>(0xC3);       // TDD
  t.Add<PceOpBlockTransfer<PceBlockStep::kUp, PceBlockStep::kFixed>, 17, true>(0xD3);        // TIN
  t.Add<PceOpBlockTransfer<PceBlockStep::kUp, PceBlockStep::kAlternate>, 17, true>(0xE3);    // TIA
  t.Add<PceOpBlockTransfer<PceBlockStep::kAlternate, PceBlockStep::kUp>, 17, true>(0xF3);    // TAI

  t.FillUndefined();
  return t.rows;
}

// T mode: ORA, AND, EOR and ADC in their nine modes operate on the zero-page byte at X. Each
// keeps the cycles of its normal form.
consteval PceOpTableType BuildTModeTable(const PceOpTableType& normal) {
  TableBuilder t;
  auto addGroup = [&]<PceAlu Alu>(int base) {
    PceForEachGroupMode([&]<class Mode, int32_t Cycles>(int offset) {
      if (normal[base + offset].cycles != Cycles) throw "T mode charges the normal cycles";
      t.template Add<PceOpReadT<Mode, Alu>, Cycles>(base + offset);
    });
  };
  addGroup.template operator()<PceAluOra>(0x00);
  addGroup.template operator()<PceAluAnd>(0x20);
  addGroup.template operator()<PceAluEor>(0x40);
  addGroup.template operator()<PceAluAdc>(0x60);
  return t.rows;
}

constexpr PceOpTableType kOpTable = BuildOpTable();

// One opcode's row in the run loop, on the loop's copy of the registers.
template <int Opcode>
[[gnu::always_inline]] inline const uint8_t* PceExecute(const uint8_t* at, PceRegs& r) {
  constexpr PceOpRow kRow = kOpTable[Opcode];
  if constexpr (kRow.handsOver) return PceCharge<PceOpHandOver, kRow.cycles>(at, r);
  else return PceCharge<kRow.body, kRow.cycles>(at, r);
}

// A chain of 256 opcode comparisons, each running its row inline: the compiler turns the chain
// into one jump table, so this is a switch over the opcode written without 256 case labels, and
// with every body inlined the registers never leave the loop's local copy. The caller reads the
// opcode: read here, in the block of the first comparison, it makes the compiler keep that
// comparison out of the jump table as a test of its own on every dispatch.
template <int... Opcode>
[[gnu::always_inline]] inline const uint8_t* PceDispatch(std::integer_sequence<int, Opcode...>,
                                                        unsigned opcode, const uint8_t* at,
                                                        PceRegs& r) {
  const uint8_t* next = at;
  (void)((opcode == Opcode && (next = PceExecute<Opcode>(at, r), true)) || ...);
  return next;
}

}  // namespace

const PceOpTableType PceOpTable = kOpTable;
const PceOpTableType PceTModeTable = BuildTModeTable(kOpTable);

const std::array<PceHandler, 256> PceOpHandlers = [] {
  std::array<PceHandler, 256> handlers{};
  for (int opcode = 0; opcode < 256; ++opcode) handlers[opcode] = kOpTable[opcode].handler;
  return handlers;
}();

const uint8_t* PceRunUntilLimit(const uint8_t* at) {
  PceRegs r;
  PceCopyRegs(r, PceCpu);
  do at = PceDispatch(std::make_integer_sequence<int, 256>(), *at, at, r);
  while (at < r.runLimit);
  PceCopyRegs(PceCpu, r);
  return at;
}
