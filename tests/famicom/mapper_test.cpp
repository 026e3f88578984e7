// Mappers 0, 1, 2, 3, 4, 9 and 34: register decoding into banks, MMC1's serial port, MMC3's
// line counter, the frame interrupt, and a run of each through GetPicture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cartridge_builder.h"
#include "driver/emu.h"
#include "driver/state.h"
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/console.h"
#include "famicom/cpu.h"
#include "famicom/mappers.h"
#include "famicom/video.h"
#include "machine_fixture.h"
#include "plugin/exports.h"
#include "state_pass.h"

namespace {

class FcMappers : public FcMachineFixture {
 protected:
  void Load(int mapper, int prgBanks, int chrBanks) {
    ASSERT_EQ(FcTestLoad(m, FcTestCart(mapper, prgBanks, chrBanks).Write("mapper.nes")), 0);
  }
  // The 8 KB program bank at 0x8000 + slot x 8 KB, the 1 KB VROM bank at PPU slot x 1 KB.
  int Prg8(int slot) { return FcCpuPeek(m.memory, static_cast<uint16_t>(0x8000 + slot * 0x2000)); }
  int Chr1(int slot) { return m.memory.patternPages[slot / 4][(slot % 4) * 0x400]; }
};

struct Write {
  uint16_t address;
  uint8_t value;
};

struct BankCase {
  const char* name;
  int mapper, prgBanks, chrBanks;
  std::vector<Write> writes;
  std::vector<int> prg8;  // banks at 0x8000, 0xA000, 0xC000, 0xE000
  std::vector<int> chr1;  // 1 KB banks at PPU 0x0000, 0x0400, ... (first entries only)
};

TEST_F(FcMappers, RegisterWritesSelectBanks) {
  // clang-format off
  const BankCase cases[] = {
      {"nrom 16k repeats", 0, 1, 1, {}, {0, 1, 0, 1}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"nrom 32k", 0, 2, 1, {{0x8000, 1}}, {0, 1, 2, 3}, {0}},
      {"uxrom", 2, 4, 0, {{0x8000, 2}}, {4, 5, 6, 7}, {}},
      {"uxrom masks", 2, 4, 0, {{0xFFFF, 5}}, {2, 3, 6, 7}, {}},
      {"cnrom", 3, 2, 4, {{0x8000, 2}}, {0, 1, 2, 3}, {16, 17, 18, 19, 20, 21, 22, 23}},
      {"bnrom", 34, 4, 2, {{0x8000, 1}}, {4, 5, 6, 7}, {}},
      // As many bank bits as the ROM needs: 0xFF is the last 32 KB bank; three banks wrap round.
      {"bnrom 0xFF selects the last bank", 34, 4, 2, {{0xFFFF, 0xFF}}, {4, 5, 6, 7}, {}},
      {"bnrom three banks, 0xFF", 34, 6, 2, {{0x8000, 0xFF}}, {0, 1, 2, 3}, {}},
      {"bnrom three banks, 5", 34, 6, 2, {{0x8000, 5}}, {8, 9, 10, 11}, {}},
      {"nina 0x7FFD masks alike", 34, 4, 2, {{0x7FFD, 0xFF}}, {4, 5, 6, 7}, {}},
      {"nina via 0x7FFD-0x7FFF", 34, 4, 2, {{0x7FFD, 1}, {0x7FFE, 3}, {0x7FFF, 0}}, {4, 5, 6, 7}, {12, 13, 14, 15, 0, 1, 2, 3}},
      {"mmc2 setup", 9, 4, 2, {}, {0, 5, 6, 7}, {}},
      {"mmc2 registers", 9, 4, 2, {{0xA000, 3}, {0xB000, 1}, {0xC000, 2}, {0xD000, 3}}, {3, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}},
      {"mmc3 setup", 4, 4, 4, {}, {0, 1, 6, 7}, {}},
      {"mmc3 program swap", 4, 4, 4, {{0x8000, 0x46}, {0x8001, 2}, {0x8000, 0x47}, {0x8001, 3}}, {6, 3, 2, 7}, {}},
      // 0x80 then 0x10: 1 KB banks 0x10 and 0x11 at PPU 0x1000 and 0x1400.
      {"mmc3 2k at 0x1000", 4, 4, 4, {{0x8000, 0x80}, {0x8001, 0x10}}, {}, {0, 1, 2, 3, 0x10, 0x11}},
      {"mmc3 1k at 0x1000", 4, 4, 4, {{0x8000, 0x05}, {0x8001, 0x1F}}, {}, {0, 1, 2, 3, 0, 0, 0, 0x1F}},
  };
  // clang-format on
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.mapper, c.prgBanks, c.chrBanks);
    for (const Write& w : c.writes) {
      if (w.address >= 0x8000)
        FcMapperWrite(m, w.address, w.value);
      else
        FcIoWrite(m, w.address, w.value);
    }
    for (std::size_t i = 0; i < c.prg8.size(); ++i) EXPECT_EQ(Prg8(int(i)), c.prg8[i]) << i;
    for (std::size_t i = 0; i < c.chr1.size(); ++i) EXPECT_EQ(Chr1(int(i)), c.chr1[i]) << i;
    FcUnload(m);
  }
}

TEST_F(FcMappers, Mmc1SerialPortAndReset) {
  Load(1, 8, 2);
  for (uint8_t bit : std::initializer_list<uint8_t>{1, 1, 0, 0, 0}) FcMapperWrite(m, 0xE000, bit);
  EXPECT_EQ(Prg8(0), 6);   // program bank 3 at 0x8000
  EXPECT_EQ(Prg8(2), 14);  // the last bank stays at 0xC000
  // A write with bit 7 set starts the sequence over.
  for (uint8_t bit : std::initializer_list<uint8_t>{1, 1, 0x80, 0, 1, 0, 0, 0})
    FcMapperWrite(m, 0xE000, bit);
  EXPECT_EQ(Prg8(0), 4);  // bank 2
  // Control 0x0E then character 0: with 8 banks the fixed step names bank 15, which does not
  // exist, so 0xC000 keeps the last bank.
  for (uint8_t bit : std::initializer_list<uint8_t>{0, 1, 1, 1, 0}) FcMapperWrite(m, 0x8000, bit);
  EXPECT_EQ(m.ppu.PpuMirroring, 1);  // s & 3 = 2: vertical
  EXPECT_EQ(m.ppu.PpuScreens, 2);
  for (uint8_t bit : std::initializer_list<uint8_t>{1, 0, 0, 0, 0}) FcMapperWrite(m, 0xA000, bit);
  EXPECT_EQ(Prg8(2), 14);
  EXPECT_EQ(Chr1(0), 8);  // 8 KB VROM bank 1
  // 32 KB mode (control bit 3 clear): bank 3 selects the pair 2, 3.
  for (uint8_t bit : std::initializer_list<uint8_t>{0, 0, 0, 0, 0}) FcMapperWrite(m, 0x8000, bit);
  EXPECT_EQ(m.ppu.PpuScreens, 1);
  for (uint8_t bit : std::initializer_list<uint8_t>{1, 1, 0, 0, 0}) FcMapperWrite(m, 0xE000, bit);
  EXPECT_EQ(Prg8(0), 4);
  EXPECT_EQ(Prg8(2), 6);
}

TEST_F(FcMappers, Mmc3IrqCountsRenderedLines) {
  Load(4, 4, 4);
  FcMapperWrite(m, 0xC001, 3);
  FcMapperWrite(m, 0xE000, 0);
  FcMapperWrite(m, 0xE001, 0);
  m.ppu.PpuMask = kFcMaskBackground;
  std::vector<int> firing;
  for (m.ppu.line = -1; m.ppu.line <= 260; ++m.ppu.line) {
    if (FcIrqPoll(m) != 0) firing.push_back(m.ppu.line);
  }
  EXPECT_EQ(firing, std::vector<int>{2});  // 3 -> 2 at line 0, 1 at 1, 0 at 2; not again
  // Nothing counts while the picture is off.
  FcMapperWrite(m, 0xE000, 0);
  FcMapperWrite(m, 0xE001, 0);
  m.ppu.PpuMask = 0;
  for (m.ppu.line = 0; m.ppu.line < 240; ++m.ppu.line) EXPECT_EQ(FcIrqPoll(m), 0);
}

TEST_F(FcMappers, FrameInterruptOptionFiresAtLine250) {
  Load(0, 1, 1);
  FcSetOption(m, 14, 1);
  for (m.ppu.line = -1; m.ppu.line <= 260; ++m.ppu.line)
    EXPECT_EQ(FcIrqPoll(m) != 0, m.ppu.line == 250) << m.ppu.line;
  FcSetOption(m, 14, 0);
  m.ppu.line = 250;
  EXPECT_EQ(FcIrqPoll(m), 0);
}

TEST_F(FcMappers, MapperFieldsTravelWithTheMemoryChunk) {
  Load(4, 4, 4);
  FcMapperWrite(m, 0xC001, 9);
  FcMapperWrite(m, 0xE000, 0);
  std::vector<uint8_t> saved = FcTestSaveChunk(FcMapperSerialize, m);
  EXPECT_EQ(saved.size(), 5u * 4);
  FcMapperWrite(m, 0xC000, 1);
  ASSERT_EQ(FcTestLoadChunk(FcMapperSerialize, m, saved), 0);
  FcMapperWrite(m, 0xE001, 0);
  m.ppu.PpuMask = kFcMaskBackground;
  int lines = 0;
  for (m.ppu.line = 0; m.ppu.line < 240 && FcIrqPoll(m) == 0; ++m.ppu.line) ++lines;
  EXPECT_EQ(lines, 8);  // the restored counter 9 reaches 0 on the ninth line
}

// A restored serial count outside 0..4 must not shift past the register.
TEST_F(FcMappers, Mmc1RestoredCountStaysInsideTheRegister) {
  Load(1, 8, 2);
  ASSERT_EQ(FcTestLoadChunk(FcMapperSerialize, m, FcTestFields({0, 0, 0, 0, -5, 0, 0, 0})), 0);
  for (int i = 0; i < 10; ++i) FcMapperWrite(m, 0xE000, 1);  // counts up through a fifth bit
  for (uint8_t bit : std::initializer_list<uint8_t>{1, 1, 0, 0, 0}) FcMapperWrite(m, 0xE000, bit);
  EXPECT_EQ(Prg8(0), 6);  // back in step: program bank 3
}

// Every supported mapper runs from reset to the picture through the plug-in export.
TEST(FcMapperRuns, EachMapperReachesThePicture) {
  for (int mapper : {0, 1, 2, 3, 4, 9, 34}) {
    std::string path = FcTestCart(mapper, 4, 2).Write("run" + std::to_string(mapper) + ".nes");
    HLOCAL info = nullptr, bits = nullptr;
    ASSERT_EQ(GetPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0), 0) << mapper;
    const auto* header = static_cast<const uint8_t*>(LocalLock(info));
    int32_t size[2];
    std::memcpy(size, header + 4, sizeof size);
    EXPECT_EQ(size[0], 256);
    EXPECT_EQ(size[1], 240);
    LocalFree(bits);
    LocalFree(info);
  }
}

// A BNROM program that selects its last 32 KB bank with 0xFF and shows the 8 KB bank number it
// then finds at 0x8000 (4) as the backdrop colour.
TEST(FcMapperRuns, BnromProgramReachesItsLastBankWith0xFF) {
  FcTestCartridge cart = FcTestCart(34, 4, 1);
  cart.program = FcTestProgram({FcTestStore(0x8000, 0xFF),  // select bank 0xFF
                                {0xAD, 0x00, 0x80},         // LDA $8000
                                FcTestBackdropFromA()});
  std::vector<uint8_t> picture = FcTestPicture(cart, "bnrom.nes");
  ASSERT_EQ(picture.size(), 256u * 240);
  constexpr uint8_t kColour04 = 10 + 3 + 6 * 0 + 36 * 3;  // levels 3 0 3
  EXPECT_EQ(std::count(picture.begin(), picture.end(), kColour04), 256 * 240);
}

}  // namespace
