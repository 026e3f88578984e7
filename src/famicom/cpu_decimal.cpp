// Decimal-mode ADC and SBC: binary arithmetic followed by a decimal adjustment. N and Z come
// from the adjusted result; V is left as it was. Out of line, since games rarely set D.
#include "famicom/cpu_ops.h"

namespace fc_cpu {

void AddDecimal(FcMachine& m, uint8_t v) {  // N Z C
  unsigned carry = CarryIn(m);
  unsigned sum = m.cpu.A + v + carry;
  bool lowCarry = (m.cpu.A & 0xF) + (v & 0xF) + carry > 0xF;
  bool high = sum > 0x99;
  if ((sum & 0xF) > 9 || lowCarry) sum += 0x06;
  if (high) sum += 0x60;
  m.cpu.flagC = high ? 1 : 0;
  LoadReg<&FcCpuState::A>(m, static_cast<uint8_t>(sum));
}

void SubtractDecimal(FcMachine& m, uint8_t v) {  // N Z C
  int borrowIn = m.cpu.flagC != 0 ? 0 : 1;
  int difference = m.cpu.A - v - borrowIn;
  bool borrowed = difference < 0;
  bool lowBorrowed = (m.cpu.A & 0xF) - (v & 0xF) - borrowIn < 0;
  int unadjusted = difference & 0xFF;
  int result = unadjusted;
  bool sixBorrowed = false;
  if ((unadjusted & 0xF) > 9 || lowBorrowed) {
    result -= 0x06;
    sixBorrowed = result < 0;
  }
  if (unadjusted > 0x99 || borrowed) result -= 0x60;
  m.cpu.flagC = (borrowed || sixBorrowed || unadjusted > 0x99) ? 0 : 1;
  LoadReg<&FcCpuState::A>(m, static_cast<uint8_t>(result));
}

}  // namespace fc_cpu
