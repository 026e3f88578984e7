// Decoding of the I/O page. The page is split into 1 KB windows, one per chip:
//
//   0x0000-0x03FF  video display controller   read port = offset & 3, write port = offset & 15
//   0x0400-0x07FF  colour encoder             port = offset & 7
//   0x0800-0x0BFF  sound generator            reads 0, write register = offset & 15
//   0x0C00-0x0FFF  timer                      port = offset & 1
//   0x1000-0x13FF  pad port
//   0x1400-0x17FF  interrupt control          port = offset & 3
//   0x1800-0x1FFF  nothing: reads 0, writes are dropped
#include "pce/io.h"

#include "pce/interrupt_control.h"
#include "pce/pad.h"
#include "pce/psg.h"
#include "pce/timer.h"
#include "pce/vce.h"
#include "pce/vdc.h"

namespace {

enum IoWindow { kVdc, kVce, kPsg, kTimer, kPad, kIrq };

int Window(uint16_t offset) { return offset >> 10; }

}  // namespace

uint8_t PceIoRead(uint16_t offset) {
  switch (Window(offset)) {
    case kVdc: return PceVdcRead(offset & 3);
    case kVce: return PceVceRead(offset & 7);
    case kPsg: return PsgRead(offset & 15);
    case kTimer: return PceTimerRead(offset & 1);
    case kPad: return PcePadRead();
    case kIrq: return PceIrqControlRead(offset & 3);
    default: return 0;
  }
}

void PceIoWrite(uint16_t offset, uint8_t value) {
  switch (Window(offset)) {
    case kVdc: PceVdcWrite(offset & 15, value); break;
    case kVce: PceVceWrite(offset & 7, value); break;
    case kPsg: PsgWrite(offset & 15, value); break;
    case kTimer: PceTimerWrite(offset & 1, value); break;
    case kPad: PcePadWrite(value); break;
    case kIrq: PceIrqControlWrite(offset & 3, value); break;
    default: break;
  }
}
