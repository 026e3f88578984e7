// Wait loops are skipped up to the tick end at once, and nothing may show it: with skipping on
// and off, every frame must end in the same machine state. A table of loop shapes says which are
// skipped; the near misses (a loop that writes, polls a counting register, reads video RAM, or
// whose registers change from one pass to the next) must run as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cart_fixture.h"
#include "driver/emu.h"
#include "fixtures/order_cartridges.h"
#include "fixtures/wait_loop_runs.h"
#include "gameboy/console.h"
#include "gameboy/machine.h"

namespace {

const WaitLoopConsole kGameboy = {
    .console = kConsoleGameboy,
    .budget = [](EmuMachine& m) { return static_cast<GbMachine&>(m).cpu.cycleBudget; },
    .skipped = [](EmuMachine& m) { return static_cast<GbMachine&>(m).cpu.waitLoop.skipped; },
};

// The vertical-blank interrupt counts in 0xC010. The program turns it on, then runs `loop`; the
// loops below never end but the first, after which the program jumps onto itself.
std::vector<uint8_t> WaitCartridge(const std::vector<uint8_t>& loop) {
  GbTestCartPlan plan = GbCart(0x00);
  plan.program = {0x00, 0xC3, 0x50, 0x01};                     // NOP; JP 0x0150
  std::vector<uint8_t> main = {0x21, 0x11, 0xC0,               // LD HL, 0xC011
                               0x3E, 0x01, 0xE0, 0xFF, 0xFB};  // LD A, 1; LDH (IE), A; EI
  main.insert(main.end(), loop.begin(), loop.end());
  main.insert(main.end(), {0x18, 0xFE});  // JR -2
  plan.code = {
      {0x0040, {0xF5, 0xFA, 0x10, 0xC0, 0x3C, 0xEA, 0x10, 0xC0, 0xF1, 0xD9}},  // count, RETI
      {0x0150, main},
  };
  return GbTestCart(plan);
}

TEST(GbWaitLoop, LoopShapesEndEveryFrameAsPlainExecutionDoes) {
  ExpectWaitLoopShapes(
      kGameboy, WaitCartridge,
      {
          // Waits for the interrupt handler's count: the pass is the same until a tick end.
          {"compare with RAM",
           {0xFA, 0x10, 0xC0, 0xFE, 0x03, 0x20, 0xF9},
           true},                                               // LD A, (0xC010); CP 3; JR NZ
          {"read through HL", {0x7E, 0xA7, 0x28, 0xFC}, true},  // LD A, (HL); AND A; JR Z
          {"bit of a register", {0xCB, 0x40, 0xCA, 0x58, 0x01}, true},  // BIT 0, B; JP Z
          {"writes memory", {0xEA, 0x12, 0xC0, 0x18, 0xFB}, false},     // LD (0xC012), A; JR
          {"reads high RAM",
           {0xF0, 0x90, 0xA7, 0x28, 0xFB},
           true},  // LDH A, (0x90); AND A; JR Z
                   // LY and STAT hold until the tick that changes them.
          {"polls the line counter",
           {0xF0, 0x44, 0xE6, 0x00, 0x28, 0xFA},
           true},  // LDH A, (LY); AND 0; JR Z
          {"waits for lines 144 and 2",
           {0xF0, 0x44, 0xFE, 0x90, 0x20, 0xFA, 0xF0, 0x44, 0xFE, 0x02, 0x20, 0xFA},
           true},  // LDH A, (LY); CP 144; JR NZ; LDH A, (LY); CP 2; JR NZ
          {"waits for the H-blank and the drawing",
           {0xF0, 0x41, 0xE6, 0x03, 0x20, 0xFA, 0xF0, 0x41, 0xE6, 0x03, 0x28, 0xFA, 0x18, 0xF4},
           true},  // LDH A, (STAT); AND 3; JR NZ; the same with JR Z; JR back to the first
          {"polls the divider",
           {0xF0, 0x04, 0xE6, 0x00, 0x28, 0xFA},
           false},  // LDH A, (DIV); AND 0; JR Z: DIV counts on
          {"reads video RAM",
           {0xFA, 0x00, 0x80, 0xA7, 0x28, 0xFA},
           false},  // LD A, (0x8000); AND A; JR Z: the LCD's DMA may write it
          {"changes A every pass", {0x2F, 0x18, 0xFD}, false},  // CPL; JR
      });
}

TEST(GbWaitLoop, CartridgesEndEveryFrameAsPlainExecutionDoes) {
  std::vector<std::vector<uint8_t>> more;
  for (const OrderCartridge& cartridge : GbOrderCartridges()) more.push_back(cartridge.bytes);
  ExpectCartridgesRunAlike(kGameboy, ".gb", more);
}

}  // namespace
