// Every load starts from the machine a fresh process has, whatever the cartridge before it
// left behind; only the host's options carry over.
#include <gtest/gtest.h>

#include "cart_fixture.h"
#include "driver/consoles.h"
#include "driver/emu.h"
#include "gameboy/bus.h"
#include "gameboy/cartridge.h"
#include "gameboy/console.h"
#include "gameboy/cpu.h"
#include "gameboy/render.h"
#include "gameboy/timer.h"
#include "gameboy/video.h"

namespace {

class GbConsoleTest : public testing::Test {
 protected:
  void TearDown() override {
    GbConsoleOps.unload();
    GbOptions = {};
  }
};

TEST_F(GbConsoleTest, ALoadForgetsWhatTheCartridgeBeforeLeft) {
  ASSERT_EQ(GbTestLoad("first.gbc", GbCart(0x10, 1, 3, 0x80)), 0);
  GbIoWrite(0xFF24, 0x77);  // NR50
  GbIoWrite(0xFE10, 0x50);  // OAM
  GbIoWrite(0xFF51, 0x12);  // HDMA1, which the LCD's initialisation does not set
  GbTimer.GbDivCount = GbTimer.GbTimaCount = 1000;
  GbRenderer.GbSkipCounter = 7;
  GbCartridge.GbClockFrames = 30;
  EmuSetOption(24, 1);  // grey shades, colour mode not allowed: a host setting

  ASSERT_EQ(GbTestLoad("second.gbc", GbCart(0x00, 0, 0, 0x80)), 0);
  EXPECT_EQ(GbIoRead(0xFF24), 0);
  EXPECT_EQ(GbIoRead(0xFE10), 0);
  EXPECT_EQ(GbIoRead(0xFF51), 0);
  EXPECT_EQ(GbTimer.GbDivCount, 0);
  EXPECT_EQ(GbTimer.GbTimaCount, 0);
  EXPECT_EQ(GbRenderer.GbSkipCounter, 0);
  EXPECT_EQ(GbCartridge.GbClockFrames, 0);
  EXPECT_EQ(GbOptions.GbModeOptions, kGbCartGrey);
  EXPECT_EQ(GbCartridge.GbCartFlags, kGbCartGrey);
}

TEST_F(GbConsoleTest, ClearingALoadedMachineReleasesItsMemory) {
  ASSERT_EQ(GbTestLoad("held.gb", GbCart(0x10, 1, 3)), 0);
  GbClearMachine();
  for (const uint8_t* memory :
       {GbCartridge.GbRomBanks, GbCartridge.GbRamBanks, GbCartridge.GbVram, GbCartridge.GbWram,
        GbCartridge.GbClockPages, GbLcd.GbLineBuffer, GbLcd.GbLineAttr}) {
    EXPECT_EQ(memory, nullptr);
  }
  for (const uint8_t* page : GbBus.GbPageTable) EXPECT_EQ(page, nullptr);
  // The unload of TearDown finds nothing to free a second time.
}

}  // namespace
