// Pads. A pad word holds A B Select Start Up Down Left Right in bits 0-7; the registers place A
// in bit 7 of the low byte and B Select Start Up Down Left Right in bits 7, 5, 4, 3, 2, 1, 0 of
// the high byte. Y, X, L and R cannot be pressed.
#include "superfamicom/pad.h"

#include "driver/state.h"
#include "superfamicom/machine.h"

namespace {

constexpr char kSfcPadChunk[] = "SUPER FAMICOM Pad";
constexpr uint32_t kSfcRegPadFirst = 0x4218;
constexpr uint16_t kSfcPadA = 0x01;
constexpr uint16_t kSfcPadB = 0x02;
constexpr uint16_t kSfcPadDirectionsAndStart = 0xFC;  // Select Start Up Down Left Right

// The high register, bit by bit: B to bit 7, Select..Right (bits 2-7) reversed onto bits 5-0.
uint8_t SfcPadHigh(uint16_t word) {
  uint8_t high = (word & kSfcPadB) != 0 ? uint8_t{0x80} : uint8_t{0x00};
  for (int bit = 2; bit <= 7; ++bit) {
    if ((word & kSfcPadDirectionsAndStart & (1u << bit)) != 0)
      high |= static_cast<uint8_t>(1u << (7 - bit));
  }
  return high;
}

}  // namespace

void SfcUpdatePad(SfcMachine& m, PadState* pads) {
  for (int n = 0; n < kSfcPads; ++n) m.pad.pads[n] = static_cast<uint16_t>(pads->buttons[n]);
}

uint8_t SfcPadRead(SfcMachine& m, uint32_t address) {
  uint32_t offset = address - kSfcRegPadFirst;
  uint16_t word = m.pad.pads[offset / 2];
  if ((offset & 1) == 0) return (word & kSfcPadA) != 0 ? uint8_t{0x80} : uint8_t{0x00};
  return SfcPadHigh(word);
}

void SfcPadSerialize(StateIo& io) { io.Tag(kSfcPadChunk); }
