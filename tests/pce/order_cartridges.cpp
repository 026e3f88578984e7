// Cartridges for the order tests (see fixtures/order_cartridges.h): PC-Engine programs that each
// rely on one thing a fresh machine holds at load, and one that leaves those things changed.
#include "fixtures/order_cartridges.h"

#include "pce_card.h"

std::vector<OrderCartridge> PceOrderCartridges() {
  // Never writes a colour: the whole picture is the backdrop, black on a fresh machine.
  std::vector<uint8_t> backdrop = {0x80, 0xFE};  // BRA *

  // Writes the backdrop colour (blue) at the colour address the load left, without setting it.
  // It then leaves the machine changed: VRAM increment 32, colour address 0x012, pad select 1
  // and a colour-encoder control byte.
  std::vector<uint8_t> colourAddress = {
      0xA9, 0x07, 0x8D, 0x04, 0x04,  // LDA #$07, STA $0404: colour low byte
      0x9C, 0x05, 0x04,              // STZ $0405: colour bit 8; the address steps
      0x03, 0x05, 0x23, 0x08,        // ST0 #5, ST2 #$08: control high byte, increment 32
      0xA9, 0x12, 0x8D, 0x02, 0x04,  // colour address 0x012
      0xA9, 0x01, 0x8D, 0x00, 0x10,  // pad select 1
      0xA9, 0x05, 0x8D, 0x00, 0x04,  // colour-encoder control 5
      0x80, 0xFE};

  // Writes an 8x8 white tile word by word and puts it at the map's top left, relying on the
  // VRAM increment of 1 it never sets (it writes only the control register's low byte).
  std::vector<uint8_t> vramIncrement = {
      0xA9, 0x00, 0x8D, 0x02, 0x04, 0x8D, 0x03, 0x04,  // colour address 0
      0x8D, 0x04, 0x04, 0x8D, 0x05, 0x04,              // colour 0 black
      0xA9, 0xFF, 0x8D, 0x04, 0x04,                    // colour 1 white
      0xA9, 0x01, 0x8D, 0x05, 0x04, 0x03, 0x00, 0x13,
      0x00, 0x23, 0x10,  // write address 0x1000: tile 0x100
      0x03, 0x02};       // VRAM data
  for (int row = 0; row < 8; ++row) {
    vramIncrement.insert(vramIncrement.end(), {0x13, 0xFF, 0x23, 0x00});  // a row of colour 1
  }
  vramIncrement.insert(
      vramIncrement.end(),
      {0x03, 0x00, 0x13, 0x00, 0x23, 0x00,  // write address 0: the map's first entry
       0x03, 0x02, 0x13, 0x00, 0x23, 0x01,  // tile 0x100, palette 0
       0x03, 0x05, 0x13, 0x80,              // control low byte: background on
       0x80, 0xFE});

  // Reads button I once, right after reset, and shows blue when it is up, red when held. The
  // recipe holds the button from frame 30 on, so a fresh machine shows blue.
  std::vector<uint8_t> padAtReset = {
      0xA9, 0x00, 0x8D, 0x02, 0x04, 0x8D, 0x03, 0x04,  // colour address 0
      0x8D, 0x00, 0x10,                                // pad select 0: the buttons
      0xAD, 0x00, 0x10, 0x29, 0x01,                    // LDA $1000, AND #$01 (active low)
      0xF0, 0x0A,                                      // BEQ held
      0xA9, 0x07, 0x8D, 0x04, 0x04, 0x9C, 0x05, 0x04,  // blue
      0x80, 0xFE, 0xA9, 0x38, 0x8D, 0x04, 0x04, 0x9C, 0x05, 0x04,  // held: red
      0x80, 0xFE};

  return {{"pce_backdrop.pce", PceProgramCard(backdrop)},
          {"pce_colour_address.pce", PceProgramCard(colourAddress)},
          {"pce_vram_increment.pce", PceProgramCard(vramIncrement)},
          {"pce_pad_at_reset.pce", PceProgramCard(padAtReset)}};
}
