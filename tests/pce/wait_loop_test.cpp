// Wait loops are skipped up to the slice end at once, and nothing may show it: with skipping on
// and off, every frame must end in the same machine state. A table of loop shapes says which are
// skipped; the near misses (a loop that writes, polls the I/O page, or whose registers change from
// one pass to the next) must run as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/emu.h"
#include "driver/frame.h"
#include "driver/wait_loop.h"
#include "fixtures/order_cartridges.h"
#include "fixtures/plugin_pictures.h"
#include "fixtures/temp_file.h"
#include "pce/bus.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce/video.h"
#include "pce_card.h"

namespace {

struct Snapshot {
  uint8_t a, x, y, s, status;
  uint16_t pc;
  int32_t budget;
  uint16_t line;
  std::vector<uint8_t> workRam;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
  return {PceCpu.A,
          PceCpu.X,
          PceCpu.Y,
          PceCpu.S,
          PceCpuPackStatus(false),
          PceCpu.PC,
          PceCpu.CycleBudget,
          PceVdc.LineCounter,
          std::vector<uint8_t>(PceMemory.WorkRam, PceMemory.WorkRam + kPceWorkRamSize)};
}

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

class PceWaitLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    savedSkip_ = FrameSkip;
    FrameSkip = 0;  // every frame is drawn, and each run stops at its hook
    ConsoleType = kConsolePce;
  }
  void TearDown() override {
    WaitLoopSkipping = true;
    PceUnload();
    FrameBufferFree();
    FrameSkip = savedSkip_;
    EmuRequest = kRequestNone;
  }

  // The state at the end of each of `frames` frames, and how many passes were skipped.
  std::vector<Snapshot> Frames(const std::vector<uint8_t>& card, bool skipping, int frames,
                               uint32_t* skipped) {
    WaitLoopSkipping = skipping;
    FrameCounter = 0;  // the pad's button goes down at the same frame in both runs
    EXPECT_EQ(PceLoadCard("wait.pce", card), 0);
    std::vector<Snapshot> ends;
    for (int frame = 0; frame < frames; ++frame) {
      EmuRequest = kRequestNone;
      PceRun();
      ends.push_back(Take());
    }
    *skipped = PceCpu.waitLoop.skipped;
    return ends;
  }

  // Runs the card with skipping on and off; every frame must end alike. Returns the passes
  // skipped.
  uint32_t ExpectSameFrames(const std::vector<uint8_t>& card, int frames) {
    uint32_t skipped = 0, plain = 0;
    std::vector<Snapshot> fast = Frames(card, true, frames, &skipped);
    std::vector<Snapshot> slow = Frames(card, false, frames, &plain);
    EXPECT_EQ(plain, 0u);
    for (int frame = 0; frame < frames; ++frame) {
      EXPECT_TRUE(fast[static_cast<std::size_t>(frame)] == slow[static_cast<std::size_t>(frame)])
          << "frame " << frame;
    }
    return skipped;
  }

  int32_t savedSkip_ = 0;
};

struct Shape {
  const char* name;
  std::vector<uint8_t> loop;
  bool skipped;
};

TEST_F(PceWaitLoopTest, LoopShapesEndEveryFrameAsPlainExecutionDoes) {
  const Shape shapes[] = {
      // Waits for the interrupt handler's count: the pass is the same until a slice end.
      {"compare with zero page",
       {0xA9, 0x03, 0xC5, 0x10, 0xD0, 0xFC},
       true},                                                              // LDA #3; CMP $10; BNE
      {"load from RAM by address", {0xAD, 0x11, 0x20, 0x10, 0xFB}, true},  // LDA $2011; BPL
      {"indexed read of the card",
       {0xA2, 0x02, 0xBD, 0x00, 0xE0, 0x29, 0x80, 0xD0, 0xF9},
       true},                                          // LDX #2; LDA $E000,X; AND #$80; BNE
      {"bit branch", {0xEA, 0x0F, 0x12, 0xFC}, true},  // NOP; BBR0 $12
      {"writes memory", {0xE6, 0x11, 0xA5, 0x10, 0xF0, 0xFA}, false},  // INC $11; LDA $10; BEQ
      {"polls the video status",
       {0xAD, 0x00, 0x00, 0x29, 0x20, 0xF0, 0xF9},
       false},  // LDA $0000; AND #$20; BEQ: the read clears the status
      {"changes A every pass",
       {0xA9, 0x00, 0x49, 0xFF, 0xA6, 0x10, 0xF0, 0xFA},
       false},  // LDA #0; EOR #$FF; LDX $10; BEQ
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    uint32_t skipped = ExpectSameFrames(WaitCard(shape.loop), 3);
    EXPECT_EQ(skipped > 0, shape.skipped);
  }
}

TEST_F(PceWaitLoopTest, CartridgesEndEveryFrameAsPlainExecutionDoes) {
  std::vector<std::vector<uint8_t>> cards;
  for (const std::string& path : DemoCartridgePaths()) {
    if (path.ends_with(".pce")) cards.push_back(TestReadFile(path));
  }
  for (const OrderCartridge& cartridge : PceOrderCartridges()) cards.push_back(cartridge.bytes);
  ASSERT_GE(cards.size(), 2u);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameFrames(cards[i], 90);
  }
}

}  // namespace
