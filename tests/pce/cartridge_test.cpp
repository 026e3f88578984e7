// Card loading: sizes and copier headers, mirroring, bank switching, battery RAM, log lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/temp_file.h"
#include "pce/bus.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce_card.h"

namespace {

// The card bank number that bank number n shows (the test card marks every bank with it).
int CardBankAt(const PceMachine& m, int n) {
  // The mark is two bytes, low byte first, because large cards have more than 256 banks: 0x3F,
  // 0x01 reads as 63 + 256 = 319.
  return m.memory.BankMap[n][0] | m.memory.BankMap[n][1] << 8;
}

// Puts a 512-byte header in front of the card, with the bank count in byte 0, the multiplier code
// in byte 1 and zeros after them. The card is taken by value, so the caller's copy keeps its size.
std::vector<uint8_t> WithHeader(std::vector<uint8_t> card, uint8_t count, uint8_t multiplier) {
  std::vector<uint8_t> header(512, 0);
  header[0] = count;
  header[1] = multiplier;
  card.insert(card.begin(), header.begin(), header.end());
  return card;
}

class CardLoad : public testing::Test {
 protected:
  PceTestMachine m;
};

// The map samples chosen bank numbers rather than listing the whole mapping.
struct MirrorCase {
  const char* name;
  int banks;
  std::vector<std::pair<int, int>> map;  // bank number -> card bank
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw contents.
void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

class Mirroring : public testing::TestWithParam<MirrorCase> {
 protected:
  PceTestMachine m;
};

TEST_P(Mirroring, BankMap) {
  ASSERT_EQ(m.LoadCard("mirror.pce", PceTestCard(GetParam().banks)), 0);
  EXPECT_EQ(m->memory.RomBankCount, GetParam().banks);
  for (auto [n, bank] : GetParam().map) EXPECT_EQ(CardBankAt(*m, n), bank) << "bank number " << n;
}

// With 3, 64 and 128 banks the card simply repeats, so the bank shown is the remainder: 0xFE is
// 254, and 254 % 3 = 2. The 48-bank card differs: 0x20 shows bank 0 and 0x30 shows bank 32, where
// the remainder would give 32 and 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Mirroring,
    testing::Values(MirrorCase{"three_banks", 3, {{0, 0}, {3, 0}, {6, 0}, {7, 1}, {0xFE, 2}}},
                    MirrorCase{
                        "banks48", 48, {{0x20, 0}, {0x30, 32}, {0x70, 32}, {0x85, 5}, {0x4F, 47}}},
                    MirrorCase{"banks64", 64, {{0x40, 0}, {0x7F, 63}, {0xC1, 1}}},
                    MirrorCase{"banks128", 128, {{0x80, 0}, {0xF6, 118}}}));

TEST_F(CardLoad, FixedBanksAndPagesAfterLoad) {
  ASSERT_EQ(m.LoadCard("fixed.pce", PceTestCard(2)), 0);
  EXPECT_EQ(m->memory.BankMap[0xF7], m->memory.BatteryRam);
  EXPECT_EQ(m->memory.BankMap[0xF8], m->memory.WorkRam);
  // 0x6000 is three banks of 0x2000 bytes, so 0xFB is the fourth bank of work RAM.
  EXPECT_EQ(m->memory.BankMap[0xFB], m->memory.WorkRam + 0x6000);
  EXPECT_EQ(m->memory.BankMap[0xFF], m->memory.IoSpace);
  EXPECT_EQ(m->cpu.Mpr[0], 0xFF);
  EXPECT_EQ(m->cpu.Mpr[1], 0xF8);
  EXPECT_EQ(m->cpu.Mpr[7], 0x00);
  // Each bank's spare bytes copy the next bank's first bytes; the last bank's stay zero.
  EXPECT_EQ(m->memory.RomBankList[0][0x2000], 1);
  EXPECT_EQ(m->memory.RomBankList[1][0x2000], 0);
}

// The count byte 0x20 gives 32 banks, while the multiplier byte 0x00 ends up as multiplier 1. The
// file is 32 * 8192 + 512 = 262656 bytes, and bank number 0x21 (33) mirrors to card bank 1.
TEST_F(CardLoad, InvalidHeaderStillGivesTheBankCount) {
  auto card = WithHeader(PceTestCard(32), 0x20, 0x00);
  ASSERT_EQ(card.size(), 262656u);
  ASSERT_EQ(m.LoadCard("header.pce", card), 0);
  EXPECT_EQ(m->memory.RomBankCount, 32);
  EXPECT_EQ(m->memory.RomMultiplier, 1);
  EXPECT_EQ(CardBankAt(*m, 0x21), 1);
}

// Count 0x80 with code 0x40 gives multiplier 4: 64 fixed banks plus 4 groups of 64 make 320. The
// low digit of the address picks the group shown at 0x40 to 0x7F, so 0xFFF2 starts at 64 + 2 * 64
// = 192 and ends at 255. Numbers from 0x80 up keep their banks.
TEST_F(CardLoad, LargeCardSwitchesTheSecondQuarter) {
  auto card = WithHeader(PceTestCard(320), 0x80, 0x40);
  ASSERT_EQ(card.size(), 2621952u);
  ASSERT_EQ(m.LoadCard("large.pce", card), 0);
  EXPECT_EQ(m->memory.RomMultiplier, 4);
  EXPECT_EQ(CardBankAt(*m, 0x40), 64);
  PceWriteData(*m, 0xFFF2, 0x00);  // page 7 shows card bank 0: the write is a switch request
  EXPECT_EQ(CardBankAt(*m, 0x40), 192);
  EXPECT_EQ(CardBankAt(*m, 0x7F), 255);
  EXPECT_EQ(CardBankAt(*m, 0x80), 0);
  PceWriteData(*m, 0xFFF4, 0x00);  // not a switch address
  EXPECT_EQ(CardBankAt(*m, 0x40), 192);
}

TEST_F(CardLoad, SwitchingPastTheCardMirrorsItsBanks) {
  // Multiplier 2: 64 + 128 = 192 banks, yet 0xFFF3 asks for banks 256..319.
  ASSERT_EQ(m.LoadCard("short_switch.pce", WithHeader(PceTestCard(192), 0x80, 0x20)), 0);
  // Group 3 starts at 64 + 3 * 64 = 256. Wrapped at 192 banks, 256 becomes 64 and 319 becomes 127,
  // so the window stays within the card.
  PceRomWrite(*m, 0xFFF3, 0);
  EXPECT_EQ(CardBankAt(*m, 0x40), 256 % 192);
  EXPECT_EQ(CardBankAt(*m, 0x7F), 319 % 192);
}

TEST_F(CardLoad, SmallCardIgnoresSwitchWrites) {
  ASSERT_EQ(m.LoadCard("small.pce", PceTestCard(8)), 0);
  PceRomWrite(*m, 0xFFF1, 0);
  EXPECT_EQ(CardBankAt(*m, 0x40), 0);
}

struct FailCase {
  const char* name;
  std::vector<uint8_t> image;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class CardRefused : public testing::TestWithParam<FailCase> {
 protected:
  PceTestMachine m;
};

// A refused card must leave no memory behind: both the work RAM and the first card bank have to be
// null again after the load returns -1.
TEST_P(CardRefused, LoadFailsAndReleasesEverything) {
  EXPECT_EQ(m.LoadCard(std::string(GetParam().name) + ".pce", GetParam().image), -1);
  EXPECT_EQ(m->memory.WorkRam, nullptr);
  EXPECT_EQ(m->memory.RomBankList[0], nullptr);
}

// The first header claims no banks, the second claims 16 where the file holds 4, and the 300-byte
// file is too short for the 512-byte header itself.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardRefused,
    testing::Values(FailCase{"header_count_zero", WithHeader(PceTestCard(1), 0x00, 0x00)},
                    FailCase{"header_beyond_file", WithHeader(PceTestCard(4), 0x10, 0x00)},
                    FailCase{"header_cut_short", std::vector<uint8_t>(300, 0)},
                    // More 8 KB banks than the card list holds.
                    FailCase{"too_many_banks", std::vector<uint8_t>(1025 * 8192, 0)}));

// The save file shares the card's base name and has to exist before the load. Marking its first
// and last bytes shows that all 8192 are read.
TEST_F(CardLoad, BatteryRamIsReadFromTheSavFile) {
  std::vector<uint8_t> save(8192, 0);
  save[0] = 0x42;
  save[8191] = 0x24;
  TestWriteFile("battery.sav", save);
  ASSERT_EQ(m.LoadCard("battery.pce", PceTestCard(1)), 0);
  EXPECT_EQ(m->memory.BatteryRam[0], 0x42);
  EXPECT_EQ(m->memory.BatteryRam[8191], 0x24);
  // Writing back is banned: unloading leaves the file as it was.
  m->memory.BatteryRam[1] = 0x99;
  // Unloaded here by hand so that the file is compared after the point where a write-back would
  // happen.
  PceUnload(*m);
  EXPECT_EQ(TestReadFile(TestPath("battery.sav")), save);
}

// 100 bytes cannot fill the 8192-byte battery RAM, and the load fails rather than going on with
// part of it.
TEST_F(CardLoad, ShortSavFileFailsTheLoad) {
  TestWriteFile("shortsave.sav", std::vector<uint8_t>(100, 1));
  EXPECT_EQ(m.LoadCard("shortsave.pce", PceTestCard(1)), -1);
}

// A missing save file does not stop the load. The RAM is changed first, so that there is something
// a write-back would have to store.
TEST_F(CardLoad, NoSavFileIsWrittenAtUnload) {
  ASSERT_EQ(m.LoadCard("nosave.pce", PceTestCard(1)), 0);
  m->memory.BatteryRam[5] = 1;
  PceUnload(*m);
  EXPECT_FALSE(std::filesystem::exists(TestPath("nosave.sav")));
}

// The expected text holds the card's full path, so the test writes the file itself and calls
// PceLoad directly. The capture starts after the file is written and covers the load alone. The 2
// in the bank line matches the header's count byte.
TEST_F(CardLoad, LogLines) {
  std::string path = TestWriteFile("logged.pce", WithHeader(PceTestCard(2), 0x02, 0x00));
  LogCapture log;
  ASSERT_EQ(PceLoad(*m, path.c_str()), 0);
  EXPECT_EQ(log.Text(),
            "Allocating IO Space\nAllocating SRAM Space\nAllocating RAM Space\n"
            "Allocating ROM Space\n  Opening " +
                path +
                "\n  Reading Header\n"
                "  Allocate 2 x 8k Bank Memory  Ok\n  Closing " +
                path +
                "\n"
                "Mapping Memory\n");
}

}  // namespace
