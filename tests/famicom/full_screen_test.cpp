// The FAMICOM's full picture on the effect cartridges (tests/famicom/full/*.s): each shows one
// thing the plug-in model cannot, and its picture agrees pixel for pixel with a reference
// emulator's. The assertions name the palette value a spot must show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/emu.h"
#include "famicom/full_palette.h"
#include "fixtures/plugin_pictures.h"

namespace {

// Palette values of the cartridges' colours (common.inc): backdrop and colours 1-3 of
// background palette 0.
constexpr uint8_t kBackdrop = 0x0F;
constexpr uint8_t kColours[4] = {kBackdrop, 0x16, 0x1A, 0x12};

struct Screen {
  EmuFullFrame frame;
  // The palette value whose colour the pixel has; -1 when no value of the first 64 matches.
  int Value(int x, int y) const {
    const uint8_t* rgb = &frame.rgb[static_cast<std::size_t>(y * frame.width + x) * 3];
    const FcFullPalette& palette = FcFullPaletteTable();
    for (int value = 0; value < 64; ++value) {
      const uint8_t* colour = palette.rgb[value];
      if (colour[0] == rgb[0] && colour[1] == rgb[1] && colour[2] == rgb[2]) return value;
    }
    return -1;
  }
};

Screen FullPicture(const std::string& name) {
  EmuRunPlan plan = PluginRecipe(std::string(KIVO_SOURCE_DIR) + "/tests/famicom/full/" + name);
  plan.picture = EmuPictureModel::kFull;
  PluginRunReport report;
  PluginPicture(plan, &report);
  return {report.screen};
}

// The diagonal bands of fill_diagonal: tile 1 + (column / 2 + row) mod 3, for a point of a
// name table (both tables A and B hold them, side by side).
uint8_t Diagonal(int x, int y) {
  return kColours[1 + (((x & 255) / 16) + (y / 8)) % 3];
}

// A byte shown by show_bits at tile row `row`, column 4: colour 3 for a 1 bit, colour 2 for 0.
void ExpectBits(const Screen& screen, int row, uint8_t byte) {
  for (int bit = 0; bit < 8; ++bit) {
    bool set = (byte >> (7 - bit) & 1) != 0;
    EXPECT_EQ(screen.Value(32 + bit * 8 + 3, row * 8 + 3), set ? kColours[3] : kColours[2])
        << "row " << row << " bit " << 7 - bit;
  }
}

TEST(FcFullScreen, PaletteRewrittenMidFrameAndTheBackdropFromThePaletteAddress) {
  Screen screen = FullPicture("palette_split.nes");
  ASSERT_EQ(screen.frame.width, 256);
  EXPECT_EQ(screen.Value(10, 50), 0x16);   // colour 1 before the change
  EXPECT_EQ(screen.Value(10, 104), 0x1A);  // rendering off, v at entry 2
  EXPECT_EQ(screen.Value(10, 112), 0x2A);  // rendering off, v at the new entry 1
  EXPECT_EQ(screen.Value(10, 200), 0x2A);  // rendering on again: the new colour 1
}

TEST(FcFullScreen, ScrollSplitThroughTheAddressAndScrollRegisters) {
  Screen screen = FullPicture("scroll_split.nes");
  ASSERT_EQ(screen.frame.width, 256);
  for (int x : {0, 37, 200}) EXPECT_EQ(screen.Value(x, 40), Diagonal(x, 40)) << x;
  // Below the split, table B from Y = 37: its rows 4-7 (Y 32-63) hold the halves tile
  // (colour 1 above, 3 below), the rest the stripes (colour 1 left, 2 right) from X = 20.
  EXPECT_EQ(screen.Value(10, 84), kColours[1]);  // Y 41: top half
  EXPECT_EQ(screen.Value(10, 90), kColours[3]);  // Y 47: bottom half
  EXPECT_EQ(screen.Value(0, 120), kColours[2]);  // X 20: right half of a stripe
  EXPECT_EQ(screen.Value(4, 120), kColours[1]);  // X 24: left half
}

TEST(FcFullScreen, SpriteZeroSplitScrollsTheFieldBelow) {
  Screen screen = FullPicture("sprite0_split.nes");
  ASSERT_EQ(screen.frame.width, 256);
  // The program scrolls 3 pixels a frame; at the 81st frame its counter (NMIs since it turned
  // them on) is 71, as the reference emulator shows it too.
  constexpr int kScroll = (71 * 3) & 0xFF;
  for (int x : {0, 20, 100, 255}) {
    EXPECT_EQ(screen.Value(x, 30), Diagonal(x, 30)) << x;
    EXPECT_EQ(screen.Value(x, 150), Diagonal(x + kScroll, 150)) << x;
  }
}

TEST(FcFullScreen, Mmc3CounterSplitsAtItsLine) {
  Screen screen = FullPicture("mmc3_split.nes");
  ASSERT_EQ(screen.frame.width, 256);
  for (int x : {0, 20, 100, 255}) {
    EXPECT_EQ(screen.Value(x, 100), Diagonal(x, 100)) << x;
    EXPECT_EQ(screen.Value(x, 180), Diagonal(x + 40, 180)) << x;
  }
}

TEST(FcFullScreen, DataReadsGoThroughTheBufferExceptThePalette) {
  Screen screen = FullPicture("read_buffer.nes");
  ASSERT_EQ(screen.frame.width, 256);
  ExpectBits(screen, 4, 0xA5);
  ExpectBits(screen, 6, 0x5A);
  ExpectBits(screen, 8, 0x16);  // palette entry 1 at once
  ExpectBits(screen, 10, 0xC3);  // the name-table byte under it, left in the buffer
}

TEST(FcFullScreen, PushedStatusHasBit5AndBOnlyFromInstructions) {
  Screen screen = FullPicture("status_push.nes");
  ASSERT_EQ(screen.frame.width, 256);
  ExpectBits(screen, 4, 0xB5);  // PHP: N, bit 5, B, I, C
  ExpectBits(screen, 6, 0xB5);  // BRK
  ExpectBits(screen, 8, 0x25);  // NMI: bit 5, I, C; no B
}

TEST(FcFullScreen, FrameCounterAndSampleInterrupts) {
  Screen screen = FullPicture("frame_irq.nes");
  ASSERT_EQ(screen.frame.width, 256);
  ExpectBits(screen, 4, 0x40);  // the handler's 0x4015: frame IRQ
  ExpectBits(screen, 6, 0x4C);  // interrupts counted by the 81st frame, as the reference counts
  ExpectBits(screen, 8, 0x00);  // the NMI's 0x4015: acknowledged, the sample over
  ExpectBits(screen, 10, 0x80);  // the sample's IRQ, with the sample over
}

// A read-modify-write resets the MMC1's serial port with its first write, the chip ignores the
// second, and 8 KB character mode drops bit 0 of the bank: 32 KB of character ROM show bank 2.
TEST(FcFullScreen, Mmc1SerialPortAndEightKilobyteCharacterBanks) {
  Screen screen = FullPicture("mmc1_serial.nes");
  ASSERT_EQ(screen.frame.width, 256);
  for (int y : {0, 120, 239}) EXPECT_EQ(screen.Value(128, y), kColours[3]) << y;
}

}  // namespace
