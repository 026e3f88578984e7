// The 65816 opcode rows and the handler tables built from them. Each row joins an opcode to
// its handler and cycle count; the builder runs once per width combination and code source
// (and, for the window, once more for while the direct-page window is open), so an opcode's 8-
// and 16-bit handlers come from the same row, and an opcode that depends on no width gets one
// handler shared by the tables.
//
// Operand legend: Dp direct page, Abs absolute (data bank), Long 24-bit, Sr stack relative,
// Ind 16-bit pointer, IndLong 24-bit pointer, X Y indexed, Immediate #.
// Cycles are the 8-bit native-mode counts with none of the additions for 16-bit operands, page
// crossings or the direct-page low byte. Deliberate departures from the published counts: DEC
// abs costs 4 and JSR (abs,X) 6; JMP abs, JMP (abs) and JMP (abs,X) cost one cycle more, added by
// their handlers. BRA and BRL are listed a cycle short and add it in their handler, as every
// taken branch does.
#include "superfamicom/cpu_table.h"

#include <cstddef>
#include <utility>

#include "superfamicom/cpu_control.h"
#include "superfamicom/cpu_ops.h"
#include "superfamicom/machine.h"

namespace {

using namespace sfc_cpu;
using enum Reg;

struct Rows {
  std::array<Handler, 256> handlers{};
  std::array<int8_t, 256> cycles{};
  // Kept apart from the handlers: comparing function addresses is not a constant expression
  // in every build (sanitizers).
  std::array<bool, 256> listed{};

  consteval void Add(int opcode, Handler handler, int cost) {
    if (listed[static_cast<std::size_t>(opcode)]) throw "opcode listed twice";
    listed[static_cast<std::size_t>(opcode)] = true;
    handlers[static_cast<std::size_t>(opcode)] = handler;
    cycles[static_cast<std::size_t>(opcode)] = static_cast<int8_t>(cost);
  }
};

// ORA AND EOR ADC LDA CMP SBC share one column layout of addressing modes (opcode low bits).
template <Code F, bool Windowed, Width M, Operand Op>
consteval void AddReadGroup(Rows& t, int base) {
  t.Add(base + 0x01, Read<F, M, DpIndX<F>, Op>, 6);
  t.Add(base + 0x03, Read<F, M, Sr<F>, Op>, 4);
  t.Add(base + 0x05, Read<F, M, Dp<F, Windowed>, Op>, 3);
  t.Add(base + 0x07, Read<F, M, DpIndLong<F>, Op>, 6);
  t.Add(base + 0x09, Immediate<F, M, Op>, 2);
  t.Add(base + 0x0D, Read<F, M, Abs<F>, Op>, 4);
  t.Add(base + 0x0F, Read<F, M, Long<F>, Op>, 5);
  t.Add(base + 0x11, Read<F, M, DpIndY<F>, Op>, 5);
  t.Add(base + 0x12, Read<F, M, DpInd<F>, Op>, 5);
  t.Add(base + 0x13, Read<F, M, SrIndY<F>, Op>, 7);
  t.Add(base + 0x15, Read<F, M, DpX<F>, Op>, 4);
  t.Add(base + 0x17, Read<F, M, DpIndLongY<F>, Op>, 6);
  t.Add(base + 0x19, Read<F, M, AbsY<F>, Op>, 4);
  t.Add(base + 0x1D, Read<F, M, AbsX<F>, Op>, 4);
  t.Add(base + 0x1F, Read<F, M, LongX<F>, Op>, 5);
}

// ASL ROL LSR ROR: direct page, accumulator, absolute, dp,X and abs,X in the same columns.
template <Code F, bool Windowed, Width M, Modification Op>
consteval void AddShiftGroup(Rows& t, int base) {
  t.Add(base + 0x06, Modify<F, M, Dp<F, Windowed>, Op>, 5);
  t.Add(base + 0x0A, ModifyReg<M, A, Op>, 2);
  t.Add(base + 0x0E, Modify<F, M, Abs<F>, Op>, 6);
  t.Add(base + 0x16, Modify<F, M, DpX<F>, Op>, 6);
  t.Add(base + 0x1E, Modify<F, M, AbsX<F>, Op>, 7);
}

template <Code F, Width M, Width X, bool Windowed>
consteval Rows BuildRows() {
  Rows t;
  AddReadGroup<F, Windowed, M, Ora<M>>(t, 0x00);
  AddReadGroup<F, Windowed, M, And<M>>(t, 0x20);
  AddReadGroup<F, Windowed, M, Eor<M>>(t, 0x40);
  AddReadGroup<F, Windowed, M, Adc<M>>(t, 0x60);
  AddReadGroup<F, Windowed, M, Load<M, A>>(t, 0xA0);
  AddReadGroup<F, Windowed, M, Compare<M, A>>(t, 0xC0);
  AddReadGroup<F, Windowed, M, Sbc<M>>(t, 0xE0);
  AddShiftGroup<F, Windowed, M, Asl<M>>(t, 0x00);
  AddShiftGroup<F, Windowed, M, Rol<M>>(t, 0x20);
  AddShiftGroup<F, Windowed, M, Lsr<M>>(t, 0x40);
  AddShiftGroup<F, Windowed, M, Ror<M>>(t, 0x60);

  // STA: the read-group columns, except that # is BIT immediate.
  t.Add(0x81, Store<F, M, DpIndX<F>, A>, 6);
  t.Add(0x83, Store<F, M, Sr<F>, A>, 4);
  t.Add(0x85, Store<F, M, Dp<F, Windowed>, A>, 3);
  t.Add(0x87, Store<F, M, DpIndLong<F>, A>, 6);
  t.Add(0x8D, Store<F, M, Abs<F>, A>, 4);
  t.Add(0x8F, Store<F, M, Long<F>, A>, 5);
  t.Add(0x91, Store<F, M, DpIndY<F>, A>, 6);
  t.Add(0x92, Store<F, M, DpInd<F>, A>, 5);
  t.Add(0x93, Store<F, M, SrIndY<F>, A>, 7);
  t.Add(0x95, Store<F, M, DpX<F>, A>, 4);
  t.Add(0x97, Store<F, M, DpIndLongY<F>, A>, 6);
  t.Add(0x99, Store<F, M, AbsY<F>, A>, 5);
  t.Add(0x9D, Store<F, M, AbsX<F>, A>, 5);
  t.Add(0x9F, Store<F, M, LongX<F>, A>, 5);

  // STZ, BIT, TSB, TRB, INC and DEC: accumulator-width memory operations.
  t.Add(0x64, Store<F, M, Dp<F, Windowed>, Zero>, 3);
  t.Add(0x74, Store<F, M, DpX<F>, Zero>, 4);
  t.Add(0x9C, Store<F, M, Abs<F>, Zero>, 4);
  t.Add(0x9E, Store<F, M, AbsX<F>, Zero>, 5);
  t.Add(0x24, Read<F, M, Dp<F, Windowed>, Bit<M>>, 3);
  t.Add(0x2C, Read<F, M, Abs<F>, Bit<M>>, 4);
  t.Add(0x34, Read<F, M, DpX<F>, Bit<M>>, 4);
  t.Add(0x3C, Read<F, M, AbsX<F>, Bit<M>>, 4);
  t.Add(0x89, Immediate<F, M, BitImm<M>>, 2);
  t.Add(0x04, Modify<F, M, Dp<F, Windowed>, Tsb<M>>, 5);
  t.Add(0x0C, Modify<F, M, Abs<F>, Tsb<M>>, 6);
  t.Add(0x14, Modify<F, M, Dp<F, Windowed>, Trb<M>>, 5);
  t.Add(0x1C, Modify<F, M, Abs<F>, Trb<M>>, 6);
  t.Add(0x1A, ModifyReg<M, A, Inc<M>>, 2);
  t.Add(0x3A, ModifyReg<M, A, Dec<M>>, 2);
  t.Add(0xC6, Modify<F, M, Dp<F, Windowed>, Dec<M>>, 5);
  t.Add(0xCE, Modify<F, M, Abs<F>, Dec<M>>, 4);
  t.Add(0xD6, Modify<F, M, DpX<F>, Dec<M>>, 6);
  t.Add(0xDE, Modify<F, M, AbsX<F>, Dec<M>>, 7);
  t.Add(0xE6, Modify<F, M, Dp<F, Windowed>, Inc<M>>, 5);
  t.Add(0xEE, Modify<F, M, Abs<F>, Inc<M>>, 6);
  t.Add(0xF6, Modify<F, M, DpX<F>, Inc<M>>, 6);
  t.Add(0xFE, Modify<F, M, AbsX<F>, Inc<M>>, 7);

  // Index-register loads, stores and compares.
  t.Add(0xA0, Immediate<F, X, Load<X, Y>>, 2);
  t.Add(0xA4, Read<F, X, Dp<F, Windowed>, Load<X, Y>>, 3);
  t.Add(0xAC, Read<F, X, Abs<F>, Load<X, Y>>, 4);
  t.Add(0xB4, Read<F, X, DpX<F>, Load<X, Y>>, 4);
  t.Add(0xBC, Read<F, X, AbsX<F>, Load<X, Y>>, 4);
  t.Add(0xA2, Immediate<F, X, Load<X, Reg::X>>, 2);
  t.Add(0xA6, Read<F, X, Dp<F, Windowed>, Load<X, Reg::X>>, 3);
  t.Add(0xAE, Read<F, X, Abs<F>, Load<X, Reg::X>>, 4);
  t.Add(0xB6, Read<F, X, DpY<F>, Load<X, Reg::X>>, 4);
  t.Add(0xBE, Read<F, X, AbsY<F>, Load<X, Reg::X>>, 4);
  t.Add(0x84, Store<F, X, Dp<F, Windowed>, Y>, 3);
  t.Add(0x8C, Store<F, X, Abs<F>, Y>, 4);
  t.Add(0x94, Store<F, X, DpX<F>, Y>, 4);
  t.Add(0x86, Store<F, X, Dp<F, Windowed>, Reg::X>, 3);
  t.Add(0x8E, Store<F, X, Abs<F>, Reg::X>, 4);
  t.Add(0x96, Store<F, X, DpY<F>, Reg::X>, 4);
  t.Add(0xC0, Immediate<F, X, Compare<X, Y>>, 2);
  t.Add(0xC4, Read<F, X, Dp<F, Windowed>, Compare<X, Y>>, 3);
  t.Add(0xCC, Read<F, X, Abs<F>, Compare<X, Y>>, 4);
  t.Add(0xE0, Immediate<F, X, Compare<X, Reg::X>>, 2);
  t.Add(0xE4, Read<F, X, Dp<F, Windowed>, Compare<X, Reg::X>>, 3);
  t.Add(0xEC, Read<F, X, Abs<F>, Compare<X, Reg::X>>, 4);

  // Register increments, transfers, pushes and pulls.
  t.Add(0xE8, ModifyReg<X, Reg::X, Inc<X>>, 2);
  t.Add(0xC8, ModifyReg<X, Y, Inc<X>>, 2);
  t.Add(0xCA, ModifyReg<X, Reg::X, Dec<X>>, 2);
  t.Add(0x88, ModifyReg<X, Y, Dec<X>>, 2);
  t.Add(0xAA, Transfer<X, A, Reg::X>, 2);
  t.Add(0xA8, Transfer<X, A, Y>, 2);
  t.Add(0x8A, Transfer<M, Reg::X, A>, 2);
  t.Add(0x98, Transfer<M, Y, A>, 2);
  t.Add(0x9B, Transfer<X, Reg::X, Y>, 2);
  t.Add(0xBB, Transfer<X, Y, Reg::X>, 2);
  t.Add(0xBA, Transfer<X, S, Reg::X>, 2);
  t.Add(0x9A, Transfer<Width::Word, Reg::X, S, false>, 2);
  t.Add(0x1B, Transfer<Width::Word, A, S, false>, 2);
  t.Add(0x3B, Transfer<Width::Word, S, A>, 2);
  t.Add(0x5B, Transfer<Width::Word, A, D>, 2);
  t.Add(0x7B, Transfer<Width::Word, D, A>, 2);
  t.Add(0x48, Push<M, A>, 3);
  t.Add(0xDA, Push<X, Reg::X>, 3);
  t.Add(0x5A, Push<X, Y>, 3);
  t.Add(0x0B, Push<Width::Word, D>, 4);
  t.Add(0x68, Pull<M, A>, 4);
  t.Add(0xFA, Pull<X, Reg::X>, 4);
  t.Add(0x7A, Pull<X, Y>, 4);
  t.Add(0x2B, Pull<Width::Word, D>, 5);
  t.Add(0x8B, Phb, 3);
  t.Add(0xAB, Plb, 4);
  t.Add(0x4B, Phk, 3);
  t.Add(0x08, Php, 3);
  t.Add(0x28, Plp, 4);
  t.Add(0xF4, Pea<F>, 5);
  t.Add(0xD4, Pei<F>, 6);
  t.Add(0x62, Per<F>, 6);
  t.Add(0x54, BlockMove<F, X, 1>, 7);
  t.Add(0x44, BlockMove<F, X, -1>, 7);

  // Branches, jumps, calls and returns.
  t.Add(0x10, Branch<F, IfNegative, false>, 2);
  t.Add(0x30, Branch<F, IfNegative, true>, 2);
  t.Add(0x50, Branch<F, IfOverflow, false>, 2);
  t.Add(0x70, Branch<F, IfOverflow, true>, 2);
  t.Add(0x90, Branch<F, IfCarry, false>, 2);
  t.Add(0xB0, Branch<F, IfCarry, true>, 2);
  t.Add(0xD0, Branch<F, IfZero, false>, 2);
  t.Add(0xF0, Branch<F, IfZero, true>, 2);
  t.Add(0x80, Branch<F, Always, true>, 2);
  t.Add(0x82, Brl<F>, 3);
  t.Add(0x4C, JmpAbs<F>, 3);
  t.Add(0x5C, JmpLong<F>, 4);
  t.Add(0x6C, JmpInd<F>, 5);
  t.Add(0x7C, JmpIndX<F>, 6);
  t.Add(0xDC, JmpIndLong<F>, 6);
  t.Add(0x20, JsrAbs<F>, 6);
  t.Add(0xFC, JsrIndX<F>, 6);
  t.Add(0x22, Jsl<F>, 8);
  t.Add(0x60, Rts<F>, 6);
  t.Add(0x6B, Rtl<F>, 6);
  t.Add(0x40, Rti<F>, 7);
  t.Add(0x00, Brk<F>, 8);
  t.Add(0x02, Cop<F>, 8);

  // Flags, modes and the quiet opcodes. STP does nothing here; WDM is a one-byte NOP.
  t.Add(0x18, SetFlag<&SfcCpuRegisters::flagC, 0>, 2);
  t.Add(0x38, SetFlag<&SfcCpuRegisters::flagC, 1>, 2);
  t.Add(0x58, SetFlag<&SfcCpuRegisters::flagI, 0>, 2);
  t.Add(0x78, SetFlag<&SfcCpuRegisters::flagI, 1>, 2);
  t.Add(0xD8, SetFlag<&SfcCpuRegisters::flagD, 0>, 2);
  t.Add(0xF8, SetFlag<&SfcCpuRegisters::flagD, 1>, 2);
  t.Add(0xB8, SetFlag<&SfcCpuRegisters::flagV, 0>, 2);
  t.Add(0xC2, Rep<F>, 3);
  t.Add(0xE2, Sep<F>, 3);
  t.Add(0xFB, Xce, 2);
  t.Add(0xEB, Xba, 3);
  t.Add(0xCB, Wai<F>, 3);
  t.Add(0xEA, Nop, 2);
  t.Add(0xDB, Nop, 3);
  t.Add(0x42, Nop, 2);

  for (bool listed : t.listed) {
    if (!listed) throw "opcode without a row";
  }
  return t;
}

template <Code F, Width M, Width X, bool Windowed = false>
constexpr Rows kRows = BuildRows<F, M, X, Windowed>();

constexpr Width kByte = Width::Byte;
constexpr Width kWord = Width::Word;

static_assert(kRows<Code::Bus, kByte, kByte>.cycles == kRows<Code::Bus, kWord, kByte>.cycles &&
                  kRows<Code::Bus, kByte, kByte>.cycles == kRows<Code::Bus, kByte, kWord>.cycles &&
                  kRows<Code::Bus, kByte, kByte>.cycles == kRows<Code::Bus, kWord, kWord>.cycles &&
                  kRows<Code::Bus, kByte, kByte>.cycles == kRows<Code::Window, kByte, kByte>.cycles,
              "all tables charge the same cycles");

// No instruction (four bytes at most) runs further than two bytes per cycle it costs: the fast
// path's limit relies on it (see kCpuCheckedSteps).
consteval bool EveryRowCostsTwoCycles() {
  for (int8_t cycles : kRows<Code::Bus, kByte, kByte>.cycles) {
    if (cycles < 2) return false;
  }
  return true;
}
static_assert(EveryRowCostsTwoCycles(), "an instruction runs further than two bytes a cycle");

// What a table holds for a row: its handler with the cycle count as a constant, to which the
// handler may have added its own extra cycle (a taken branch), and kCpuCheckedSteps when the
// run loop's fast path must end after it.
template <Handler Body, int8_t Cycles>
CpuNext ExecuteWindow(SfcMachine& m, uint32_t, const uint8_t* opcode) {
  Cursor code{opcode + 1};
  Body(m, code);
  if (code.handOver) [[unlikely]]
    return SfcCpuHandOver(m, opcode);
  return {Cycles + code.cycles + (code.leave ? kCpuCheckedSteps : 0), code.at};
}

template <Handler Body, int8_t Cycles>
void ExecuteBus(SfcMachine& m) {
  Cursor code;
  Body(m, code);
  m.cpu.cyclesLeft -= Cycles + code.cycles;
}

template <Code F, Width M, Width X, bool Windowed, std::size_t... Opcode>
consteval auto BuildTable(std::index_sequence<Opcode...>) {
  constexpr const Rows& rows = kRows<F, M, X, Windowed>;
  if constexpr (F == Code::Window) {
    return SfcCpuWindowTable{{ExecuteWindow<rows.handlers[Opcode], rows.cycles[Opcode]>...}};
  } else {
    return SfcCpuBusTable{{ExecuteBus<rows.handlers[Opcode], rows.cycles[Opcode]>...}};
  }
}

template <Code F, bool Windowed>
consteval auto BuildTables() {
  auto opcodes = std::make_index_sequence<256>();
  return std::array{BuildTable<F, kByte, kByte, Windowed>(opcodes),
                    BuildTable<F, kWord, kByte, Windowed>(opcodes),
                    BuildTable<F, kByte, kWord, Windowed>(opcodes),
                    BuildTable<F, kWord, kWord, Windowed>(opcodes)};
}

constexpr auto kWindowTables = BuildTables<Code::Window, false>();
constexpr auto kWindowedTables = BuildTables<Code::Window, true>();
constexpr auto kBusTables = BuildTables<Code::Bus, false>();

}  // namespace

const SfcCpuWindowTable kSfcCpuWindowTables[8] = {
    kWindowTables[0],   kWindowTables[1],   kWindowTables[2],   kWindowTables[3],
    kWindowedTables[0], kWindowedTables[1], kWindowedTables[2], kWindowedTables[3]};
const std::array<int8_t, 256> kSfcCpuCycles = kRows<Code::Bus, kByte, kByte>.cycles;
const SfcCpuBusTable kSfcCpuBusTables[4] = {kBusTables[0], kBusTables[1], kBusTables[2],
                                            kBusTables[3]};
