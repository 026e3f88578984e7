#include "driver/wait_reads.h"

WaitRead WaitReadOf(uint8_t opcode, bool cmos) {
  switch (opcode) {
    case 0xEA:  // NOP
      return WaitRead::kNone;
    case 0x09:
    case 0x29:
    case 0x49:  // ORA AND EOR #
    case 0xA0:
    case 0xA2:
    case 0xA9:  // LDY LDX LDA #
    case 0xC0:
    case 0xC9:
    case 0xE0:  // CPY CMP CPX #
      return WaitRead::kImmediate;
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
      return WaitRead::kZeroPage;
    case 0x15:
    case 0x35:
    case 0x55:  // ORA AND EOR zp,X
    case 0xB4:
    case 0xB5:
    case 0xD5:  // LDY LDA CMP zp,X
      return WaitRead::kZeroPageX;
    case 0xB6:  // LDX zp,Y
      return WaitRead::kZeroPageY;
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
      return WaitRead::kAbsolute;
    case 0x1D:
    case 0x3D:
    case 0x5D:  // ORA AND EOR abs,X
    case 0xBC:
    case 0xBD:
    case 0xDD:  // LDY LDA CMP abs,X
      return WaitRead::kAbsoluteX;
    case 0x19:
    case 0x39:
    case 0x59:  // ORA AND EOR abs,Y
    case 0xB9:
    case 0xBE:
    case 0xD9:  // LDA LDX CMP abs,Y
      return WaitRead::kAbsoluteY;
    case 0x89:  // BIT #
      return cmos ? WaitRead::kImmediate : WaitRead::kNotARead;
    case 0x34:  // BIT zp,X
      return cmos ? WaitRead::kZeroPageX : WaitRead::kNotARead;
    case 0x3C:  // BIT abs,X
      return cmos ? WaitRead::kAbsoluteX : WaitRead::kNotARead;
    default:
      return WaitRead::kNotARead;
  }
}

int WaitReadLength(WaitRead read) {
  switch (read) {
    case WaitRead::kNone:
      return 1;
    case WaitRead::kAbsolute:
    case WaitRead::kAbsoluteX:
    case WaitRead::kAbsoluteY:
      return 3;
    default:
      return 2;
  }
}

bool WaitReadLoadsIndex(uint8_t opcode) {
  switch (opcode) {
    case 0xA0:
    case 0xA2:
    case 0xA4:
    case 0xA6:
    case 0xAC:
    case 0xAE:
    case 0xB4:
    case 0xB6:
    case 0xBC:
    case 0xBE:  // LDY LDX in all their modes
      return true;
    default:
      return false;
  }
}

bool WaitReadIndexed(WaitRead read) {
  return read == WaitRead::kZeroPageX || read == WaitRead::kZeroPageY ||
         read == WaitRead::kAbsoluteX || read == WaitRead::kAbsoluteY;
}

namespace {

// Whether the read may be part of a wait loop; a polled register raises `poll`.
bool ReadsInPlace(const WaitReadCore& core, WaitRead read, const uint8_t* at, WaitPoll& poll) {
  uint16_t address = static_cast<uint16_t>(at[1] | at[2] << 8);
  switch (read) {
    case WaitRead::kAbsolute:
      break;
    case WaitRead::kAbsoluteX:
      address = static_cast<uint16_t>(address + core.x);
      break;
    case WaitRead::kAbsoluteY:
      address = static_cast<uint16_t>(address + core.y);
      break;
    default:
      return true;
  }
  if (core.inPlace(address)) return true;
  if (core.clearedByRead == nullptr || !core.clearedByRead(address)) return false;
  poll = WaitPoll::kClearedByRead;
  return true;
}

}  // namespace

int32_t WaitReadsPeriod(const WaitReadCore& core, const uint8_t* start, const uint8_t* branch,
                        int32_t branchCycles, WaitPoll& poll) {
  int32_t period = branchCycles;
  bool indexLoaded = false;
  poll = WaitPoll::kNone;
  for (const uint8_t* at = start; at < branch;) {
    WaitRead read = WaitReadOf(*at, core.cmos);
    if (read == WaitRead::kNotARead || !ReadsInPlace(core, read, at, poll)) return 0;
    if (indexLoaded && WaitReadIndexed(read)) return 0;
    indexLoaded = indexLoaded || WaitReadLoadsIndex(*at);
    period += core.cycles[*at];
    at += WaitReadLength(read);
    if (at > branch) return 0;  // the branch lies inside an instruction: not a loop body
  }
  return period;
}
