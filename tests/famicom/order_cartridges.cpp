// Cartridges for the order tests (see fixtures/order_cartridges.h): FAMICOM programs that each
// show something they never set themselves, which a fresh machine holds at load.
#include "fixtures/order_cartridges.h"

#include "cartridge_builder.h"

namespace {

OrderCartridge Cartridge(const std::string& name, std::vector<uint8_t> program) {
  FcTestCartridge cart = FcTestCart(0, 1, 1);
  cart.program = std::move(program);
  return {name, cart.Build()};
}

}  // namespace

std::vector<OrderCartridge> FcOrderCartridges() {
  // Turns the background on and writes nothing else: the palette and the name tables are what
  // the load left (the backdrop is colour 0x00 on a fresh machine, and every name-table entry
  // is tile 0, which is blank in this VROM).
  std::vector<uint8_t> unsetPicture = FcTestProgram({FcTestStore(0x2001, 0x08)});

  // Shows sprites it never placed: on a fresh machine all 64 sit at the top left with tile 0,
  // whose pattern (from table 1, VROM filled with 0x04) has one opaque white column.
  std::vector<uint8_t> unsetSprites = FcTestProgram({
      FcTestPpuStores(0x3F00, {0x0F}),  // black backdrop
      FcTestPpuStores(0x3F13, {0x30}),  // sprite palette 0, colour 3: white
      FcTestStore(0x2000, 0x08),        // sprite patterns from table 1
      FcTestStore(0x2001, 0x10),        // sprites on
  });

  // Reads back the pulse control register it never wrote (LDA 0x4000: 0 on a fresh machine) and
  // makes it the backdrop colour.
  std::vector<uint8_t> unsetSound = FcTestProgram({{0xAD, 0x00, 0x40}, FcTestBackdropFromA()});

  return {Cartridge("fc-unset-picture.nes", unsetPicture),
          Cartridge("fc-unset-sprites.nes", unsetSprites),
          Cartridge("fc-unset-sound.nes", unsetSound)};
}
