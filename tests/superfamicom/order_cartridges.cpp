// Cartridges for the order tests (see fixtures/order_cartridges.h). Each program leans on a part
// of the machine it never sets up itself, where a fresh process holds zeros.
#include "fixtures/order_cartridges.h"

#include "superfamicom/machine_fixture.h"

namespace {

// The program idles in a loop once its work is done.
constexpr uint8_t kBraSelf[] = {0x80, 0xFE};

std::vector<uint8_t> WithIdle(std::vector<uint8_t> program) {
  program.insert(program.end(), std::begin(kBraSelf), std::end(kBraSelf));
  return program;
}

}  // namespace

std::vector<OrderCartridge> SfcOrderCartridges() {
  return {
      // Never writes a colour: the picture is the colour memory as a fresh machine holds it,
      // black everywhere.
      {"sfc-no-palette.smc", SfcTestImage(WithIdle({}))},
      // Sets colours 0, 3, 9 and 112, then writes VRAM and OAM through their ports without
      // choosing an address or a VRAM step: on a fresh machine both VRAM bytes land in word 0
      // (map entry 0 and the first row of tile 0) and the four OAM bytes make sprite 0.
      {"sfc-port-defaults.smc", SfcTestImage(WithIdle({
                                    0xA9, 0x00, 0x8D, 0x21, 0x21,  // LDA #0; STA $2121: colour 0
                                    0xA9, 0x00, 0x8D, 0x22, 0x21,  // LDA #$00; STA $2122
                                    0xA9, 0x7C, 0x8D, 0x22, 0x21,  // LDA #$7C; STA $2122: blue
                                    0xA9, 0x03, 0x8D, 0x21, 0x21,  // colour 3
                                    0xA9, 0x1F, 0x8D, 0x22, 0x21,  // red
                                    0xA9, 0x00, 0x8D, 0x22, 0x21,  //
                                    0xA9, 0x09, 0x8D, 0x21, 0x21,  // colour 9
                                    0xA9, 0xE0, 0x8D, 0x22, 0x21,  // green
                                    0xA9, 0x03, 0x8D, 0x22, 0x21,  //
                                    0xA9, 0x70, 0x8D, 0x21, 0x21,  // colour 112
                                    0xA9, 0xFF, 0x8D, 0x22, 0x21,  // white
                                    0xA9, 0x7F, 0x8D, 0x22, 0x21,  //
                                    0xA9, 0xFF, 0x8D, 0x18, 0x21,  // LDA #$FF; STA $2118
                                    0x8D, 0x19, 0x21,              // STA $2119
                                    0xA9, 0x40, 0x8D, 0x04, 0x21,  // LDA #$40; STA $2104: x
                                    0x8D, 0x04, 0x21,              // y
                                    0x8D, 0x04, 0x21,              // tile
                                    0x8D, 0x04, 0x21,              // attributes
                                }))},
      // Makes colour 0 from the line counter as the program starts: line 0, black, on a fresh
      // machine.
      {"sfc-start-line.smc", SfcTestImage(WithIdle({
                                 0xAD, 0x3D, 0x21,  // LDA $213D: low byte of the line
                                 0x8D, 0x22, 0x21,  // STA $2122
                                 0xAD, 0x3D, 0x21,  // LDA $213D: its bit 8, onto green
                                 0x8D, 0x22, 0x21,  // STA $2122
                             }))},
  };
}
