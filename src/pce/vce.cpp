// Colour encoder ports: 0 control, 2 and 3 the colour address (low 8 bits, bit 8), 4 and 5 the
// addressed colour (low 8 bits, bit 8); the high half of either colour access steps the
// address. Ports 1, 6 and 7 are not wired.
#include "pce/vce.h"

#include "driver/log.h"
#include "pce/machine.h"

namespace {
constexpr uint16_t kAddressMask = 0x1FF;
constexpr uint16_t kColourMask = 0x1FF;
constexpr uint16_t kHighBit = 0x100;

void StepAddress(PceMachine& m) { m.vce.ColourAddress = (m.vce.ColourAddress + 1) & kAddressMask; }
uint16_t& Addressed(PceMachine& m) { return m.vce.ColourTable[m.vce.ColourAddress & kAddressMask]; }
}  // namespace

uint8_t PceVceRead(PceMachine& m, int port) {
  switch (port) {
    case 4:
      return static_cast<uint8_t>(Addressed(m));
    case 5: {
      uint8_t high = static_cast<uint8_t>(Addressed(m) >> 8);
      StepAddress(m);
      return high;
    }
    default:
      LogPrintf("HuC6260 : Read Error\n");
      return 0;
  }
}

void PceVceWrite(PceMachine& m, int port, uint8_t value) {
  switch (port) {
    case 0:
      m.vce.VceControl = value;
      break;
    case 2:
      m.vce.ColourAddress = static_cast<uint16_t>((m.vce.ColourAddress & kHighBit) | value);
      break;
    case 3:
      m.vce.ColourAddress = static_cast<uint16_t>((m.vce.ColourAddress & 0xFF) | (value & 1) << 8);
      break;
    case 4:
      Addressed(m) = static_cast<uint16_t>((Addressed(m) & kHighBit) | value);
      break;
    case 5:
      Addressed(m) = static_cast<uint16_t>((Addressed(m) & 0xFF) | (value & 1) << 8);
      StepAddress(m);
      break;
    default:
      LogPrintf("HuC6260 : Write Error\n");
      break;
  }
}

// Colours and the address keep their 9 bits whatever a file holds.
void PceVceSerialize(PceMachine& m, StateIo& io) {
  for (uint16_t& colour : m.vce.ColourTable) io.U16(colour);
  io.U8(m.vce.VceControl);
  io.U16(m.vce.ColourAddress);
  if (io.Loading() && io.Ok()) {
    for (uint16_t& colour : m.vce.ColourTable) colour &= kColourMask;
    m.vce.ColourAddress &= kAddressMask;
  }
}
