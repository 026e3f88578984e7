// Every load starts from the machine a fresh process has, whatever the cartridge before it
// left behind; only the host's options carry over.
#include <gtest/gtest.h>

#include "cart_fixture.h"
#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/session.h"
#include "fixtures/temp_file.h"
#include "gameboy/console.h"
#include "gameboy/machine.h"

namespace {

class GbConsoleTest : public testing::Test {
 protected:
  void TearDown() override { EmuUnload(session); }
  // Loads the cartridge as a run does: the driver builds the session's machine anew from the
  // run description and loads it through the console's row.
  GbMachine* Load(const std::string& name, const GbTestCartPlan& plan) {
    runPlan.path = TestWriteFile(name, GbTestCart(plan));
    LogCapture log;
    if (EmuLoad(session) != 0) return nullptr;
    return &static_cast<GbMachine&>(*session.machine);
  }

  EmuRunPlan runPlan;
  EmuSession session{runPlan};
};

TEST_F(GbConsoleTest, ALoadForgetsWhatTheCartridgeBeforeLeft) {
  GbMachine* first = Load("first.gbc", GbCart(0x10, 1, 3, 0x80));
  ASSERT_NE(first, nullptr);
  GbIoWrite(*first, 0xFF24, 0x77);  // NR50
  GbIoWrite(*first, 0xFE10, 0x50);  // OAM
  GbIoWrite(*first, 0xFF51, 0x12);  // HDMA1, which the LCD's initialisation does not set
  first->timer.divCount = first->timer.timaCount = 1000;
  first->renderer.skipCounter = 7;
  first->cartridge.clockFrames = 30;
  // Grey shades, colour mode not allowed: a host setting, for the runs described from now on.
  runPlan.options.value[24] = 1;
  runPlan.options.set[24] = true;

  // What a reload request does.
  EmuUnload(session);
  GbMachine* second = Load("second.gbc", GbCart(0x00, 0, 0, 0x80));
  ASSERT_NE(second, nullptr);
  GbMachine& m = *second;
  EXPECT_EQ(GbIoRead(m, 0xFF24), 0);
  EXPECT_EQ(GbIoRead(m, 0xFE10), 0);
  EXPECT_EQ(GbIoRead(m, 0xFF51), 0);
  EXPECT_EQ(m.timer.divCount, 0);
  EXPECT_EQ(m.timer.timaCount, 0);
  EXPECT_EQ(m.renderer.skipCounter, 0);
  EXPECT_EQ(m.cartridge.clockFrames, 0);
  EXPECT_EQ(m.options.GbModeOptions, kGbCartGrey);
  EXPECT_EQ(m.cartridge.cartFlags, kGbCartGrey);
}

TEST_F(GbConsoleTest, UnloadingALoadedMachineReleasesItsMemory) {
  GbMachine* loaded = Load("held.gb", GbCart(0x10, 1, 3));
  ASSERT_NE(loaded, nullptr);
  GbConsoleOps.unload(*loaded);
  const GbMachine& m = *loaded;
  for (const uint8_t* memory :
       {m.cartridge.romBanks, m.cartridge.ramBanks, m.cartridge.vram, m.cartridge.wram,
        m.cartridge.clockPages, m.lcd.lineBuffer, m.lcd.lineAttr}) {
    EXPECT_EQ(memory, nullptr);
  }
  for (const uint8_t* page : m.bus.pageTable) EXPECT_EQ(page, nullptr);
  // The unload of TearDown finds nothing to free a second time.
}

}  // namespace
