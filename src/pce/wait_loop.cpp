#include "pce/wait_loop.h"

#include "pce/cpu.h"
#include "pce/cpu_table.h"

namespace {

enum class Operand {
  kNone,
  kImmediate,
  kZeroPage,
  kZeroPageX,
  kZeroPageY,
  kAbsolute,
  kAbsoluteX,
  kAbsoluteY,
  kNotARead
};

// The instructions a wait loop may be made of. None of them writes memory, the mapping or the
// speed; T mode cannot be on inside the loop, since SET is not among them.
Operand ReadOperand(uint8_t opcode) {
  switch (opcode) {
    case 0xEA:  // NOP
      return Operand::kNone;
    case 0x09:
    case 0x29:
    case 0x49:
    case 0x89:  // ORA AND EOR BIT #
    case 0xA0:
    case 0xA2:
    case 0xA9:  // LDY LDX LDA #
    case 0xC0:
    case 0xC9:
    case 0xE0:  // CPY CMP CPX #
      return Operand::kImmediate;
    case 0x05:
    case 0x25:
    case 0x45:
    case 0x24:  // ORA AND EOR BIT zp
    case 0xA4:
    case 0xA5:
    case 0xA6:  // LDY LDA LDX zp
    case 0xC4:
    case 0xC5:
    case 0xE4:  // CPY CMP CPX zp
      return Operand::kZeroPage;
    case 0x15:
    case 0x35:
    case 0x55:
    case 0x34:  // ORA AND EOR BIT zp,X
    case 0xB4:
    case 0xB5:
    case 0xD5:  // LDY LDA CMP zp,X
      return Operand::kZeroPageX;
    case 0xB6:  // LDX zp,Y
      return Operand::kZeroPageY;
    case 0x0D:
    case 0x2D:
    case 0x4D:
    case 0x2C:  // ORA AND EOR BIT abs
    case 0xAC:
    case 0xAD:
    case 0xAE:  // LDY LDA LDX abs
    case 0xCC:
    case 0xCD:
    case 0xEC:  // CPY CMP CPX abs
      return Operand::kAbsolute;
    case 0x1D:
    case 0x3D:
    case 0x5D:
    case 0x3C:  // ORA AND EOR BIT abs,X
    case 0xBC:
    case 0xBD:
    case 0xDD:  // LDY LDA CMP abs,X
      return Operand::kAbsoluteX;
    case 0x19:
    case 0x39:
    case 0x59:  // ORA AND EOR abs,Y
    case 0xB9:
    case 0xBE:
    case 0xD9:  // LDA LDX CMP abs,Y
      return Operand::kAbsoluteY;
    default:
      return Operand::kNotARead;
  }
}

int Length(Operand operand) {
  switch (operand) {
    case Operand::kNone:
      return 1;
    case Operand::kAbsolute:
    case Operand::kAbsoluteX:
    case Operand::kAbsoluteY:
      return 3;
    default:
      return 2;
  }
}

// Zero page is always the first RAM bank; other data must lie on a page with storage.
bool ReadsInPlace(Operand operand, const uint8_t* at) {
  uint16_t address = static_cast<uint16_t>(at[1] | at[2] << 8);
  switch (operand) {
    case Operand::kAbsolute:
      break;
    case Operand::kAbsoluteX:
      address = static_cast<uint16_t>(address + PceCpu.X);
      break;
    case Operand::kAbsoluteY:
      address = static_cast<uint16_t>(address + PceCpu.Y);
      break;
    default:
      return true;
  }
  return PceCpu.readOrigin[address >> 13] != 0;
}

}  // namespace

int32_t PceWaitLoopPeriod(const uint8_t* start, const uint8_t* branch, int32_t branchCycles) {
  int32_t period = branchCycles;
  for (const uint8_t* at = start; at < branch;) {
    Operand operand = ReadOperand(*at);
    if (operand == Operand::kNotARead || !ReadsInPlace(operand, at)) return 0;
    period += kPceCpuCycles[*at];
    at += Length(operand);
    if (at > branch) return 0;  // the branch lies inside an instruction: not a loop body
  }
  return period;
}

uint64_t PceWaitLoopRegisters() {
  const PceCpuState& cpu = PceCpu;
  uint64_t flags = (cpu.FlagC != 0 ? 1u : 0u) | (cpu.FlagI != 0 ? 2u : 0u) |
                   (cpu.FlagD != 0 ? 4u : 0u) | (cpu.FlagB != 0 ? 8u : 0u) |
                   (cpu.FlagV != 0 ? 16u : 0u) | (cpu.setPending ? 32u : 0u);
  return uint64_t{cpu.A} | uint64_t{cpu.X} << 8 | uint64_t{cpu.Y} << 16 | uint64_t{cpu.S} << 24 |
         uint64_t{cpu.ZeroValue} << 32 | uint64_t{cpu.SignValue} << 40 | flags << 48;
}
