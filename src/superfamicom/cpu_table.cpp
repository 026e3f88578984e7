// The 65816 opcode rows and the dispatch built from them. Each row joins an opcode to its
// handler and cycle count; the builder runs once per width combination, so an opcode's 8- and
// 16-bit handlers come from the same row.
//
// Operand legend: dp direct page, abs absolute (data bank), long 24-bit, sr stack relative,
// (..) 16-bit pointer, [..] 24-bit pointer, ,X ,Y indexed, # immediate.
// Cycles are the 8-bit native-mode counts with none of the additions for 16-bit operands, page
// crossings or the direct-page low byte. Deliberate departures from the published counts: DEC
// abs costs 4 and JSR (abs,X) 6; JMP abs, JMP (abs) and JMP (abs,X) cost one cycle more, added by
// their handlers. BRA and BRL are listed a cycle short and add it in their handler, as every
// taken branch does.
#include "superfamicom/cpu_table.h"

#include <utility>

#include "driver/emu.h"
#include "superfamicom/cpu_control.h"
#include "superfamicom/cpu_ops.h"

namespace {

using enum SfcReg;
constexpr SfcWidth kByte = SfcWidth::Byte;
constexpr SfcWidth kWord = SfcWidth::Word;

using SfcCpuHandler = void (*)(SfcCpuCore& cpu);

struct SfcCpuTableBuilder {
  std::array<SfcCpuHandler, 256> handlers{};
  std::array<int8_t, 256> cycles{};
  // Kept apart from the handlers: comparing function addresses is not a constant expression
  // in every build (sanitizers).
  std::array<bool, 256> listed{};

  constexpr void Add(int opcode, SfcCpuHandler handler, int cost) {
    if (listed[static_cast<std::size_t>(opcode)]) throw "opcode listed twice";
    listed[static_cast<std::size_t>(opcode)] = true;
    handlers[static_cast<std::size_t>(opcode)] = handler;
    cycles[static_cast<std::size_t>(opcode)] = static_cast<int8_t>(cost);
  }
};

// ORA AND EOR ADC LDA CMP SBC share one column layout of addressing modes (opcode low bits).
template <SfcWidth M, SfcOperand Op>
constexpr void SfcAddReadGroup(SfcCpuTableBuilder& t, int base) {
  t.Add(base + 0x01, SfcOpRead<M, SfcAddrDpIndX, Op>, 6);
  t.Add(base + 0x03, SfcOpRead<M, SfcAddrSr, Op>, 4);
  t.Add(base + 0x05, SfcOpRead<M, SfcAddrDp, Op>, 3);
  t.Add(base + 0x07, SfcOpRead<M, SfcAddrDpLong, Op>, 6);
  t.Add(base + 0x09, SfcOpImmediate<M, Op>, 2);
  t.Add(base + 0x0D, SfcOpRead<M, SfcAddrAbs, Op>, 4);
  t.Add(base + 0x0F, SfcOpRead<M, SfcAddrLong, Op>, 5);
  t.Add(base + 0x11, SfcOpRead<M, SfcAddrDpIndY, Op>, 5);
  t.Add(base + 0x12, SfcOpRead<M, SfcAddrDpInd, Op>, 5);
  t.Add(base + 0x13, SfcOpRead<M, SfcAddrSrIndY, Op>, 7);
  t.Add(base + 0x15, SfcOpRead<M, SfcAddrDpX, Op>, 4);
  t.Add(base + 0x17, SfcOpRead<M, SfcAddrDpLongY, Op>, 6);
  t.Add(base + 0x19, SfcOpRead<M, SfcAddrAbsY, Op>, 4);
  t.Add(base + 0x1D, SfcOpRead<M, SfcAddrAbsX, Op>, 4);
  t.Add(base + 0x1F, SfcOpRead<M, SfcAddrLongX, Op>, 5);
}

// ASL ROL LSR ROR: direct page, accumulator, absolute, dp,X and abs,X in the same columns.
template <SfcWidth M, SfcModify Op>
constexpr void SfcAddShiftGroup(SfcCpuTableBuilder& t, int base) {
  t.Add(base + 0x06, SfcOpModify<M, SfcAddrDp, Op>, 5);
  t.Add(base + 0x0A, SfcOpModifyReg<M, A, Op>, 2);
  t.Add(base + 0x0E, SfcOpModify<M, SfcAddrAbs, Op>, 6);
  t.Add(base + 0x16, SfcOpModify<M, SfcAddrDpX, Op>, 6);
  t.Add(base + 0x1E, SfcOpModify<M, SfcAddrAbsX, Op>, 7);
}

template <SfcWidth M, SfcWidth X>
constexpr SfcCpuTableBuilder SfcCpuBuild() {
  SfcCpuTableBuilder t;
  SfcAddReadGroup<M, SfcOra<M>>(t, 0x00);
  SfcAddReadGroup<M, SfcAnd<M>>(t, 0x20);
  SfcAddReadGroup<M, SfcEor<M>>(t, 0x40);
  SfcAddReadGroup<M, SfcAdc<M>>(t, 0x60);
  SfcAddReadGroup<M, SfcLoadReg<M, A>>(t, 0xA0);
  SfcAddReadGroup<M, SfcCompare<M, A>>(t, 0xC0);
  SfcAddReadGroup<M, SfcSbc<M>>(t, 0xE0);
  SfcAddShiftGroup<M, SfcAsl<M>>(t, 0x00);
  SfcAddShiftGroup<M, SfcRol<M>>(t, 0x20);
  SfcAddShiftGroup<M, SfcLsr<M>>(t, 0x40);
  SfcAddShiftGroup<M, SfcRor<M>>(t, 0x60);

  // STA: the read-group columns, except that # is BIT immediate.
  t.Add(0x81, SfcOpStore<M, SfcAddrDpIndX, A>, 6);
  t.Add(0x83, SfcOpStore<M, SfcAddrSr, A>, 4);
  t.Add(0x85, SfcOpStore<M, SfcAddrDp, A>, 3);
  t.Add(0x87, SfcOpStore<M, SfcAddrDpLong, A>, 6);
  t.Add(0x8D, SfcOpStore<M, SfcAddrAbs, A>, 4);
  t.Add(0x8F, SfcOpStore<M, SfcAddrLong, A>, 5);
  t.Add(0x91, SfcOpStore<M, SfcAddrDpIndY, A>, 6);
  t.Add(0x92, SfcOpStore<M, SfcAddrDpInd, A>, 5);
  t.Add(0x93, SfcOpStore<M, SfcAddrSrIndY, A>, 7);
  t.Add(0x95, SfcOpStore<M, SfcAddrDpX, A>, 4);
  t.Add(0x97, SfcOpStore<M, SfcAddrDpLongY, A>, 6);
  t.Add(0x99, SfcOpStore<M, SfcAddrAbsY, A>, 5);
  t.Add(0x9D, SfcOpStore<M, SfcAddrAbsX, A>, 5);
  t.Add(0x9F, SfcOpStore<M, SfcAddrLongX, A>, 5);

  // STZ, BIT, TSB, TRB, INC and DEC: accumulator-width memory operations.
  t.Add(0x64, SfcOpStore<M, SfcAddrDp, Zero>, 3);
  t.Add(0x74, SfcOpStore<M, SfcAddrDpX, Zero>, 4);
  t.Add(0x9C, SfcOpStore<M, SfcAddrAbs, Zero>, 4);
  t.Add(0x9E, SfcOpStore<M, SfcAddrAbsX, Zero>, 5);
  t.Add(0x24, SfcOpRead<M, SfcAddrDp, SfcBit<M>>, 3);
  t.Add(0x2C, SfcOpRead<M, SfcAddrAbs, SfcBit<M>>, 4);
  t.Add(0x34, SfcOpRead<M, SfcAddrDpX, SfcBit<M>>, 4);
  t.Add(0x3C, SfcOpRead<M, SfcAddrAbsX, SfcBit<M>>, 4);
  t.Add(0x89, SfcOpImmediate<M, SfcBitImm<M>>, 2);
  t.Add(0x04, SfcOpModify<M, SfcAddrDp, SfcTsb<M>>, 5);
  t.Add(0x0C, SfcOpModify<M, SfcAddrAbs, SfcTsb<M>>, 6);
  t.Add(0x14, SfcOpModify<M, SfcAddrDp, SfcTrb<M>>, 5);
  t.Add(0x1C, SfcOpModify<M, SfcAddrAbs, SfcTrb<M>>, 6);
  t.Add(0x1A, SfcOpModifyReg<M, A, SfcInc<M>>, 2);
  t.Add(0x3A, SfcOpModifyReg<M, A, SfcDec<M>>, 2);
  t.Add(0xC6, SfcOpModify<M, SfcAddrDp, SfcDec<M>>, 5);
  t.Add(0xCE, SfcOpModify<M, SfcAddrAbs, SfcDec<M>>, 4);
  t.Add(0xD6, SfcOpModify<M, SfcAddrDpX, SfcDec<M>>, 6);
  t.Add(0xDE, SfcOpModify<M, SfcAddrAbsX, SfcDec<M>>, 7);
  t.Add(0xE6, SfcOpModify<M, SfcAddrDp, SfcInc<M>>, 5);
  t.Add(0xEE, SfcOpModify<M, SfcAddrAbs, SfcInc<M>>, 6);
  t.Add(0xF6, SfcOpModify<M, SfcAddrDpX, SfcInc<M>>, 6);
  t.Add(0xFE, SfcOpModify<M, SfcAddrAbsX, SfcInc<M>>, 7);

  // Index-register loads, stores and compares.
  t.Add(0xA0, SfcOpImmediate<X, SfcLoadReg<X, Y>>, 2);
  t.Add(0xA4, SfcOpRead<X, SfcAddrDp, SfcLoadReg<X, Y>>, 3);
  t.Add(0xAC, SfcOpRead<X, SfcAddrAbs, SfcLoadReg<X, Y>>, 4);
  t.Add(0xB4, SfcOpRead<X, SfcAddrDpX, SfcLoadReg<X, Y>>, 4);
  t.Add(0xBC, SfcOpRead<X, SfcAddrAbsX, SfcLoadReg<X, Y>>, 4);
  t.Add(0xA2, SfcOpImmediate<X, SfcLoadReg<X, SfcReg::X>>, 2);
  t.Add(0xA6, SfcOpRead<X, SfcAddrDp, SfcLoadReg<X, SfcReg::X>>, 3);
  t.Add(0xAE, SfcOpRead<X, SfcAddrAbs, SfcLoadReg<X, SfcReg::X>>, 4);
  t.Add(0xB6, SfcOpRead<X, SfcAddrDpY, SfcLoadReg<X, SfcReg::X>>, 4);
  t.Add(0xBE, SfcOpRead<X, SfcAddrAbsY, SfcLoadReg<X, SfcReg::X>>, 4);
  t.Add(0x84, SfcOpStore<X, SfcAddrDp, Y>, 3);
  t.Add(0x8C, SfcOpStore<X, SfcAddrAbs, Y>, 4);
  t.Add(0x94, SfcOpStore<X, SfcAddrDpX, Y>, 4);
  t.Add(0x86, SfcOpStore<X, SfcAddrDp, SfcReg::X>, 3);
  t.Add(0x8E, SfcOpStore<X, SfcAddrAbs, SfcReg::X>, 4);
  t.Add(0x96, SfcOpStore<X, SfcAddrDpY, SfcReg::X>, 4);
  t.Add(0xC0, SfcOpImmediate<X, SfcCompare<X, Y>>, 2);
  t.Add(0xC4, SfcOpRead<X, SfcAddrDp, SfcCompare<X, Y>>, 3);
  t.Add(0xCC, SfcOpRead<X, SfcAddrAbs, SfcCompare<X, Y>>, 4);
  t.Add(0xE0, SfcOpImmediate<X, SfcCompare<X, SfcReg::X>>, 2);
  t.Add(0xE4, SfcOpRead<X, SfcAddrDp, SfcCompare<X, SfcReg::X>>, 3);
  t.Add(0xEC, SfcOpRead<X, SfcAddrAbs, SfcCompare<X, SfcReg::X>>, 4);

  // Register increments, transfers, pushes and pulls.
  t.Add(0xE8, SfcOpModifyReg<X, SfcReg::X, SfcInc<X>>, 2);
  t.Add(0xC8, SfcOpModifyReg<X, Y, SfcInc<X>>, 2);
  t.Add(0xCA, SfcOpModifyReg<X, SfcReg::X, SfcDec<X>>, 2);
  t.Add(0x88, SfcOpModifyReg<X, Y, SfcDec<X>>, 2);
  t.Add(0xAA, SfcOpTransfer<X, A, SfcReg::X>, 2);
  t.Add(0xA8, SfcOpTransfer<X, A, Y>, 2);
  t.Add(0x8A, SfcOpTransfer<M, SfcReg::X, A>, 2);
  t.Add(0x98, SfcOpTransfer<M, Y, A>, 2);
  t.Add(0x9B, SfcOpTransfer<X, SfcReg::X, Y>, 2);
  t.Add(0xBB, SfcOpTransfer<X, Y, SfcReg::X>, 2);
  t.Add(0xBA, SfcOpTransfer<X, S, SfcReg::X>, 2);
  t.Add(0x9A, SfcOpTransfer<kWord, SfcReg::X, S, false>, 2);
  t.Add(0x1B, SfcOpTransfer<kWord, A, S, false>, 2);
  t.Add(0x3B, SfcOpTransfer<kWord, S, A>, 2);
  t.Add(0x5B, SfcOpTransfer<kWord, A, D>, 2);
  t.Add(0x7B, SfcOpTransfer<kWord, D, A>, 2);
  t.Add(0x48, SfcOpPush<M, A>, 3);
  t.Add(0xDA, SfcOpPush<X, SfcReg::X>, 3);
  t.Add(0x5A, SfcOpPush<X, Y>, 3);
  t.Add(0x0B, SfcOpPush<kWord, D>, 4);
  t.Add(0x68, SfcOpPull<M, A>, 4);
  t.Add(0xFA, SfcOpPull<X, SfcReg::X>, 4);
  t.Add(0x7A, SfcOpPull<X, Y>, 4);
  t.Add(0x2B, SfcOpPull<kWord, D>, 5);
  t.Add(0x8B, SfcOpPhb, 3);
  t.Add(0xAB, SfcOpPlb, 4);
  t.Add(0x4B, SfcOpPhk, 3);
  t.Add(0x08, SfcOpPhp, 3);
  t.Add(0x28, SfcOpPlp, 4);
  t.Add(0xF4, SfcOpPea, 5);
  t.Add(0xD4, SfcOpPei, 6);
  t.Add(0x62, SfcOpPer, 6);
  t.Add(0x54, SfcOpBlockMove<X, 1>, 7);
  t.Add(0x44, SfcOpBlockMove<X, -1>, 7);

  // Branches, jumps, calls and returns.
  t.Add(0x10, SfcOpBranch<SfcIsNegative, false>, 2);
  t.Add(0x30, SfcOpBranch<SfcIsNegative, true>, 2);
  t.Add(0x50, SfcOpBranch<SfcIsOverflow, false>, 2);
  t.Add(0x70, SfcOpBranch<SfcIsOverflow, true>, 2);
  t.Add(0x90, SfcOpBranch<SfcIsCarry, false>, 2);
  t.Add(0xB0, SfcOpBranch<SfcIsCarry, true>, 2);
  t.Add(0xD0, SfcOpBranch<SfcIsZero, false>, 2);
  t.Add(0xF0, SfcOpBranch<SfcIsZero, true>, 2);
  t.Add(0x80, SfcOpBranch<SfcAlways, true>, 2);
  t.Add(0x82, SfcOpBrl, 3);
  t.Add(0x4C, SfcOpJmpAbs, 3);
  t.Add(0x5C, SfcOpJmpLong, 4);
  t.Add(0x6C, SfcOpJmpInd, 5);
  t.Add(0x7C, SfcOpJmpIndX, 6);
  t.Add(0xDC, SfcOpJmpIndLong, 6);
  t.Add(0x20, SfcOpJsrAbs, 6);
  t.Add(0xFC, SfcOpJsrIndX, 6);
  t.Add(0x22, SfcOpJsl, 8);
  t.Add(0x60, SfcOpRts, 6);
  t.Add(0x6B, SfcOpRtl, 6);
  t.Add(0x40, SfcOpRti, 7);
  t.Add(0x00, SfcOpBrk, 8);
  t.Add(0x02, SfcOpCop, 8);

  // Flags, modes and the quiet opcodes. STP does nothing here; WDM is a one-byte NOP.
  t.Add(0x18, SfcOpSetFlag<&SfcCpuRegisters::c, 0>, 2);
  t.Add(0x38, SfcOpSetFlag<&SfcCpuRegisters::c, 1>, 2);
  t.Add(0x58, SfcOpSetFlag<&SfcCpuRegisters::i, 0>, 2);
  t.Add(0x78, SfcOpSetFlag<&SfcCpuRegisters::i, 1>, 2);
  t.Add(0xD8, SfcOpSetFlag<&SfcCpuRegisters::d, 0>, 2);
  t.Add(0xF8, SfcOpSetFlag<&SfcCpuRegisters::d, 1>, 2);
  t.Add(0xB8, SfcOpSetFlag<&SfcCpuRegisters::v, 0>, 2);
  t.Add(0xC2, SfcOpRep, 3);
  t.Add(0xE2, SfcOpSep, 3);
  t.Add(0xFB, SfcOpXce, 2);
  t.Add(0xEB, SfcOpXba, 3);
  t.Add(0xCB, SfcOpWai<3>, 3);
  t.Add(0xEA, SfcOpNop, 2);
  t.Add(0xDB, SfcOpNop, 3);
  t.Add(0x42, SfcOpNop, 2);

  for (bool listed : t.listed) {
    if (!listed) throw "opcode without a row";
  }
  return t;
}

template <SfcWidth M, SfcWidth X>
constexpr SfcCpuTableBuilder kSfcTable = SfcCpuBuild<M, X>();

static_assert(kSfcTable<kByte, kByte>.cycles == kSfcTable<kWord, kByte>.cycles &&
                  kSfcTable<kByte, kByte>.cycles == kSfcTable<kByte, kWord>.cycles &&
                  kSfcTable<kByte, kByte>.cycles == kSfcTable<kWord, kWord>.cycles,
              "all four tables charge the same cycles");

// One row as a case of the dispatch: the handler is a constant, so it is inlined, and its
// cycles are charged as a constant after it runs, so that the subtraction's own sign tells the
// slice end. The row that takes the slice's cycles below zero, or leaves the loop, lowers the
// run limit so that the loop stops after it. A row that gave itself up charges nothing: it runs
// again from `start`.
template <SfcWidth M, SfcWidth X, std::size_t Opcode>
[[gnu::always_inline]] inline void SfcCpuRow(SfcCpuCore& cpu) {
  constexpr SfcCpuHandler handler = kSfcTable<M, X>.handlers[Opcode];
  cpu.start = cpu.at;
  cpu.startS = cpu.S;
  if (cpu.windowed) ++cpu.at;
  handler(cpu);
  if (cpu.givenUp) return;
  if ((cpu.cyclesLeft -= kSfcTable<M, X>.cycles[Opcode]) < 0) [[unlikely]] {
    cpu.runLimit = cpu.codeStart;
  }
}

// A chain of comparisons of the opcode with each constant, which the compiler turns into a
// single jump table: a switch whose 256 cases are the rows, written without listing them twice.
template <SfcWidth M, SfcWidth X, std::size_t... Opcodes>
[[gnu::always_inline]] inline void SfcCpuDispatch(SfcCpuCore& cpu, uint8_t opcode,
                                                  std::index_sequence<Opcodes...>) {
  (void)((opcode == Opcodes && (SfcCpuRow<M, X, Opcodes>(cpu), true)) || ...);
}

// Executes one instruction with its operands fetched byte by byte through the page tables:
// kept out of line, since it serves only instructions across a page end or on an I/O page.
template <SfcWidth M, SfcWidth X>
[[gnu::noinline, gnu::cold]] void SfcCpuStepUnwindowed() {
  SfcCpuCore cpu = SfcCpuEnter(false);
  uint8_t opcode = SfcFetch8(cpu);
  SfcCpuDispatch<M, X>(cpu, opcode, std::make_index_sequence<256>());
  SfcCpuLeave(cpu);
}

// Runs the instructions the window holds, until the slice ends, an instruction leaves the loop
// or gives itself up, or PC leaves the window.
template <SfcWidth M, SfcWidth X>
[[gnu::always_inline]] inline void SfcCpuRunWindow(SfcCpuCore& cpu) {
  while (!cpu.givenUp && cpu.at < cpu.runLimit) {
    uint8_t opcode = *cpu.at;
    SfcCpuDispatch<M, X>(cpu, opcode, std::make_index_sequence<256>());
  }
}

// Where the window cannot hold the next instruction: the window moves to PC's page, or else
// the instruction runs byte by byte, as does one that gave itself up. The registers cross over
// through SfcCpu, so the working copy never leaves this function.
template <SfcWidth M, SfcWidth X>
[[gnu::always_inline]] inline void SfcCpuOutsideWindow(SfcCpuCore& cpu) {
  if (!cpu.givenUp) {
    SfcCodeWindowAt(cpu, SfcPc(cpu));
    if (cpu.at < cpu.codeEnd) return;
  }
  SfcCpuLeave(cpu);
  SfcCpuStepUnwindowed<M, X>();
  SfcCpuReload(cpu, true);
}

// A slice end that needs none of the registers runs without leaving the run: a slice lasts
// only some hundred instructions, and handing the registers over and back would cost as much as
// a dozen of them. The run ends here, with the slice end done, when an interrupt is to be
// entered or the run is to stop; an instruction that left the loop ends it before the slice end.
[[gnu::always_inline]] inline bool SfcCpuSliceEndInRun(SfcCpuCore& cpu) {
  if (cpu.cyclesLeft < -kSfcLeaveLoop / 2) return false;
  SfcCpu.SfcCyclesLeft = cpu.cyclesLeft;
  SfcCpuSliceEnd();
  cpu.cyclesLeft = SfcCpu.SfcCyclesLeft;
  if (EmuRunning == 0 || SfcCpuInterruptDue(cpu.i)) return false;
  SfcSetRunLimit(cpu);
  return true;
}

// The registers live in a local copy for the whole run and go back to SfcCpu at its end.
template <SfcWidth M, SfcWidth X>
void SfcCpuRunWidths() {
  SfcCpuCore cpu = SfcCpuEnter(true);
  for (;;) {
    SfcCpuRunWindow<M, X>(cpu);
    if (cpu.cyclesLeft < 0 && !SfcCpuSliceEndInRun(cpu)) break;
    if (cpu.at >= cpu.runLimit) {
      SfcCpuOutsideWindow<M, X>(cpu);
      if (cpu.cyclesLeft < 0 && !SfcCpuSliceEndInRun(cpu)) break;
    }
  }
  SfcCpuLeave(cpu);
}

template <SfcWidth M, SfcWidth X>
void SfcCpuStepWidths() {
  SfcCpuCore cpu = SfcCpuEnter(true);
  if (cpu.at < cpu.codeEnd) {
    uint8_t opcode = *cpu.at;
    SfcCpuDispatch<M, X>(cpu, opcode, std::make_index_sequence<256>());
    if (!cpu.givenUp) {
      SfcCpuLeave(cpu);
      return;
    }
  }
  SfcCpuStepUnwindowed<M, X>();
}

}  // namespace

const SfcCpuWidthRun SfcCpuRunners[4] = {
    SfcCpuRunWidths<kByte, kByte>, SfcCpuRunWidths<kWord, kByte>, SfcCpuRunWidths<kByte, kWord>,
    SfcCpuRunWidths<kWord, kWord>};
const SfcCpuWidthRun SfcCpuSteppers[4] = {
    SfcCpuStepWidths<kByte, kByte>, SfcCpuStepWidths<kWord, kByte>, SfcCpuStepWidths<kByte, kWord>,
    SfcCpuStepWidths<kWord, kWord>};
const std::array<int8_t, 256> SfcCpuCycles = kSfcTable<kByte, kByte>.cycles;
