// Interrupt control ports: 2 is the disable mask, 3 the request byte (a write of any value
// acknowledges the timer; the video request is cleared only when it is taken). Ports 0 and 1
// read 0 and ignore writes.
#include "pce/interrupt_control.h"

#include "pce/cpu.h"

namespace {
constexpr int kPortMask = 2;
constexpr int kPortRequest = 3;
constexpr uint8_t kIrqBits = 0x7;
}  // namespace

uint8_t PceIrqControlRead(PceMachine& m, int port) {
  if (port == kPortMask) return m.cpu.IrqMask;
  if (port == kPortRequest) return m.cpu.IrqPending;
  return 0;
}

void PceIrqControlWrite(PceMachine& m, int port, uint8_t value) {
  if (port == kPortMask) m.cpu.IrqMask = value & kIrqBits;
  if (port == kPortRequest) m.cpu.IrqPending &= static_cast<uint8_t>(~kPceIrqTimer);
}
