// Colour encoder ports: 0 control, 2 and 3 the colour address (low 8 bits, bit 8), 4 and 5 the
// addressed colour (low 8 bits, bit 8); the high half of either colour access steps the
// address. Ports 1, 6 and 7 are not wired.
#include "pce/vce.h"

#include "driver/log.h"

PceVceState PceVce;

namespace {
constexpr uint16_t kAddressMask = 0x1FF;
constexpr uint16_t kColourMask = 0x1FF;
constexpr uint16_t kHighBit = 0x100;

void StepAddress() { PceVce.ColourAddress = (PceVce.ColourAddress + 1) & kAddressMask; }
uint16_t& Addressed() { return PceVce.ColourTable[PceVce.ColourAddress & kAddressMask]; }
}  // namespace

uint8_t PceVceRead(int port) {
  switch (port) {
    case 4:
      return static_cast<uint8_t>(Addressed());
    case 5: {
      uint8_t high = static_cast<uint8_t>(Addressed() >> 8);
      StepAddress();
      return high;
    }
    default:
      LogPrintf("HuC6260 : Read Error\n");
      return 0;
  }
}

void PceVceWrite(int port, uint8_t value) {
  switch (port) {
    case 0:
      PceVce.VceControl = value;
      break;
    case 2:
      PceVce.ColourAddress = static_cast<uint16_t>((PceVce.ColourAddress & kHighBit) | value);
      break;
    case 3:
      PceVce.ColourAddress =
          static_cast<uint16_t>((PceVce.ColourAddress & 0xFF) | (value & 1) << 8);
      break;
    case 4:
      Addressed() = static_cast<uint16_t>((Addressed() & kHighBit) | value);
      break;
    case 5:
      Addressed() = static_cast<uint16_t>((Addressed() & 0xFF) | (value & 1) << 8);
      StepAddress();
      break;
    default:
      LogPrintf("HuC6260 : Write Error\n");
      break;
  }
}

// Colours and the address keep their 9 bits whatever a file holds.
void PceVceSerialize(StateIo& io) {
  for (uint16_t& colour : PceVce.ColourTable) io.U16(colour);
  io.U8(PceVce.VceControl);
  io.U16(PceVce.ColourAddress);
  if (io.Loading() && io.Ok()) {
    for (uint16_t& colour : PceVce.ColourTable) colour &= kColourMask;
    PceVce.ColourAddress &= kAddressMask;
  }
}
