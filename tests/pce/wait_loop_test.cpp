// Wait loops are skipped up to the slice end at once, and nothing may show it: with skipping on
// and off, every frame must end in the same machine state. A table of loop shapes says which are
// skipped; the near misses (a loop that writes, polls the I/O page, or whose registers change from
// one pass to the next) must run as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/emu.h"
#include "fixtures/order_cartridges.h"
#include "fixtures/wait_loop_runs.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce_card.h"

namespace {

const WaitLoopConsole kPce = {
    .console = kConsolePce,
    .budget = [](EmuMachine& m) { return static_cast<PceMachine&>(m).cpu.CycleBudget; },
    .skipped = [](EmuMachine& m) { return static_cast<PceMachine&>(m).cpu.waitLoop.skipped; },
};

// The timer interrupts every few slices; its handler counts in zero page $10. The program turns
// it on, then runs `loop` and spins.
std::vector<uint8_t> WaitCard(const std::vector<uint8_t>& loop) {
  std::vector<uint8_t> program = {0xA9, 0x00, 0x8D, 0x00, 0x0C,  // LDA #0; STA $0C00: reload 0
                                  0xA9, 0x01, 0x8D, 0x01, 0x0C,  // LDA #1; STA $0C01: timer on
                                  0x58};                         // CLI
  for (uint8_t byte : loop) program.push_back(byte);
  program.push_back(0x80);  // BRA *
  program.push_back(0xFE);
  std::vector<uint8_t> card = PceProgramCard(program);
  const uint8_t handler[] = {0x8D, 0x03, 0x14,  // STA $1403: acknowledge the timer
                             0xE6, 0x10,        // INC $10
                             0x40};             // RTI
  std::copy(std::begin(handler), std::end(handler), card.begin() + 0x1200);
  return card;
}

TEST(PceWaitLoop, LoopShapesEndEveryFrameAsPlainExecutionDoes) {
  ExpectWaitLoopShapes(
      kPce, WaitCard,
      {
          // Waits for the interrupt handler's count: the pass is the same until a slice end.
          {"compare with zero page",
           {0xA9, 0x03, 0xC5, 0x10, 0xD0, 0xFC},
           true},  // LDA #3; CMP $10; BNE
          {"load from RAM by address", {0xAD, 0x11, 0x20, 0x10, 0xFB}, true},  // LDA $2011; BPL
          {"indexed read of the card",
           {0xA2, 0x02, 0xBD, 0x00, 0xE0, 0x29, 0x80, 0xD0, 0xF9},
           true},                                          // LDX #2; LDA $E000,X; AND #$80; BNE
          {"bit branch", {0xEA, 0x0F, 0x12, 0xFC}, true},  // NOP; BBR0 $12
          {"writes memory",
           {0xE6, 0x11, 0xA5, 0x10, 0xF0, 0xFA},
           false},  // INC $11; LDA $10; BEQ
                    // The video status changes at slice ends and its read clears it.
          {"waits for the video status",
           {0xAD, 0x00, 0x00, 0x29, 0x20, 0xF0, 0xF9, 0xAD, 0x00, 0x00, 0x29, 0x20, 0xF0, 0xF9},
           true},  // LDA $0000; AND #$20; BEQ; twice
          {"polls the video data",
           {0xAD, 0x03, 0x00, 0x29, 0x00, 0xF0, 0xF9},
           false},  // LDA $0003; AND #0; BEQ: reading the data's high byte steps its address
          {"changes A every pass",
           {0xA9, 0x00, 0x49, 0xFF, 0xA6, 0x10, 0xF0, 0xFA},
           false},  // LDA #0; EOR #$FF; LDX $10; BEQ
      });
}

TEST(PceWaitLoop, CartridgesEndEveryFrameAsPlainExecutionDoes) {
  std::vector<std::vector<uint8_t>> more;
  for (const OrderCartridge& cartridge : PceOrderCartridges()) more.push_back(cartridge.bytes);
  ExpectCartridgesRunAlike(kPce, ".pce", more);
}

}  // namespace
