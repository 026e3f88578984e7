// Wait loops are skipped up to the slice end at once, and nothing may show it: with skipping on
// and off, every frame must end in the same machine state. A table of loop shapes says which are
// skipped; the near misses (a loop that writes, polls an I/O page, or whose registers change
// from one pass to the next) must run as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "fixtures/order_cartridges.h"
#include "fixtures/wait_loop_runs.h"
#include "superfamicom/console.h"
#include "superfamicom/cpu.h"
#include "superfamicom/machine.h"
#include "superfamicom/machine_fixture.h"

namespace {

const WaitLoopConsole kSuperFamicom = {
    .console = kConsoleSuperFamicom,
    .budget = [](EmuMachine& m) { return static_cast<SfcMachine&>(m).cpu.cyclesLeft; },
    .skipped = [](EmuMachine& m) { return static_cast<SfcMachine&>(m).cpu.waitLoop.skipped; },
};

// The NMI at each vertical blank counts in $10. The program turns it on, then runs `loop` from
// 00:8005; the loops below never end but the first, after which the program branches onto
// itself.
std::vector<uint8_t> WaitImage(const std::vector<uint8_t>& loop) {
  std::vector<uint8_t> program = {0xA9, 0x80, 0x8D, 0x00, 0x42};  // LDA #$80; STA $4200
  for (uint8_t byte : loop) program.push_back(byte);
  program.push_back(0x80);  // BRA *
  program.push_back(0xFE);
  return SfcTestImage(program, {0xE6, 0x10, 0x40});  // INC $10; RTI
}

TEST(SfcWaitLoop, LoopShapesEndEveryFrameAsPlainExecutionDoes) {
  ExpectWaitLoopShapes(
      kSuperFamicom, WaitImage,
      {
          // Waits for the NMI handler's count: the pass is the same until a slice end.
          {"compare with the direct page", {0xA9, 0x03, 0xC5, 0x10, 0xD0, 0xFC}, true},
          {"load from RAM by address", {0xAD, 0x11, 0x00, 0x10, 0xFB}, true},  // LDA $0011; BPL
          {"indexed read of the cartridge",
           {0xA2, 0x02, 0xBD, 0x00, 0x80, 0x29, 0x80, 0xD0, 0xF9},
           true},  // LDX #2; LDA $8000,X; AND #$80; BNE
          {"16-bit compare",
           {0x18, 0xFB, 0xC2, 0x30,   // CLC; XCE; REP #$30
            0xA9, 0x34, 0x12,         // LDA #$1234
            0xC5, 0x10, 0xD0, 0xFC},  // CMP $10; BNE
           true},
          {"jump back", {0xA5, 0x10, 0x4C, 0x05, 0x80}, true},  // LDA $10; JMP $8005
          {"writes memory",
           {0xE6, 0x11, 0xA5, 0x12, 0xF0, 0xFA},
           false},  // INC $11; LDA $12; BEQ
                    // Polls of the vertical-blank flag hold until the slice ends, where it may
                    // change.
          {"polls the vertical-blank flag",
           {0xAD, 0x12, 0x42, 0x29, 0x00, 0xF0, 0xF9},
           true},  // LDA $4212; AND #0; BEQ
          {"waits for vertical blank to start and to end",
           {0xAD, 0x12, 0x42, 0x10, 0xFB, 0xAD, 0x12, 0x42, 0x30, 0xFB},
           true},  // LDA $4212; BPL; LDA $4212; BMI: the end comes with no interrupt
                   // RDNMI's read clears its flag: the first read after a slice end may differ.
          {"polls RDNMI", {0xAD, 0x10, 0x42, 0x29, 0x00, 0xF0, 0xF9}, true},  // LDA $4210; AND #0
          {"waits for RDNMI and for vertical blank to end",
           {0xAD, 0x10, 0x42, 0x10, 0xFB, 0xAD, 0x12, 0x42, 0x30, 0xFB},
           true},  // LDA $4210; BPL; LDA $4212; BMI
          {"polls the sound port",
           {0xAD, 0x40, 0x21, 0x29, 0x00, 0xF0, 0xF9},
           false},  // LDA $2140; AND #0; BEQ: each read steps the port's answer
          {"changes A every pass",
           {0x49, 0xFF, 0xA6, 0x12, 0xF0, 0xFA},
           false},  // EOR #$FF; LDX $12; BEQ
      });
}

// While the full picture is drawn, HDMA runs at slice ends and may write RAM: here it reads the
// mode 7 product (2 x 3) into a RAM byte at line 1, which ends the loop that waits on it.
TEST(SfcWaitLoop, HdmaWritingRamEndsTheProofInTheFullPicture) {
  const std::vector<uint8_t> program = {
      0xA9, 0x02, 0x8D, 0x1B, 0x21, 0x9C, 0x1B, 0x21,  // LDA #2; STA $211B; STZ $211B: M7A 2
      0xA9, 0x03, 0x8D, 0x1C, 0x21,                    // LDA #3; STA $211C: M7B 3
      0xA9, 0x01, 0x8D, 0x00, 0x10,                    // table at $1000: one line,
      0x9C, 0x01, 0x10, 0x9C, 0x02, 0x10,              // its unit at $1001, then the end
      0xA9, 0x80, 0x8D, 0x00, 0x43,                    // DMAP: register to memory, one byte
      0xA9, 0x34, 0x8D, 0x01, 0x43,                    // BBAD: MPYL
      0x9C, 0x02, 0x43, 0xA9, 0x10, 0x8D, 0x03, 0x43,  // A1T $7E1000
      0xA9, 0x7E, 0x8D, 0x04, 0x43,                    //
      0xA9, 0x01, 0x8D, 0x0C, 0x42,                    // HDMA on channel 0
      0xAD, 0x01, 0x10, 0xF0, 0xFB};                   // LDA $1001; BEQ
  WaitLoopConsole full = kSuperFamicom;
  full.picture = EmuPictureModel::kFull;
  uint32_t skipped = ExpectSameFramesWithAndWithoutSkipping(full, WaitImage(program), 3);
  EXPECT_GT(skipped, 0u);
}

TEST(SfcWaitLoop, CartridgesEndEveryFrameAsPlainExecutionDoes) {
  std::vector<std::vector<uint8_t>> more;
  for (const OrderCartridge& cartridge : SfcOrderCartridges()) more.push_back(cartridge.bytes);
  ExpectCartridgesRunAlike(kSuperFamicom, ".smc", more);
}

}  // namespace
