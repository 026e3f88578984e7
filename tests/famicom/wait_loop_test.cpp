// Wait loops are skipped up to the slice end at once, and nothing may show it: with skipping on
// and off, every frame must end in the same machine state. A table of loop shapes says which are
// skipped; the near misses (a loop that writes, polls an I/O register whose read moves it on, or
// whose registers change from one pass to the next) must run as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartridge_builder.h"
#include "driver/emu.h"
#include "famicom/console.h"
#include "famicom/cpu.h"
#include "famicom/machine.h"
#include "fixtures/order_cartridges.h"
#include "fixtures/wait_loop_runs.h"

namespace {

const WaitLoopConsole kFamicom = {
    .console = kConsoleFamicom,
    .budget = [](EmuMachine& m) { return static_cast<FcMachine&>(m).cpu.CyclesLeft; },
    .skipped = [](EmuMachine& m) { return static_cast<FcMachine&>(m).cpu.waitLoop.skipped; },
};

// The NMI at each vertical blank counts in zero page $10. The program turns it on, then runs
// `loop`; the loops below never end but the first, after which the program jumps onto itself.
std::vector<uint8_t> WaitCartridge(const std::vector<uint8_t>& loop) {
  FcTestCartridge cart = FcTestCart(0);
  cart.program = FcTestProgram({{0xA9, 0x80, 0x8D, 0x00, 0x20}, loop});  // LDA #$80; STA $2000
  cart.program.resize(0x100, 0xEA);
  cart.program.push_back(0xE6);  // F100 INC $10
  cart.program.push_back(0x10);
  cart.program.push_back(0x40);  // RTI
  std::vector<uint8_t> image = cart.Build();
  constexpr std::size_t kNmiVector = 16 + 2 * 0x4000 - 6;
  image[kNmiVector] = 0x00;
  image[kNmiVector + 1] = 0xF1;
  return image;
}

TEST(FcWaitLoop, LoopShapesEndEveryFrameAsPlainExecutionDoes) {
  ExpectWaitLoopShapes(
      kFamicom, WaitCartridge,
      {
          // Waits for the NMI handler's count: the pass is the same until a slice end.
          {"compare with zero page",
           {0xA9, 0x03, 0xC5, 0x10, 0xD0, 0xFC},
           true},  // LDA #3; CMP $10; BNE
          {"load from RAM by address", {0xAD, 0x11, 0x00, 0x10, 0xFB}, true},  // LDA $0011; BPL
          {"indexed read of the cartridge",
           {0xA2, 0x02, 0xBD, 0x00, 0xF0, 0x29, 0x80, 0xD0, 0xF9},
           true},  // LDX #2; LDA $F000,X; AND #$80; BNE
          {"writes memory",
           {0xE6, 0x11, 0xA5, 0x12, 0xF0, 0xFA},
           false},  // INC $11; LDA $12; BEQ
                    // The video status changes at slice ends; its read clears the vertical-blank
                    // flag (not while the flag is held), so the first read after a slice end may
                    // differ.
          {"polls the video status",
           {0xAD, 0x02, 0x20, 0x29, 0x00, 0xF0, 0xF9},
           true},  // LDA $2002; AND #0; BEQ
          {"keeps the video status",
           {0xAE, 0x02, 0x20, 0xA9, 0x00, 0xF0, 0xF9},
           true},  // LDX $2002; LDA #0; BEQ
                   // Reads in the first lines of vertical blank leave the flag set; the first read
                   // after them clears it, so a pass that follows a slice end proves nothing yet.
          {"waits for vertical blank and for the flag to clear",
           {0x2C, 0x02, 0x20, 0x10, 0xFB, 0x2C, 0x02, 0x20, 0x30, 0xFB},
           true},  // BIT $2002; BPL; BIT $2002; BMI
          {"polls the pads", {0xAD, 0x16, 0x40, 0x29, 0x00, 0xF0, 0xF9}, false},  // LDA $4016
          {"indexes after loading X",
           {0xA2, 0xF2, 0xBD, 0x10, 0x1F, 0xA2, 0x00, 0xF0, 0xF7},
           false},  // LDX #$F2; LDA $1F10,X; LDX #0; BEQ: reads $2002, where X = 0 reads RAM
          {"changes A every pass",
           {0x49, 0xFF, 0xA6, 0x12, 0xF0, 0xFA},
           false},  // EOR #$FF; LDX $12; BEQ
      });
}

TEST(FcWaitLoop, CartridgesEndEveryFrameAsPlainExecutionDoes) {
  std::vector<std::vector<uint8_t>> more;
  for (const OrderCartridge& cartridge : FcOrderCartridges()) more.push_back(cartridge.bytes);
  more.push_back(FcTestCart(0).Build());  // the idle loop: a jump onto itself
  ExpectCartridgesRunAlike(kFamicom, ".nes", more);
}

}  // namespace
