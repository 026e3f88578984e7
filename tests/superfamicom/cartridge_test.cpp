// Cartridge loading: copier headers, the LoROM/HiROM choice, the memory map and its mirrors,
// battery RAM files, and images that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/emu.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/console.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/machine_fixture.h"

namespace {

using SfcCartridgeTest = SfcMachineTest;

// An image of `banks` 8 KB banks whose bytes spell their own offset, with chosen size bytes.
std::vector<uint8_t> NumberedImage(size_t banks, int loSizeByte, int hiSizeByte) {
  // Mixing in the higher offset bits makes equal positions in different banks differ: offset 0
  // holds 0x00, 0x8000 holds 0x80 and 0x200000 holds 0x20, so a read through the wrong bank shows.
  std::vector<uint8_t> image(banks * 0x2000);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(i ^ (i >> 8) ^ (i >> 16));
  // A three-bank image ends at 0x6000 and gets neither size byte; a four-bank image ends at 0x8000
  // and gets just the first.
  if (image.size() > 0x7FD7) image[0x7FD7] = static_cast<uint8_t>(loSizeByte);
  if (image.size() > 0xFFD7) image[0xFFD7] = static_cast<uint8_t>(hiSizeByte);
  return image;
}

// Must stay the same formula as NumberedImage. It doesn't know about the two size bytes, so don't
// use it for offsets 0x7FD7 and 0xFFD7.
uint8_t ImageByte(size_t offset) {
  return static_cast<uint8_t>(offset ^ (offset >> 8) ^ (offset >> 16));
}

TEST_F(SfcCartridgeTest, LoadLogsEveryStepOfALoRomImage) {
  Load(NumberedImage(128, 10, 0));
  ASSERT_EQ(loadResult_, 0);
  std::string path = TestPath("test.smc");
  // The whole log is compared, so the wording and the order of the loading steps both count.
  EXPECT_EQ(log_, "Allocating IO Space\nAllocating ROM Space\n  Opening " + path +
                      "\nAllocatint ROM Space\nAllocating RAM Space\nAllocating SRAM Space\n"
                      "  Allocate 128 x 8k Bank Memory  Ok\n  Closing " +
                      path + "\nMapping Memory\n  LoROM - (Hi 0 : Lo 10 : Ac 128)\n");
}

TEST_F(SfcCartridgeTest, CopierHeaderIsSkipped) {
  // If the 512 header bytes were taken as ROM, the read at 0x008000 below would give 0xEE instead
  // of 0x00.
  std::vector<uint8_t> image(512, 0xEE);
  std::vector<uint8_t> body = NumberedImage(128, 10, 0);
  image.insert(image.end(), body.begin(), body.end());
  Load(image);
  ASSERT_EQ(loadResult_, 0);
  EXPECT_NE(log_.find("  Reading Header\n"), std::string::npos);
  EXPECT_EQ(m.memory.romBanks, 128);
  EXPECT_EQ(SfcRead8(m, 0x008000), ImageByte(0));
}

// One row of the layout table: `lo` and `hi` go to image offsets 0x7FD7 and 0xFFD7, and `line` is
// the log text that must appear for them.
struct LayoutCase {
  const char* name;
  size_t banks;
  int lo, hi;
  const char* line;
};

class SfcLayoutTest : public SfcMachineTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SfcLayoutTest, ChoosesByTheRomSizeByte) {
  const LayoutCase& c = GetParam();
  Load(NumberedImage(c.banks, c.lo, c.hi));
  ASSERT_EQ(loadResult_, 0);
  EXPECT_NE(log_.find(c.line), std::string::npos) << log_;
}

// A size byte matches when 1 KB shifted left by it equals the image size: 10 gives 1 MB, which is
// 128 banks of 8 KB, and 5 gives 32 KB, which is 4 banks.
const LayoutCase kLayoutCases[] = {
    {"LoRom", 128, 10, 3, "  LoROM - (Hi 3 : Lo 10 : Ac 128)\n"},
    {"HiRomWinsWhenBothMatch", 128, 10, 10, "  HiROM - (Hi 10 : Lo 10 : Ac : 128)\n"},
    {"HiRom", 128, 0, 10, "  HiROM - (Hi 10 : Lo 0 : Ac : 128)\n"},
    {"NeitherForcesLoRom", 128, 9, 11, "  Map Error (force LoROM) - (Hi 11 : Lo 9 : Ac : 128)\n"},
    {"ThreeBanksGiveCodeFive", 3, 0, 0, "  Map Error (force LoROM) - (Hi 0 : Lo 0 : Ac : 3)\n"},
    {"FourBanksGiveCodeFive", 4, 5, 0, "  LoROM - (Hi 0 : Lo 5 : Ac 4)\n"},
};
// GoogleTest builds test names from these, so each row's name must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Layouts, SfcLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SfcCartridgeTest, LoRomMirrorsAndBanks) {
  Load(NumberedImage(512, 12, 0));  // 4 MB
  ASSERT_EQ(loadResult_, 0);
  EXPECT_EQ(SfcRead8(m, 0x008000), ImageByte(0));
  EXPECT_EQ(SfcRead8(m, 0x808000), ImageByte(0));
  EXPECT_EQ(SfcRead8(m, 0x018000), ImageByte(0x8000));
  // Each LoROM bank shows 32 KB, so bank 40 starts at 0x40 * 0x8000 = 0x200000, and its lower half
  // repeats its upper half.
  EXPECT_EQ(SfcRead8(m, 0x400000), ImageByte(0x200000));
  EXPECT_EQ(SfcRead8(m, 0x408000), ImageByte(0x200000));
  EXPECT_EQ(SfcRead8(m, 0x7D1234), ImageByte(0x7D * 0x8000 + 0x1234));
  // ROM ignores writes: the byte stays 0x00, not 0x5A.
  SfcWrite8(m, 0x008000, 0x5A);
  EXPECT_EQ(SfcRead8(m, 0x008000), ImageByte(0));
}

TEST_F(SfcCartridgeTest, HiRomBanks) {
  Load(NumberedImage(512, 0, 12));
  ASSERT_EQ(loadResult_, 0);
  // HiROM banks show 64 KB each, so the address within the bank is also the offset within its 64
  // KB: 0x418000 reads image offset 0x18000. The next check pins the value that this one only
  // compares.
  EXPECT_EQ(SfcRead8(m, 0xC08000), SfcRead8(m, 0x008000));
  EXPECT_EQ(SfcRead8(m, 0x008000), ImageByte(0x8000));
  EXPECT_EQ(SfcRead8(m, 0xC00000), ImageByte(0));
  EXPECT_EQ(SfcRead8(m, 0x000000), 0);  // work RAM, not ROM
  EXPECT_EQ(SfcRead8(m, 0x418000), ImageByte(0x18000));
  EXPECT_EQ(SfcRead8(m, 0x3F8000), ImageByte(0x3F8000));
}

// The I/O pages have no storage behind them: a null entry is how the bus tells them from RAM
// and ROM, so no access can reach a block the registers do not own.
TEST_F(SfcCartridgeTest, IoPagesHaveNoStorage) {
  Load(NumberedImage(4, 5, 0));
  ASSERT_EQ(loadResult_, 0);
  // Samples both I/O pages at the edges of the two bank ranges, 00-3F and 80-BF. Pages are 8 KB,
  // so 0x3F5FFF, the last I/O byte of its bank, falls in page 0x1FA.
  for (uint32_t address : {0x002000u, 0x004000u, 0x3F5FFFu, 0x802000u, 0xBF4000u}) {
    uint32_t page = address >> kSfcPageShift;
    EXPECT_EQ(m.cpu.pageType[page], kSfcPageIo) << std::hex << address;
    EXPECT_EQ(m.cpu.pageData[page], nullptr) << std::hex << address;
    EXPECT_EQ(m.cpu.pageWrite[page], nullptr) << std::hex << address;
  }
}

TEST_F(SfcCartridgeTest, WorkRamAndBatteryRamMirrors) {
  Load(NumberedImage(4, 5, 0));
  ASSERT_EQ(loadResult_, 0);
  SfcWrite8(m, 0x7E0010, 0x42);
  EXPECT_EQ(SfcRead8(m, 0x000010), 0x42);
  EXPECT_EQ(SfcRead8(m, 0xBF0010), 0x42);
  // The window at 0x6000 in the low banks shows battery RAM from 0x700000, not from 0x706000, so
  // this write must not appear there.
  SfcWrite8(m, 0x706000, 0x24);
  EXPECT_EQ(SfcRead8(m, 0x006000), 0x00);
  SfcWrite8(m, 0x700005, 0x24);
  EXPECT_EQ(SfcRead8(m, 0x306005), 0x24);
  EXPECT_EQ(SfcRead8(m, 0xF00005), 0x24);
  SfcWrite8(m, 0x770000, 0x99);
  EXPECT_EQ(SfcRead8(m, 0xF70000), 0x99);
}

TEST_F(SfcCartridgeTest, SixteenBitReadAtTheEndOfWorkRamUsesTheSpareByte) {
  Load(NumberedImage(4, 5, 0));
  ASSERT_EQ(loadResult_, 0);
  SfcWrite8(m, 0x7FFFFF, 0x34);
  EXPECT_EQ(SfcRead16(m, 0x7FFFFF), 0x0034);
  // The high byte 0xBE has to land in the spare byte; if it ran on into bank 80, the last check
  // would read 0xBE instead of 0.
  SfcWrite16(m, 0x7FFFFF, 0xBEEF);
  EXPECT_EQ(SfcRead8(m, 0x7FFFFF), 0xEF);
  EXPECT_EQ(SfcRead8(m, 0x800000), 0x00);  // bank 80 shows work RAM's start, untouched
}

TEST_F(SfcCartridgeTest, BatteryRamComesFromTheSaveFile) {
  // Longer than 8 KB on purpose, with marks on the first and last bytes that are read and on the
  // first one that isn't. The file must exist before Load, which finds it by the image's name with
  // the extension .sav.
  std::vector<uint8_t> save(9000, 0);
  save[0] = 0x11;
  save[0x1FFF] = 0x22;
  save[0x2000] = 0x33;  // past the 8 KB that are read
  TestWriteFile("battery.sav", save);
  Load(NumberedImage(4, 5, 0), "battery.smc");
  ASSERT_EQ(loadResult_, 0);
  EXPECT_NE(log_.find("  Reading " + TestPath("battery.sav") + "\n"), std::string::npos);
  EXPECT_EQ(SfcRead8(m, 0x006000), 0x11);
  // This is 0x701FFF, the last of the 8 KB.
  EXPECT_EQ(SfcRead8(m, 0x707FFF - 0x6000), 0x22);
  EXPECT_EQ(SfcRead8(m, 0x702000), 0x00);
}

TEST_F(SfcCartridgeTest, ShortSaveFileFailsTheLoadAndFreesEverything) {
  // A save file with fewer than 8 KB fails the whole load, and the blocks allocated by then must
  // be released and their pointers cleared.
  TestWriteFile("short.sav", std::vector<uint8_t>(100, 1));
  Load(NumberedImage(4, 5, 0), "short.smc");
  EXPECT_EQ(loadResult_, -1);
  EXPECT_EQ(m.memory.rom, nullptr);
  EXPECT_EQ(m.memory.ioRegs, nullptr);
  EXPECT_EQ(m.memory.wram, nullptr);
  EXPECT_EQ(m.memory.sram, nullptr);
}

TEST_F(SfcCartridgeTest, TruncatedImagesFail) {
  // 100 bytes past a bank boundary: a header is expected but the banks then come up short.
  Load(std::vector<uint8_t>(0x8000 + 100, 0), "odd.smc");
  EXPECT_EQ(loadResult_, -1);
  // Too short for even one 8 KB bank.
  Load(std::vector<uint8_t>(300, 0), "tiny.smc");
  EXPECT_EQ(loadResult_, -1);
  // Load writes the image it is given, so a file that doesn't exist has to be tried through
  // SfcLoad directly, with a log capture of its own.
  LogCapture quiet;
  EXPECT_EQ(SfcLoad(m, TestPath("missing.smc").c_str()), -1);
}

// The ROM area holds 8 MB: a larger image is cut to its first 1024 banks.
TEST_F(SfcCartridgeTest, OversizedImageIsCutToTheRomArea) {
  // The excess is two whole banks, so no copier header is assumed. The fill 0xAB is the 171 logged
  // as Hi, while 13 means 8 MB and matches the 1024 banks left after the cut.
  std::vector<uint8_t> image(kSfcRomSize + 0x4000, 0xAB);
  image[0x7FD7] = 13;
  Load(image, "huge.smc");
  ASSERT_EQ(loadResult_, 0);
  EXPECT_EQ(m.memory.romBanks, 1024);
  EXPECT_NE(log_.find("  Allocate 1024 x 8k Bank Memory  Ok\n"), std::string::npos);
  EXPECT_NE(log_.find("  LoROM - (Hi 171 : Lo 13 : Ac 1024)\n"), std::string::npos);
}

}  // namespace
