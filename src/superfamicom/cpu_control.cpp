// The 65816 handlers that depend on no operand width: jumps, calls and returns, software
// interrupts, the status and mode instructions, bank and direct-page pushes, XBA and WAI.
// Each is shared by all four dispatch tables.
#include "superfamicom/cpu_ops.h"

namespace {

void SfcJumpToVector(uint32_t vector) {
  SfcCpu.PC = SfcRead16(vector);
  SfcCpu.PBR = 0;
}

// BRK and COP: the return address skips the signature byte after the opcode.
void SfcSoftwareInterrupt(uint32_t vector) {
  SfcPush8(static_cast<uint8_t>(SfcCpu.PBR >> 16));
  SfcPush16(static_cast<uint16_t>(SfcCpu.PC + 1));
  SfcPush8(SfcCpuPackStatus());
  SfcCpu.d = 0;
  SfcCpu.i = 1;
  SfcJumpToVector(vector);
}

// REP, SEP, PLP and RTI may change the widths: the loop must pick its table again.
void SfcLoadStatus(uint8_t p) {
  SfcCpuUnpackStatus(p);
  SfcClearIndexHighIfNarrow();
  SfcCpuLeaveLoop(SfcModeChanged);
}

}  // namespace

void SfcOpNop() {}

void SfcOpBrk() {
  // In emulation mode the pushed bit 4 is the break bit.
  if (SfcCpu.e != 0) SfcCpu.x = 1;
  SfcSoftwareInterrupt(kSfcVectorBrk);
}

void SfcOpCop() { SfcSoftwareInterrupt(kSfcVectorCop); }

void SfcOpRti() {
  SfcLoadStatus(SfcPull8());
  SfcCpu.PC = SfcPull16();
  SfcCpu.PBR = static_cast<uint32_t>(SfcPull8()) << 16;
}

void SfcOpRts() { SfcCpu.PC = static_cast<uint16_t>(SfcPull16() + 1); }

void SfcOpRtl() {
  SfcCpu.PC = static_cast<uint16_t>(SfcPull16() + 1);
  SfcCpu.PBR = static_cast<uint32_t>(SfcPull8()) << 16;
}

// The absolute jumps charge one cycle more than their table entry.
void SfcOpJmpAbs() {
  SfcCpu.PC = SfcFetch16();
  SfcCyclesLeft -= 1;
}

void SfcOpJmpLong() {
  uint32_t target = SfcFetch24();
  SfcCpu.PC = static_cast<uint16_t>(target);
  SfcCpu.PBR = target & 0xFF0000;
}

// JMP (abs) reads its pointer from bank 0.
void SfcOpJmpInd() {
  SfcCpu.PC = SfcRead16(SfcFetch16());
  SfcCyclesLeft -= 1;
}

// The (abs,X) forms read their pointer from the program bank.
void SfcOpJmpIndX() {
  uint16_t pointer = static_cast<uint16_t>(SfcFetch16() + SfcCpu.X);
  SfcCpu.PC = SfcRead16(SfcCpu.PBR | pointer);
  SfcCyclesLeft -= 1;
}

void SfcOpJmpIndLong() {
  uint16_t pointer = SfcFetch16();
  uint16_t target = SfcRead16(pointer);
  SfcCpu.PBR = static_cast<uint32_t>(SfcRead8(static_cast<uint16_t>(pointer + 2))) << 16;
  SfcCpu.PC = target;
}

// Calls push the address of their last operand byte; the returns add 1.
void SfcOpJsrAbs() {
  uint16_t target = SfcFetch16();
  SfcPush16(static_cast<uint16_t>(SfcCpu.PC - 1));
  SfcCpu.PC = target;
}

void SfcOpJsrIndX() {
  uint16_t pointer = static_cast<uint16_t>(SfcFetch16() + SfcCpu.X);
  SfcPush16(static_cast<uint16_t>(SfcCpu.PC - 1));
  SfcCpu.PC = SfcRead16(SfcCpu.PBR | pointer);
}

void SfcOpJsl() {
  uint32_t target = SfcFetch24();
  SfcPush8(static_cast<uint8_t>(SfcCpu.PBR >> 16));
  SfcPush16(static_cast<uint16_t>(SfcCpu.PC - 1));
  SfcCpu.PC = static_cast<uint16_t>(target);
  SfcCpu.PBR = target & 0xFF0000;
}

void SfcOpBrl() {
  uint16_t offset = SfcFetch16();
  SfcCpu.PC = static_cast<uint16_t>(SfcCpu.PC + offset);
  SfcCyclesLeft -= 1;
}

void SfcOpPea() { SfcPush16(SfcFetch16()); }

void SfcOpPei() { SfcPush16(SfcRead16(SfcAddrDp())); }

void SfcOpPer() {
  uint16_t offset = SfcFetch16();
  SfcPush16(static_cast<uint16_t>(SfcCpu.PC + offset));
}

void SfcOpPhk() { SfcPush8(static_cast<uint8_t>(SfcCpu.PBR >> 16)); }

void SfcOpPhb() { SfcPush8(static_cast<uint8_t>(SfcCpu.DBR >> 16)); }

void SfcOpPlb() {
  uint8_t bank = SfcPull8();
  SfcCpu.DBR = static_cast<uint32_t>(bank) << 16;
  SfcSetNZ<SfcWidth::Byte>(bank);
}

void SfcOpPhp() { SfcPush8(SfcCpuPackStatus()); }

void SfcOpPlp() { SfcLoadStatus(SfcPull8()); }

void SfcOpRep() {
  uint8_t bits = SfcFetch8();
  SfcLoadStatus(static_cast<uint8_t>(SfcCpuPackStatus() & ~bits));
}

void SfcOpSep() {
  uint8_t bits = SfcFetch8();
  SfcLoadStatus(static_cast<uint8_t>(SfcCpuPackStatus() | bits));
}

// M, X and S are left as they stand: in emulation mode the 8-bit table is used regardless.
void SfcOpXce() {
  uint8_t carry = SfcCpu.c;
  SfcCpu.c = static_cast<uint8_t>(SfcCpu.e != 0);
  SfcCpu.e = carry;
  if (SfcCpu.e != 0) {
    SfcCpu.X &= 0xFF;
    SfcCpu.Y &= 0xFF;
  }
  SfcCpuLeaveLoop(SfcModeChanged);
}

void SfcOpXba() {
  SfcCpu.A = static_cast<uint16_t>((SfcCpu.A >> 8) | (SfcCpu.A << 8));
  SfcSetNZ<SfcWidth::Byte>(SfcCpu.A & 0xFF);
}

// WAI stays on its own opcode and gives up the rest of the slice; interrupt entry steps past it.
void SfcOpWai() {
  SfcCpu.PC = static_cast<uint16_t>(SfcCpu.PC - 1);
  SfcCyclesLeft = 0;
  SfcCpuLeaveLoop(SfcCpuWaiting);
}
