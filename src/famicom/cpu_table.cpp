// The opcode table: one row per opcode, in opcode order, with its composition and its cycles.
// Cycle counts are the NMOS base counts, charged once per instruction, except that no page
// crossing costs extra, taken branches add exactly one (charged by the branch itself),
// read-modify-write in absolute,X costs 6 and JMP (ind) 6. Slots without a row are undefined
// opcodes: a one-byte no-operation of 5 cycles.
//
// Legend: Read<mode, op> loads an operand, Store<mode, reg>, Modify<mode, op> reads and writes
// back; modes Imm, Zp, ZpX, ZpY, Abs, AbsX, AbsY, IndX = (zp,X), IndY = (zp),Y.
#include "famicom/cpu_table.h"

#include <cstddef>
#include <utility>

#include "famicom/cpu_ops.h"

namespace {

using namespace fc_cpu;

constexpr auto A = &FcCpuState::A;
constexpr auto X = &FcCpuState::X;
constexpr auto Y = &FcCpuState::Y;
constexpr auto S = &FcCpuState::S;

struct Row {
  uint8_t opcode;
  Handler handler;
  int32_t cycles;
};

constexpr Row kRows[] = {
    {0x00, Brk, 7},
    {0x01, Read<IndX, Ora>, 6},
    {0x02, Wait, 0},
    {0x05, Read<Zp, Ora>, 3},
    {0x06, Modify<Zp, Asl>, 5},
    {0x08, Php, 3},
    {0x09, Read<Imm, Ora>, 2},
    {0x0A, ModifyReg<A, Asl>, 2},
    {0x0D, Read<Abs, Ora>, 4},
    {0x0E, Modify<Abs, Asl>, 6},
    {0x10, Branch<IfNegative, false>, 2},
    {0x11, Read<IndY, Ora>, 5},
    {0x15, Read<ZpX, Ora>, 4},
    {0x16, Modify<ZpX, Asl>, 6},
    {0x18, SetFlag<&FcCpuState::flagC, 0>, 2},
    {0x19, Read<AbsY, Ora>, 4},
    {0x1D, Read<AbsX, Ora>, 4},
    {0x1E, Modify<AbsX, Asl>, 6},
    {0x20, Jsr, 6},
    {0x21, Read<IndX, And>, 6},
    {0x24, Read<Zp, Bit>, 3},
    {0x25, Read<Zp, And>, 3},
    {0x26, Modify<Zp, Rol>, 5},
    {0x28, Plp, 4},
    {0x29, Read<Imm, And>, 2},
    {0x2A, ModifyReg<A, Rol>, 2},
    {0x2C, Read<Abs, Bit>, 4},
    {0x2D, Read<Abs, And>, 4},
    {0x2E, Modify<Abs, Rol>, 6},
    {0x30, Branch<IfNegative, true>, 2},
    {0x31, Read<IndY, And>, 5},
    {0x35, Read<ZpX, And>, 4},
    {0x36, Modify<ZpX, Rol>, 6},
    {0x38, SetFlag<&FcCpuState::flagC, 1>, 2},
    {0x39, Read<AbsY, And>, 4},
    {0x3D, Read<AbsX, And>, 4},
    {0x3E, Modify<AbsX, Rol>, 6},
    {0x40, Rti, 6},
    {0x41, Read<IndX, Eor>, 6},
    {0x45, Read<Zp, Eor>, 3},
    {0x46, Modify<Zp, Lsr>, 5},
    {0x48, Pha, 3},
    {0x49, Read<Imm, Eor>, 2},
    {0x4A, ModifyReg<A, Lsr>, 2},
    {0x4C, JmpAbs, 3},
    {0x4D, Read<Abs, Eor>, 4},
    {0x4E, Modify<Abs, Lsr>, 6},
    {0x50, Branch<IfOverflow, false>, 2},
    {0x51, Read<IndY, Eor>, 5},
    {0x55, Read<ZpX, Eor>, 4},
    {0x56, Modify<ZpX, Lsr>, 6},
    {0x58, SetFlag<&FcCpuState::flagI, 0>, 2},
    {0x59, Read<AbsY, Eor>, 4},
    {0x5D, Read<AbsX, Eor>, 4},
    {0x5E, Modify<AbsX, Lsr>, 6},
    {0x60, Rts, 6},
    {0x61, Read<IndX, Adc>, 6},
    {0x65, Read<Zp, Adc>, 3},
    {0x66, Modify<Zp, Ror>, 5},
    {0x68, Pla, 4},
    {0x69, Read<Imm, Adc>, 2},
    {0x6A, ModifyReg<A, Ror>, 2},
    {0x6C, JmpInd, 6},
    {0x6D, Read<Abs, Adc>, 4},
    {0x6E, Modify<Abs, Ror>, 6},
    {0x70, Branch<IfOverflow, true>, 2},
    {0x71, Read<IndY, Adc>, 5},
    {0x75, Read<ZpX, Adc>, 4},
    {0x76, Modify<ZpX, Ror>, 6},
    {0x78, SetFlag<&FcCpuState::flagI, 1>, 2},
    {0x79, Read<AbsY, Adc>, 4},
    {0x7D, Read<AbsX, Adc>, 4},
    {0x7E, Modify<AbsX, Ror>, 6},
    {0x81, Store<IndX, A>, 6},
    {0x84, Store<Zp, Y>, 3},
    {0x85, Store<Zp, A>, 3},
    {0x86, Store<Zp, X>, 3},
    {0x88, ModifyReg<Y, Dec>, 2},
    {0x8A, Transfer<X, A>, 2},
    {0x8C, Store<Abs, Y>, 4},
    {0x8D, Store<Abs, A>, 4},
    {0x8E, Store<Abs, X>, 4},
    {0x90, Branch<IfCarry, false>, 2},
    {0x91, Store<IndY, A>, 6},
    {0x94, Store<ZpX, Y>, 4},
    {0x95, Store<ZpX, A>, 4},
    {0x96, Store<ZpY, X>, 4},
    {0x98, Transfer<Y, A>, 2},
    {0x99, Store<AbsY, A>, 5},
    {0x9A, Transfer<X, S, false>, 2},
    {0x9D, Store<AbsX, A>, 5},
    {0xA0, Read<Imm, LoadReg<Y>>, 2},
    {0xA1, Read<IndX, LoadReg<A>>, 6},
    {0xA2, Read<Imm, LoadReg<X>>, 2},
    {0xA4, Read<Zp, LoadReg<Y>>, 3},
    {0xA5, Read<Zp, LoadReg<A>>, 3},
    {0xA6, Read<Zp, LoadReg<X>>, 3},
    {0xA8, Transfer<A, Y>, 2},
    {0xA9, Read<Imm, LoadReg<A>>, 2},
    {0xAA, Transfer<A, X>, 2},
    {0xAC, Read<Abs, LoadReg<Y>>, 4},
    {0xAD, Read<Abs, LoadReg<A>>, 4},
    {0xAE, Read<Abs, LoadReg<X>>, 4},
    {0xB0, Branch<IfCarry, true>, 2},
    {0xB1, Read<IndY, LoadReg<A>>, 5},
    {0xB4, Read<ZpX, LoadReg<Y>>, 4},
    {0xB5, Read<ZpX, LoadReg<A>>, 4},
    {0xB6, Read<ZpY, LoadReg<X>>, 4},
    {0xB8, SetFlag<&FcCpuState::flagV, 0>, 2},
    {0xB9, Read<AbsY, LoadReg<A>>, 4},
    {0xBA, Transfer<S, X>, 2},
    {0xBC, Read<AbsX, LoadReg<Y>>, 4},
    {0xBD, Read<AbsX, LoadReg<A>>, 4},
    {0xBE, Read<AbsY, LoadReg<X>>, 4},
    {0xC0, Read<Imm, Compare<Y>>, 2},
    {0xC1, Read<IndX, Compare<A>>, 6},
    {0xC4, Read<Zp, Compare<Y>>, 3},
    {0xC5, Read<Zp, Compare<A>>, 3},
    {0xC6, Modify<Zp, Dec>, 5},
    {0xC8, ModifyReg<Y, Inc>, 2},
    {0xC9, Read<Imm, Compare<A>>, 2},
    {0xCA, ModifyReg<X, Dec>, 2},
    {0xCC, Read<Abs, Compare<Y>>, 4},
    {0xCD, Read<Abs, Compare<A>>, 4},
    {0xCE, Modify<Abs, Dec>, 6},
    {0xD0, Branch<IfZero, false>, 2},
    {0xD1, Read<IndY, Compare<A>>, 5},
    {0xD5, Read<ZpX, Compare<A>>, 4},
    {0xD6, Modify<ZpX, Dec>, 6},
    {0xD8, SetFlag<&FcCpuState::flagD, 0>, 2},
    {0xD9, Read<AbsY, Compare<A>>, 4},
    {0xDD, Read<AbsX, Compare<A>>, 4},
    {0xDE, Modify<AbsX, Dec>, 6},
    {0xE0, Read<Imm, Compare<X>>, 2},
    {0xE1, Read<IndX, Sbc>, 6},
    {0xE4, Read<Zp, Compare<X>>, 3},
    {0xE5, Read<Zp, Sbc>, 3},
    {0xE6, Modify<Zp, Inc>, 5},
    {0xE8, ModifyReg<X, Inc>, 2},
    {0xE9, Read<Imm, Sbc>, 2},
    {0xEA, Nop, 2},
    {0xEC, Read<Abs, Compare<X>>, 4},
    {0xED, Read<Abs, Sbc>, 4},
    {0xEE, Modify<Abs, Inc>, 6},
    {0xF0, Branch<IfZero, true>, 2},
    {0xF1, Read<IndY, Sbc>, 5},
    {0xF5, Read<ZpX, Sbc>, 4},
    {0xF6, Modify<ZpX, Inc>, 6},
    {0xF8, SetFlag<&FcCpuState::flagD, 1>, 2},
    {0xF9, Read<AbsY, Sbc>, 4},
    {0xFD, Read<AbsX, Sbc>, 4},
    {0xFE, Modify<AbsX, Inc>, 6},
};

constexpr int32_t kUndefinedCycles = 5;
constexpr std::size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// 151 documented opcodes and the wait opcode.
static_assert(kRowCount == 152);

// What the table holds for a row: its body with the cycle count as a constant, so that the
// run loop's call does the whole instruction. The cycles come first, leaving the body's
// call-out (if any) as the last step.
template <Handler Body, int32_t kCycles>
void Execute(FcMachine& m, const uint8_t* code) {
  m.cpu.CyclesLeft -= kCycles;
  Body(m, code);
}

// Fills the slots without a row with the undefined opcode; a duplicate or out-of-order row
// stops the build.
template <std::size_t... kRow>
consteval std::array<FcCpuHandler, 256> BuildTable(std::index_sequence<kRow...>) {
  int previous = -1;
  for (const Row& row : kRows) {
    if (row.opcode <= previous) throw "opcode rows must be unique and in order";
    previous = row.opcode;
  }
  std::array<FcCpuHandler, 256> table{};
  for (auto& entry : table) entry = Execute<Undefined, kUndefinedCycles>;
  ((table[kRows[kRow].opcode] = Execute<kRows[kRow].handler, kRows[kRow].cycles>), ...);
  return table;
}

consteval std::array<int8_t, 256> BuildCycles() {
  std::array<int8_t, 256> cycles{};
  for (const Row& row : kRows) cycles[row.opcode] = static_cast<int8_t>(row.cycles);
  return cycles;
}

}  // namespace

const std::array<int8_t, 256> kFcCpuCycles = BuildCycles();
const std::array<FcCpuHandler, 256> kFcCpuOps = BuildTable(std::make_index_sequence<kRowCount>());
