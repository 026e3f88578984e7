// Loading GAMEBOY images, the bank controllers, the clock cartridge and the battery files.
#include <gtest/gtest.h>

#include "cart_fixture.h"
#include "driver/consoles.h"
#include "fixtures/temp_file.h"
#include "gameboy/console.h"
#include "gameboy/machine.h"

namespace {

class GbCartridgeTest : public testing::Test {
 protected:
  void TearDown() override { GbUnload(m); }
  // The window at 0x4000 ends at 0x7FFF, so these two reads hit offsets 0x3FFE and 0x3FFF of the
  // mapped bank, where GbTestCart stores its number, low byte first.
  int32_t BankAt4000() { return GbBusRead(m, 0x7FFE) | GbBusRead(m, 0x7FFF) << 8; }

  GbMachine m;
};

TEST_F(GbCartridgeTest, LoadLogsEachStep) {
  // ROM code 1 gives 2 << 1 = 4 banks, and RAM code 3 gives the four 8k banks that the log
  // reports.
  std::string path = TestWriteFile("log.gb", GbTestCart(GbCart(0x03, 1, 3)));
  LogCapture log;
  ASSERT_EQ(GbTestLoadFile(m, path), 0);
  EXPECT_EQ(log.Text(), "  Opening " + path +
                            "\n  Reading Header\n  Allocate 4 x 16k ROM Bank  Ok\n"
                            "  Allocate 4 x 8k RAM Bank  Ok\n  Closing " +
                            path + "\nMapping Memory ( Type 3 )\n");
  EXPECT_EQ(m.cpu.PC, 0x0100);
  EXPECT_EQ(m.cpu.SP, 0xDFFF);
  EXPECT_EQ(BankAt4000(), 1);
}

TEST_F(GbCartridgeTest, FileShorterThanItsHeaderOrOfUnknownTypeFails) {
  EXPECT_EQ(GbTestLoad(m, "full.gb", GbCart(0, 5, 0, 0, 0, 64)), 0);
  EXPECT_EQ(m.cartridge.romBankCount, 64);
  // The header still promises 64 banks but the file holds 32, so the load fails and must leave no
  // ROM pointer behind.
  EXPECT_EQ(GbTestLoad(m, "half.gb", GbCart(0, 5, 0, 0, 0, 32)), -1);
  EXPECT_EQ(m.cartridge.romBanks, nullptr);

  std::string path = TestWriteFile("odd.gb", GbTestCart(GbCart(0x04)));
  LogCapture log;
  // An unknown type is noticed only at the mapping step, after the file has been read, so the
  // failure must also release what was set up by then.
  EXPECT_EQ(GbTestLoadFile(m, path), -1);
  EXPECT_NE(log.Text().find("Mapping Memory ( Type 4 )\nUndefined Mapper Type\n"),
            std::string::npos);
  EXPECT_EQ(m.cartridge.vram, nullptr);
}

TEST_F(GbCartridgeTest, BankControllersMapTheSelectedRomBank) {
  struct Case {
    const char* name;
    uint8_t type, romCode;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    int32_t bank;
  };
  // Writes run in the listed order on a newly loaded cartridge. In Mbc1HighBitsInModeZero, 1 << 5
  // with low bits 0 gives 0x20, so zero becomes one only when the whole number is zero.
  // WrapsAtTheRomSize has 2 << 2 = 8 banks, so 9 wraps to 1. Mbc3SevenBits keeps 0x85 & 0x7F = 5,
  // and Mbc5NinthBit joins 0x100 and 0x02 into 0x102.
  const Case cases[] = {
      {"Mbc1ZeroIsOne", 0x01, 5, {{0x2000, 0x00}}, 1},
      {"Mbc1HighBitsInModeZero", 0x01, 5, {{0x4000, 0x01}, {0x2000, 0x00}}, 0x20},
      {"Mbc1ModeOneDropsHighBits", 0x01, 5, {{0x6000, 1}, {0x4000, 0x01}, {0x2000, 0x03}}, 3},
      {"WrapsAtTheRomSize", 0x01, 2, {{0x2000, 9}}, 1},
      {"Mbc2NeedsAddressBit8", 0x05, 2, {{0x2000, 3}}, 1},
      {"Mbc2Selects", 0x05, 2, {{0x2100, 3}}, 3},
      {"Mbc3SevenBits", 0x11, 5, {{0x2000, 0x85}}, 5},
      {"Mbc3ZeroIsOne", 0x11, 5, {{0x2000, 0x00}}, 1},
      {"Mbc5MapsBankZero", 0x19, 2, {{0x2000, 0x00}}, 0},
      {"Mbc5NinthBit", 0x19, 8, {{0x3000, 0x01}, {0x2000, 0x02}}, 0x102},
      {"NoControllerIgnores", 0x00, 0, {{0x2000, 0x00}}, 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(GbTestLoad(m, "mbc.gb", GbCart(c.type, c.romCode)), 0) << c.name;
    for (const auto& [address, value] : c.writes) GbBusWrite(m, address, value);
    EXPECT_EQ(BankAt4000(), c.bank) << c.name;
  }
}

TEST_F(GbCartridgeTest, RamBanksAndRumbleMask) {
  ASSERT_EQ(GbTestLoad(m, "ram.gb", GbCart(0x1C, 1, 4)), 0);
  GbBusWrite(m, 0x4000, 0x09);  // rumble carts keep three bits: bank 1
  GbBusWrite(m, 0xA000, 0x55);
  // Selecting bank 1 directly must find the byte stored under 0x09, since 0x09 & 0x07 = 1. Bank 0
  // must then still read clear, which proves that the write did not land there.
  GbBusWrite(m, 0x4000, 0x01);
  EXPECT_EQ(GbBusRead(m, 0xA000), 0x55);
  GbBusWrite(m, 0x4000, 0x00);
  EXPECT_EQ(GbBusRead(m, 0xA000), 0x00);
}

TEST_F(GbCartridgeTest, ClockRegisterFillsItsPageAndRamComesBack) {
  ASSERT_EQ(GbTestLoad(m, "clock.gb", GbCart(0x10, 1, 3)), 0);
  GbBusWrite(m, 0x4000, 0x08);
  // One write in the middle of the page must show at its first and last address too, because the
  // register answers over the whole RAM window.
  GbBusWrite(m, 0xA123, 0x2A);
  for (uint16_t address : std::initializer_list<uint16_t>{0xA000, 0xA123, 0xBFFF})
    EXPECT_EQ(GbBusRead(m, address), 0x2A) << address;
  // The same address reads 0 once RAM is back, so the clock write never reached the RAM bank.
  GbBusWrite(m, 0x4000, 0x00);
  EXPECT_EQ(GbBusRead(m, 0xA123), 0x00);
}

TEST_F(GbCartridgeTest, BatteryFilesAreReadShortOnesAsFarAsTheyGo) {
  // Bank 0 is filled completely and ten bytes are left for bank 1, at 0xA000 to 0xA009. Both files
  // must exist before the load and share the cartridge's base name.
  std::vector<uint8_t> sav(8192 + 10, 0x77);
  TestWriteFile("battery.sav", sav);
  TestWriteFile("battery.tim", {12, 34, 5});
  ASSERT_EQ(GbTestLoad(m, "battery.gb", GbCart(0x10, 1, 3)), 0);
  EXPECT_EQ(GbBusRead(m, 0xA000), 0x77);
  GbBusWrite(m, 0x4000, 0x01);
  EXPECT_EQ(GbBusRead(m, 0xA009), 0x77) << "the ten bytes of bank 1 that the file holds";
  EXPECT_EQ(GbBusRead(m, 0xA00A), 0x00) << "the rest stays cleared";
  const uint8_t expected[5] = {12, 34, 5, 0, 0};
  for (int reg = 0; reg < 5; ++reg) EXPECT_EQ(GbClockRead(m.cartridge, reg), expected[reg]) << reg;
}

TEST_F(GbCartridgeTest, ClockRollsOverTheDayCounter) {
  ASSERT_EQ(GbTestLoad(m, "roll.gb", GbCart(0x0F, 1)), 0);
  // Registers 0 to 2 hold 23:59:59. The day is 0xFF plus a ninth bit in register 4, which makes
  // 511, the highest it can count.
  const uint8_t start[5] = {59, 59, 23, 0xFF, 0x01};
  for (int reg = 0; reg < 5; ++reg) GbClockWrite(m.cartridge, reg, start[reg]);
  // Sixty steps make one second, so the count starts from zero: 59 steps change nothing, and the
  // 60th carries through every register. The day returns to 0 and bit 7 of register 4 records the
  // overflow.
  m.cartridge.clockFrames = 0;
  for (int frame = 0; frame < 59; ++frame) GbClockStep(m.cartridge);
  EXPECT_EQ(GbClockRead(m.cartridge, 0), 59);
  GbClockStep(m.cartridge);
  const uint8_t expected[5] = {0, 0, 0, 0, 0x80};
  for (int reg = 0; reg < 5; ++reg) EXPECT_EQ(GbClockRead(m.cartridge, reg), expected[reg]) << reg;
}

TEST_F(GbCartridgeTest, ModeFollowsHeaderAndOptions) {
  ASSERT_EQ(GbTestLoad(m, "colour.gbc", GbCart(0, 0, 0, 0x80, 3)), 0);
  EXPECT_EQ(m.cartridge.cartFlags, kGbCartColour);
  EXPECT_EQ(m.cpu.r[kGbRegA], 0x11);
  // The options are set between two loads of the same image and survive the machine's reset, so
  // they alone account for the different mode and start value of A.
  GbConsoleOps.setOption(m, 24, 0);
  GbConsoleOps.setOption(m, 25, 1);
  ASSERT_EQ(GbTestLoad(m, "colour.gbc", GbCart(0, 0, 0, 0x80, 3)), 0);
  EXPECT_EQ(m.cartridge.cartFlags, kGbCartSuperFrame);
  EXPECT_EQ(m.cpu.r[kGbRegA], 0x00);
}

TEST_F(GbCartridgeTest, WorkRamBankSwitchesOnlyInColourMode) {
  ASSERT_EQ(GbTestLoad(m, "wram.gbc", GbCart(0, 0, 0, 0xC0)), 0);
  GbBusWrite(m, 0xD000, 0x11);
  GbIoWrite(m, 0xFF70, 0);  // 0 selects bank 1 but reads back 0
  EXPECT_EQ(GbIoRead(m, 0xFF70), 0);
  EXPECT_EQ(GbBusRead(m, 0xD000), 0x11);
  // Bank 2 is still clear, so reading 0 at 0xD000 shows that the switch took effect.
  GbIoWrite(m, 0xFF70, 2);
  EXPECT_EQ(GbBusRead(m, 0xD000), 0x00);
  EXPECT_EQ(GbBusRead(m, 0xF000), 0x11) << "the echo keeps bank 1";

  // Without the colour byte in the header the same register write must leave the bank alone, so
  // 0x11 stays visible.
  ASSERT_EQ(GbTestLoad(m, "wram.gb", GbCart(0)), 0);
  GbBusWrite(m, 0xD000, 0x11);
  GbIoWrite(m, 0xFF70, 2);
  EXPECT_EQ(GbBusRead(m, 0xD000), 0x11);
}

}  // namespace
