// Timer and divider values read after timed waits, shown on the screen: the picture depends on
// how many clocks each wait charged to DIV and TIMA, and on their phase when the cartridge
// starts, which is a fresh console's whatever ran before in the same process.
#include <gtest/gtest.h>

#include <array>

#include "fixtures/indexed_png.h"
#include "fixtures/plugin_pictures.h"
#include "fixtures/temp_file.h"
#include "gameboy/cart_fixture.h"

namespace {

// A timer that overflows while HALT waits, read back with DIV. Right after a DIV write the
// divider's counter is 0, and 16 counts of TIMA at 4096 Hz take exactly as long as 64 counts of
// DIV: the interrupt ends the HALT when DIV reads 0x40. Map rows 0..2 of column 0 show DIV after
// a fill loop, DIV when the HALT ends and TIMA then (reloaded from TMA); tile n holds n in every
// byte, so a row of pixels spells its value, bit 7 leftmost.
GbTestCartPlan TimerHaltCart() {
  GbTestCartPlan plan = GbCart(0x00);
  plan.program = {0x00, 0xC3, 0x50, 0x01};  // NOP; JP 0150: past the header
  plan.code = {
      {0x0050, {0xD9}},  // timer interrupt: RETI
      {0x0150,
       {
           0xF3, 0x31, 0xFE, 0xFF,              // DI; LD SP,FFFE
           0x21, 0x00, 0x80,                    // LD HL,8000
           0x7D, 0xCB, 0x37, 0xE6, 0x0F, 0x4F,  // fill: LD A,L; SWAP A; AND 0F; LD C,A
           0x7C, 0xCB, 0x37, 0xE6, 0xF0, 0xB1,  // LD A,H; SWAP A; AND F0; OR C
           0x22, 0xCB, 0x64, 0x28, 0xEF,        // LD (HL+),A; BIT 4,H; JR Z,fill
           0x3E, 0xE4, 0xE0, 0x47,              // BGP = E4
           0x3E, 0x91, 0xE0, 0x40,              // LCDC = 91: tiles at 0x8000
           0x21, 0x00, 0x98, 0x11, 0x20, 0x00,  // LD HL,9800; LD DE,0020 (one map row)
           0xF0, 0x04, 0x77, 0x19,              // row 0: DIV as the fill leaves it
           0x3E, 0x80, 0xE0, 0x06,              // TMA = 80
           0x3E, 0xF0, 0xE0, 0x05,              // TIMA = F0
           0x3E, 0x04, 0xE0, 0x07,              // TAC = 04: on, 4096 Hz
           0xE0, 0xFF,                          // IE = 04: the timer
           0xAF, 0xE0, 0x0F,                    // IF = 0
           0xE0, 0x04,                          // DIV = 0
           0xFB, 0x00, 0x76,                    // EI; NOP; HALT
           0xF0, 0x04, 0x77, 0x19,              // row 1: DIV when the HALT ends
           0xF0, 0x05, 0x77, 0x19,              // row 2: TIMA
           0x18, 0xFE,                          // JR $
       }},
  };
  return plan;
}

// The values of map rows 0..2, read from the top pixel row of each: a pixel unlike the blank
// tile's (tile 0, column 1) is a set bit.
std::array<int, 3> ShownValues(const std::vector<uint8_t>& dib) {
  IndexedImage picture = IndexedImageFromDib(dib);
  std::array<int, 3> values{};
  if (picture.width < 16 || picture.height < 24) return {-1, -1, -1};
  for (int row = 0; row < 3; ++row) {
    const uint8_t* line = &picture.pixels[static_cast<std::size_t>(row * 8 * picture.width)];
    for (int bit = 0; bit < 8; ++bit) values[row] = values[row] << 1 | (line[bit] != line[8]);
  }
  return values;
}

TEST(GbTimerPicture, DividerAndTimerAfterTimedWaitsAreAFreshConsolesEveryRun) {
  std::string path = TestWriteFile("timer/halt.gb", GbTestCart(TimerHaltCart()));
  LogCapture log;
  std::vector<uint8_t> first = PluginPicture(path);
  EXPECT_EQ(ShownValues(first), (std::array<int, 3>{0xBA, 0x40, 0x80})) << log.Text();
  // A second run in the same process starts from a fresh console too: the phase the first run
  // left in the divider must not shift what the second reads.
  EXPECT_EQ(PluginPicture(path), first);
  EXPECT_EQ(PluginPictureAfterInfo(path), first);
}

}  // namespace
