// Every load starts from the machine a fresh process has, whatever the cartridge before it
// left behind; only the host's options carry over.
#include <gtest/gtest.h>

#include "cart_fixture.h"
#include "driver/consoles.h"
#include "driver/emu.h"
#include "fixtures/temp_file.h"
#include "gameboy/console.h"
#include "gameboy/machine.h"

namespace {

class GbConsoleTest : public testing::Test {
 protected:
  void TearDown() override {
    GbConsoleOps.unload();
    GbOptions = {};
  }
  // Loads through the console's row, as the driver does.
  static int32_t RowLoad(const std::string& name, const GbTestCartPlan& plan) {
    std::string path = TestWriteFile(name, GbTestCart(plan));
    LogCapture log;
    return GbConsoleOps.load(path.c_str());
  }
};

TEST_F(GbConsoleTest, ALoadForgetsWhatTheCartridgeBeforeLeft) {
  ASSERT_EQ(RowLoad("first.gbc", GbCart(0x10, 1, 3, 0x80)), 0);
  GbMachine& first = GbLoadedMachine();
  GbIoWrite(first, 0xFF24, 0x77);  // NR50
  GbIoWrite(first, 0xFE10, 0x50);  // OAM
  GbIoWrite(first, 0xFF51, 0x12);  // HDMA1, which the LCD's initialisation does not set
  first.timer.divCount = first.timer.timaCount = 1000;
  first.renderer.skipCounter = 7;
  first.cartridge.clockFrames = 30;
  EmuSetOption(24, 1);  // grey shades, colour mode not allowed: a host setting

  ASSERT_EQ(RowLoad("second.gbc", GbCart(0x00, 0, 0, 0x80)), 0);
  GbMachine& m = GbLoadedMachine();
  EXPECT_EQ(GbIoRead(m, 0xFF24), 0);
  EXPECT_EQ(GbIoRead(m, 0xFE10), 0);
  EXPECT_EQ(GbIoRead(m, 0xFF51), 0);
  EXPECT_EQ(m.timer.divCount, 0);
  EXPECT_EQ(m.timer.timaCount, 0);
  EXPECT_EQ(m.renderer.skipCounter, 0);
  EXPECT_EQ(m.cartridge.clockFrames, 0);
  EXPECT_EQ(GbOptions.GbModeOptions, kGbCartGrey);
  EXPECT_EQ(m.cartridge.cartFlags, kGbCartGrey);
}

TEST_F(GbConsoleTest, UnloadingALoadedMachineReleasesItsMemory) {
  ASSERT_EQ(RowLoad("held.gb", GbCart(0x10, 1, 3)), 0);
  GbConsoleOps.unload();
  const GbMachine& m = GbLoadedMachine();
  for (const uint8_t* memory :
       {m.cartridge.romBanks, m.cartridge.ramBanks, m.cartridge.vram, m.cartridge.wram,
        m.cartridge.clockPages, m.lcd.lineBuffer, m.lcd.lineAttr}) {
    EXPECT_EQ(memory, nullptr);
  }
  for (const uint8_t* page : m.bus.pageTable) EXPECT_EQ(page, nullptr);
  // The unload of TearDown finds nothing to free a second time.
}

}  // namespace
