// Mappers 6, 16, 19, 21, 22, 23 and 25: register decoding, low-address registers and reads,
// their IRQ counters in lines, the mapper fields of the state, and a run of every supported
// mapper number through GetPicture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "cartridge_builder.h"
#include "driver/state.h"
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/console.h"
#include "famicom/cpu.h"
#include "famicom/mappers.h"
#include "famicom/video.h"
#include "fixtures/temp_file.h"
#include "machine_fixture.h"
#include "plugin/exports.h"
#include "state_pass.h"

namespace {

using FcAllMappers = FcMachineFixture;

struct Write {
  uint16_t address;
  uint8_t value;
};

class FcCounterMappers : public FcMachineFixture {
 protected:
  void Load(int mapper, int prgBanks = 8, int chrBanks = 4) {
    ASSERT_EQ(FcTestLoad(m, FcTestCart(mapper, prgBanks, chrBanks).Write("counter.nes")), 0);
  }
  void Apply(const std::vector<Write>& writes) {
    for (const Write& w : writes) {
      if (w.address >= 0x8000)
        FcMapperWrite(m, w.address, w.value);
      else
        FcIoWrite(m, w.address, w.value);
    }
  }
  int Prg8(int slot) { return FcCpuPeek(m.memory, static_cast<uint16_t>(0x8000 + slot * 0x2000)); }
  int Chr1(int slot) { return m.memory.patternPages[slot / 4][(slot % 4) * 0x400]; }
  // The lines (m.ppu.line values) at whose slice end an IRQ is requested, over `frames` frames.
  std::vector<int> IrqLines(int frames) {
    std::vector<int> lines;
    for (int frame = 0; frame < frames; ++frame) {
      for (m.ppu.line = -1; m.ppu.line <= 260; ++m.ppu.line) {
        if (FcIrqPoll(m) != 0) lines.push_back(m.ppu.line);
      }
    }
    return lines;
  }
};

struct DecodeCase {
  const char* name;
  int mapper;
  std::vector<Write> writes;
  std::vector<int> prg8;                  // 8 KB banks at 0x8000.. (first entries)
  std::vector<std::pair<int, int>> chr1;  // (slot, 1 KB bank)
  int screens, mirroring;                 // -1: not checked
};

TEST_F(FcCounterMappers, RegisterDecoding) {
  // clang-format off
  const DecodeCase cases[] = {
      {"ffe6 setup", 6, {}, {0, 1, 14, 15}, {}, -1, -1},
      {"ffe6 bank and character RAM quarter", 6, {{0x8000, 0x0B}}, {4, 5}, {}, -1, -1},
      {"ffe6 0x42FE one screen", 6, {{0x42FE, 0x00}, {0x42FF, 0x10}}, {}, {}, 1, 0},
      {"ffe6 0x22FE alike", 6, {{0x22FE, 0x10}, {0x22FF, 0x00}}, {}, {}, 2, 1},
      {"bandai program at 0x6008", 16, {{0x6008, 3}}, {6, 7, 14, 15}, {}, -1, -1},
      {"bandai character banks", 16, {{0x8000, 5}, {0xFFF7, 31}}, {}, {{0, 5}, {7, 31}}, -1, -1},
      {"bandai mirroring", 16, {{0x8009, 0x02}}, {}, {}, 1, 1},
      {"bandai ignores below 0x6000", 16, {{0x5008, 3}}, {0, 1}, {}, -1, -1},
      {"namco character and program", 19, {{0x8800, 9}, {0xB800, 30}, {0xE800, 5}, {0xF000, 6}}, {0, 5, 6, 15}, {{1, 9}, {7, 30}}, -1, -1},
      {"namco ignores 0xC000 and 0xF800", 19, {{0xC000, 3}, {0xF800, 3}}, {0, 1, 14, 15}, {}, -1, -1},
      // 0xB004 on VRC4 is sub-register 2: the low nibble of character register 1.
      {"vrc4 0xB004", 21, {{0xB004, 5}}, {}, {{1, 5}}, -1, -1},
      {"vrc4 nibbles", 21, {{0xC000, 0x0A}, {0xC002, 0x01}}, {}, {{2, 0x1A}}, -1, -1},
      {"vrc4 program mode", 21, {{0x8000, 3}, {0x9004, 2}}, {14, 1, 3, 15}, {}, -1, -1},
      {"vrc4 mirroring", 21, {{0x9000, 3}}, {}, {}, 1, 0},
      // VRC2a swaps the two address lines: 0xB002 is the high nibble, 0xB001 the next register.
      {"vrc2a half banks", 22, {{0xB000, 0x0A}, {0xB002, 0x01}}, {}, {{0, 0x0D}}, -1, -1},
      {"vrc2a 0xB001 is the second register", 22, {{0xB001, 6}}, {}, {{1, 3}}, -1, -1},
      {"vrc2b 0xE008", 23, {{0xE008, 7}}, {}, {{7, 7}}, -1, -1},
      {"vrc2b program", 23, {{0xA000, 9}}, {0, 9, 14, 15}, {}, -1, -1},
      {"vrc4 25", 25, {{0xD080, 4}}, {}, {{5, 4}}, 2, -1},
  };
  // clang-format on
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.mapper);
    Apply(c.writes);
    for (std::size_t i = 0; i < c.prg8.size(); ++i) EXPECT_EQ(Prg8(int(i)), c.prg8[i]) << i;
    for (auto [slot, bank] : c.chr1) EXPECT_EQ(Chr1(slot), bank) << slot;
    if (c.screens >= 0) {
      EXPECT_EQ(m.ppu.PpuScreens, c.screens);
    }
    if (c.mirroring >= 0) {
      EXPECT_EQ(m.ppu.PpuMirroring, c.mirroring);
    }
    FcUnload(m);
  }
}

TEST_F(FcCounterMappers, Ffe6SelectsCharacterRamQuarters) {
  Load(6, 8, 0);
  Apply({{0x8000, 0x02}});
  EXPECT_EQ(m.memory.patternPages[0], m.memory.vram + 2 * 0x2000);
  EXPECT_EQ(m.memory.patternPages[1], m.memory.vram + 2 * 0x2000 + 0x1000);
}

// On a cartridge without bank 7 the fixed bank is absent: zeros, never a missing page.
TEST_F(FcCounterMappers, Ffe6OnASmallCartridgeReadsZerosAt0xC000) {
  Load(6, 2, 0);
  EXPECT_EQ(FcCpuPeek(m.memory, 0xC000), 0);
  EXPECT_EQ(FcCpuPeek(m.memory, 0xFFFC), 0);
  EXPECT_EQ(m.cpu.PC, 0);
}

TEST_F(FcCounterMappers, LowAddressReads) {
  Load(19);
  FcIoWrite(m, 0x6010, 0x11);
  FcIoWrite(m, 0x7000, 0x22);
  EXPECT_EQ(FcIoRead(m, 0x6010), 0x11);
  EXPECT_EQ(FcIoRead(m, 0x7000), 0x00);  // reads 0 although the write reached battery RAM
  EXPECT_EQ(m.memory.sram[0x1000], 0x22);
  FcIoWrite(m, 0x5000, 0x34);
  FcIoWrite(m, 0x5800, 0x92);
  EXPECT_EQ(FcIoRead(m, 0x5000), 0x34);
  EXPECT_EQ(FcIoRead(m, 0x57FF), 0x34);
  EXPECT_EQ(FcIoRead(m, 0x5800), 0x92);
  FcUnload(m);
  Load(16);
  m.memory.sram[0x10] = 0x55;
  EXPECT_EQ(FcIoRead(m, 0x6010), 0);
  EXPECT_EQ(FcIoRead(m, 0x4018), 0);
}

TEST_F(FcCounterMappers, IrqTimingInLines) {
  struct Case {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    int firstLine;      // first line whose slice end requests the IRQ
    std::size_t count;  // requests in the frame
  } cases[] = {
      // 256 - 112 = 144: 31 after one poll, below zero after the second (two lines later);
      // then it stays below zero and requests at every line.
      {"bandai", 16, {{0x600A, 1}, {0x600B, 0x00}, {0x600C, 0x01}}, 0, 261},
      // 0x7F1D reaches the top 0x7FFF on the second poll and is held there.
      {"namco", 19, {{0x5000, 0x1D}, {0x5800, 0xFF}}, 0, 261},
      // 0xFF00 + 113 x 3 passes 0xFFFF on the third poll; the counter then rests at 0.
      {"ffe6", 6, {{0x4502, 0x00}, {0x4503, 0xFF}}, 1, 1},
      // Latch 0xF0 reaches 0xFF on the fifteenth poll, then wraps and counts on.
      {"vrc4", 21, {{0xF000, 0x0}, {0xF002, 0xF}, {0xF004, 0x2}}, 13, 1},
      // From 0 it takes 255 polls; line 250 polls three times, so the last is line 251.
      {"vrc2b", 23, {{0xF000, 0x0}, {0xF001, 0x0}, {0xF002, 0x2}}, 251, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.mapper);
    Apply(c.writes);
    std::vector<int> lines = IrqLines(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), c.firstLine);
    EXPECT_EQ(lines.size(), c.count);
    FcUnload(m);
  }
}

TEST_F(FcCounterMappers, FieldsTravelWithTheState) {
  for (int mapper : {6, 16, 19, 21, 23, 25}) {
    SCOPED_TRACE(mapper);
    Load(mapper);
    // Sets every board's counter running: each ignores the others' registers.
    Apply({{0x4502, 0x40},
           {0x4503, 0xF0},
           {0x600A, 1},
           {0x600B, 0x77},
           {0x5800, 0x85},
           {0xF000, 0x3},
           {0xF002, 0x2},
           {0xF004, 0x2},
           {0xF008, 0x2}});
    std::vector<uint8_t> saved = FcTestSaveChunk(FcMapperSerialize, m);
    EXPECT_EQ(saved.size(), 8u);
    std::vector<int> expected = IrqLines(2);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(FcTestLoadChunk(FcMapperSerialize, m, saved), 0);
    EXPECT_EQ(IrqLines(2), expected);
    FcUnload(m);
  }
  Load(22);  // VRC2a keeps nothing in the state
  EXPECT_TRUE(FcTestSaveChunk(FcMapperSerialize, m).empty());
}

TEST_F(FcAllMappers, EveryNumberRunsAndOthersAreRefused) {
  for (int mapper : {0, 1, 2, 3, 4, 6, 9, 16, 19, 21, 22, 23, 25, 34}) {
    std::string path = FcTestCart(mapper, 8, 2).Write("all" + std::to_string(mapper) + ".nes");
    HLOCAL info = nullptr, bits = nullptr;
    EXPECT_EQ(GetPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0), 0) << mapper;
    LocalFree(bits);
    LocalFree(info);
  }
  for (int mapper : {5, 7, 24, 255}) {
    std::string log;
    EXPECT_EQ(FcTestLoad(m, FcTestCart(mapper).Write("refused.nes"), &log), -1);
    EXPECT_NE(log.find("This mapper type is not supported\n"), std::string::npos) << mapper;
  }
}

}  // namespace
