// Cartridges for the order tests (see fixtures/order_cartridges.h). Each reads state that a
// load hands it without the program ever setting it, and shows what it found in the picture.
#include "fixtures/order_cartridges.h"

#include <utility>

#include "cart_fixture.h"

namespace {

OrderCartridge Cartridge(const char* name, std::vector<uint8_t> program) {
  GbTestCartPlan plan = GbCart(0x00);
  plan.program = std::move(program);
  return {name, GbTestCart(plan)};
}

}  // namespace

std::vector<OrderCartridge> GbOrderCartridges() {
  return {
      // The background palette becomes what NR50 held at load, then NR50 is set to 0xFF: a
      // fresh machine reads 0 (light green screen), one that kept the register reads it black.
      Cartridge("sound_echo.gb",
                {
                    0xF0, 0x24,  // LDH A,(NR50)
                    0xE0, 0x47,  // LDH (BGP),A
                    0x3E, 0xFF,  // LD A,FF
                    0xE0, 0x24,  // LDH (NR50),A
                    0x18, 0xFE,  // JR $
                }),
      // Every tile at 0x8000 solid, objects on, OAM never written: a fresh OAM holds every
      // object above the screen, a kept one shows another program's objects in black.
      Cartridge("stale_objects.gb",
                {
                    0x21, 0x00, 0x80,  // LD HL,8000
                    0x3E, 0xFF,        // LD A,FF
                    0x22,              // fill: LD (HL+),A
                    0xCB, 0x64,        // BIT 4,H: up to 0x9000
                    0x28, 0xFB,        // JR Z,fill
                    0x3E, 0x83,        // LD A,83: background tiles at 0x9000
                    0xE0, 0x40,        // LDH (LCDC),A
                    0x18, 0xFE,        // JR $
                }),
      // TIMA is read about 24 ticks after the timer starts at 4096 counts per second, just
      // before its first count, and shown as the palette: a fresh rate accumulator gives 0,
      // one carried over from an earlier run has usually counted once already.
      Cartridge("timer_start.gb",
                {
                    0x3E, 0x04,  // LD A,04
                    0xE0, 0x07,  // LDH (TAC),A
                    0x06, 0x46,  // LD B,70
                    0x05,        // wait: DEC B
                    0x20, 0xFD,  // JR NZ,wait
                    0xF0, 0x05,  // LDH A,(TIMA)
                    0xE0, 0x47,  // LDH (BGP),A
                    0x18, 0xFE,  // JR $
                }),
  };
}
