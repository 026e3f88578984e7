// iNES loading, the memory map and its routing, battery RAM, unloading, and the memory chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cartridge_builder.h"
#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/session.h"
#include "driver/state.h"
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/console.h"
#include "famicom/cpu.h"
#include "famicom/mappers.h"
#include "famicom/render.h"
#include "famicom/sound.h"
#include "famicom/video.h"
#include "fixtures/temp_file.h"
#include "machine_fixture.h"
#include "state_pass.h"

namespace {

using FcCartridge = FcMachineFixture;

TEST_F(FcCartridge, LogsEveryStepOfASuccessfulLoad) {
  std::string path = FcTestCart(2, 2, 1).Write("log.nes");
  std::string log;
  ASSERT_EQ(FcTestLoad(m, path, &log), 0);
  EXPECT_EQ(log,
            "Allocating RAM Bank\nAllocating VRAM Bank\n"
            "Allocating VROM Bank for 1K Bank Change\n  Opening " +
                path +
                "\n  Reading Header\n  Allocate 2 x 16k ROM Bank  Ok\n"
                "  Allocate 1 x 8k VROM Bank  Ok\n  Closing " +
                path + "\nMapping Memory ( Type 2 )\n");
  EXPECT_EQ(m.cpu.PC, kFcTestIdleLoop);
  EXPECT_EQ(m.cpu.S, 0xFF);
}

TEST_F(FcCartridge, HeaderFields) {
  struct Case {
    uint8_t byte6, byte7;
    int32_t mapper, mirroring, screens, battery;
  } cases[] = {
      {0x10, 0x44, 1, 0, 2, 0},  // 0x44 in byte 7: the high nibble is ignored
      {0x10, 0x20, 0x21, 0, 2, 0}, {0x01, 0x00, 0, 1, 2, 0},  // vertical
      {0x09, 0x00, 0, 1, 4, 0},                               // four screens whatever bit 0 says
      {0x02, 0x00, 0, 0, 2, 2},
  };
  for (const Case& c : cases) {
    FcTestCartridge cart;
    cart.flags6 = c.byte6 & 0x0F;
    cart.mapper = c.byte6 >> 4;
    cart.byte7 = c.byte7;
    FcTestLoad(m, cart.Write("header.nes"));
    EXPECT_EQ(m.memory.mapperNumber, c.mapper) << int(c.byte6);
    EXPECT_EQ(m.ppu.PpuMirroring, c.mirroring) << int(c.byte6);
    EXPECT_EQ(m.ppu.PpuScreens, c.screens) << int(c.byte6);
    EXPECT_EQ(m.memory.hasBattery, c.battery) << int(c.byte6);
    FcUnload(m);
  }
}

TEST_F(FcCartridge, RefusedImages) {
  std::vector<uint8_t> good = FcTestCartridge{}.Build();
  std::vector<uint8_t> badSignature = good;
  badSignature[3] = 0x1B;
  std::vector<uint8_t> shortProgram(good.begin(), good.begin() + 16 + 0x4000);
  std::vector<uint8_t> shortVrom(good.begin(), good.end() - 1);
  std::vector<uint8_t> shortTrainer = good;
  shortTrainer[6] |= 0x04;
  shortTrainer.resize(16 + 100);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"short header", {0x4E, 0x45, 0x53, 0x1A, 2}},
               {"signature", badSignature},
               {"program bank", shortProgram},
               {"vrom bank", shortVrom},
               {"trainer", shortTrainer}};
  for (const Case& c : cases) {
    EXPECT_EQ(FcTestLoad(m, TestWriteFile("bad.nes", c.bytes)), -1) << c.name;
    EXPECT_EQ(m.memory.ram, nullptr) << c.name;  // a failed load releases everything
    EXPECT_EQ(m.memory.prgBanks[0], nullptr) << c.name;
  }
  EXPECT_EQ(FcTestLoad(m, TestPath("missing.nes")), -1);

  std::string log;
  EXPECT_EQ(FcTestLoad(m, FcTestCart(5).Write("mapper5.nes"), &log), -1);
  EXPECT_NE(log.find("Mapping Memory ( Type 5 )\nThis mapper type is not supported\n"),
            std::string::npos);
}

TEST_F(FcCartridge, ProcessorMapAndIoRouting) {
  ASSERT_EQ(FcTestLoad(m, FcTestCartridge{}.Write("map.nes")), 0);
  m.memory.ram[0x10] = 0x77;
  for (uint16_t mirror : {uint16_t{0x0810}, uint16_t{0x1010}, uint16_t{0x1810}})
    EXPECT_EQ(FcCpuPeek(m.memory, mirror), 0x77);
  for (uint16_t quiet : std::initializer_list<uint16_t>{0x2008, 0x3FFF, 0x4014, 0x4018, 0x5000}) {
    EXPECT_EQ(FcIoRead(m, quiet), 0) << quiet;
  }
  FcIoWrite(m, 0x6123, 0x5A);
  EXPECT_EQ(m.memory.sram[0x123], 0x5A);
  EXPECT_EQ(FcIoRead(m, 0x6123), 0x5A);
  EXPECT_EQ(FcCpuPeek(m.memory, 0x8000), 0);  // program bank 0, first half
  EXPECT_EQ(FcCpuPeek(m.memory, 0xC000), 2);  // bank 1
}

TEST_F(FcCartridge, TrainerSitsAt7000WithoutTouchingBatteryRam) {
  FcTestCartridge cart;
  cart.flags6 = 0x06;  // battery and trainer
  cart.trainer.assign(512, 0xAB);
  std::string path = cart.Write("trainer.nes");
  TestWriteFile("trainer.sav", std::vector<uint8_t>(0x2000, 0x33));
  std::string log;
  ASSERT_EQ(FcTestLoad(m, path, &log), 0);
  EXPECT_NE(log.find("  Reading 512-byte trainer\n"), std::string::npos);
  EXPECT_NE(log.find("  Reading " + TestPath("trainer.sav") + "\n"), std::string::npos);
  EXPECT_EQ(FcIoRead(m, 0x7000), 0xAB);
  EXPECT_EQ(FcIoRead(m, 0x71FF), 0xAB);
  EXPECT_EQ(FcIoRead(m, 0x7200), 0x00);
  EXPECT_EQ(FcIoRead(m, 0x6FFF), 0x33);
  EXPECT_EQ(FcIoRead(m, 0x7800), 0x33);
  EXPECT_EQ(m.memory.sram[0x1000], 0x33);
}

TEST_F(FcCartridge, BatteryRamFileSizes) {
  FcTestCartridge cart;
  cart.flags6 = 0x02;
  std::string path = cart.Write("battery.nes");
  TestWriteFile("battery.sav", std::vector<uint8_t>(8191, 1));
  EXPECT_EQ(FcTestLoad(m, path), -1);
  std::vector<uint8_t> long_(9000, 2);
  long_[8191] = 9;
  TestWriteFile("battery.sav", long_);
  ASSERT_EQ(FcTestLoad(m, path), 0);
  EXPECT_EQ(m.memory.sram[8191], 9);
  FcUnload(m);
  // Battery RAM is never written back.
  EXPECT_EQ(TestReadFile(TestPath("battery.sav")).size(), 9000u);
  FcUnload(m);  // a second unload does nothing
}

TEST_F(FcCartridge, WithoutVromPatternsComeFromCharacterRam) {
  ASSERT_EQ(FcTestLoad(m, FcTestCart(0, 2, 0).Write("chrram.nes")), 0);
  EXPECT_EQ(m.memory.patternPages[0], m.memory.vram);
  EXPECT_EQ(m.memory.patternPages[1], m.memory.vram + 0x1000);
}

// A cartridge without program ROM, or a mapper naming banks the cartridge lacks, leaves
// absent memory that reads as zeros; nothing is ever fetched through a missing page.
TEST_F(FcCartridge, MissingProgramBanksReadAsZeros) {
  ASSERT_EQ(FcTestLoad(m, FcTestCart(0, 0, 1).Write("noprg.nes")), 0);
  for (uint16_t address : std::initializer_list<uint16_t>{0x8000, 0xC000, 0xFFFC})
    EXPECT_EQ(FcCpuPeek(m.memory, address), 0);
  EXPECT_EQ(m.cpu.PC, 0x0000);
  std::memset(m.ppu.oam, 0xAA, sizeof m.ppu.oam);
  FcIoWrite(m, 0x4014, 0xFF);  // sprite DMA from absent memory
  EXPECT_EQ(m.ppu.oam[0], 0);
  EXPECT_EQ(m.ppu.oam[255], 0);
  FcUnload(m);
  // MMC2 maps 8 KB banks counted from the end: on a 16 KB cartridge 0xA000 has none.
  ASSERT_EQ(FcTestLoad(m, FcTestCart(9, 1, 1).Write("mmc2small.nes")), 0);
  EXPECT_EQ(FcCpuPeek(m.memory, 0xA000), 0);
  EXPECT_EQ(FcCpuPeek(m.memory, 0xC000), 0);
  EXPECT_EQ(FcCpuPeek(m.memory, 0xE000), 1);
  EXPECT_EQ(m.cpu.PC, kFcTestIdleLoop);
}

// Offsets in the "FAMICOM Memory" chunk: the tag, the four blocks, then the page indices.
constexpr std::size_t kCpuPageIndicesAt = 14 + 0x800 + 0x8000 + 0x2000 + 0x2000;
constexpr std::size_t kPatternIndicesAt = kCpuPageIndicesAt + 32 * 4;

uint32_t FieldAt(const std::vector<uint8_t>& bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

void SetFieldAt(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  std::vector<uint8_t> field = FcTestFields({static_cast<int32_t>(value)});
  std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

TEST_F(FcCartridge, MemoryChunkRoundTripsPagesAndChecksIndices) {
  ASSERT_EQ(FcTestLoad(m, FcTestCart(4, 4, 2).Write("mmc3.nes")), 0);
  FcMapPrg8(m, 0, 5);
  FcMapChr1(m, 4, 9);
  m.memory.ram[0x42] = 0x42;
  std::vector<uint8_t> saved = FcTestSaveChunk(FcMemorySerialize, m);
  uint8_t* pages[kFcCpuPageCount];
  std::memcpy(pages, m.memory.cpuPages, sizeof pages);
  uint8_t* patterns[2] = {m.memory.patternPages[0], m.memory.patternPages[1]};
  FcMapPrg8(m, 0, 0);
  FcMapChr8(m, 1);
  m.memory.ram[0x42] = 0;
  ASSERT_EQ(FcTestLoadChunk(FcMemorySerialize, m, saved), 0);
  EXPECT_EQ(std::memcmp(pages, m.memory.cpuPages, sizeof pages), 0);
  EXPECT_EQ(m.memory.patternPages[0], patterns[0]);
  EXPECT_EQ(m.memory.patternPages[1], patterns[1]);
  EXPECT_EQ(FcCpuPeek(m.memory, 0x8000), 5);
  EXPECT_EQ(m.memory.ram[0x42], 0x42);

  // Page indices come from the file: one past the tables, or a piece a slot does not have
  // (RAM has one 2 KB piece), fails the load and leaves the map as it was; so does a pattern
  // index past the character slots.
  struct Bad {
    std::size_t at;
    uint32_t index;
  } bad[] = {{kCpuPageIndicesAt, kFcPrgPageIndices},
             {kCpuPageIndicesAt, 256u * 8 + 1},
             {kCpuPageIndicesAt, 0xFFFFFFFFu},
             {kPatternIndicesAt + 4, kFcPatternPageIndices}};
  for (const Bad& b : bad) {
    std::vector<uint8_t> damaged = saved;
    SetFieldAt(damaged, b.at, b.index);
    EXPECT_EQ(FcTestLoadChunk(FcMemorySerialize, m, damaged), -1) << b.index;
    EXPECT_EQ(std::memcmp(pages, m.memory.cpuPages, sizeof pages), 0);
    EXPECT_EQ(m.memory.patternPages[1], patterns[1]);
  }
}

// A pattern index q names the 4 KB half q mod 2 of character slot q div 2: VROM banks from 0,
// the four character RAM quarters from 512, the 1 KB staging buffer at 520. An empty VROM slot
// names nothing, so character RAM is saved under its own slot.
TEST_F(FcCartridge, PatternPagesAreSavedUnderTheSlotThatHoldsThem) {
  struct Case {
    const char* name;
    int mapper, chrBanks;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    uint32_t indices[2];
  } cases[] = {
      {"no VROM: character RAM", 0, 0, {}, {512, 513}},
      {"VROM bank 0", 0, 1, {}, {0, 1}},
      {"character RAM quarter 2", 6, 0, {{0x8000, 0x02}}, {516, 517}},
      {"1 KB pieces staged for PPU 0x0000", 4, 4, {{0x8000, 0x00}, {0x8001, 0x04}}, {520, 1}},
      // Five serial writes of 1, 0, 0, 0, 0 to 0xA000 select 8 KB bank 1, which the cartridge
      // lacks: the pages fall back to character RAM.
      {"absent VROM bank",
       1,
       1,
       {{0xA000, 1}, {0xA000, 0}, {0xA000, 0}, {0xA000, 0}, {0xA000, 0}},
       {512, 513}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(FcTestLoad(m, FcTestCart(c.mapper, 8, c.chrBanks).Write("patterns.nes")), 0);
    for (auto [address, value] : c.writes) FcMapperWrite(m, address, value);
    uint8_t* patterns[2] = {m.memory.patternPages[0], m.memory.patternPages[1]};
    std::vector<uint8_t> saved = FcTestSaveChunk(FcMemorySerialize, m);
    EXPECT_EQ(FieldAt(saved, kPatternIndicesAt), c.indices[0]);
    EXPECT_EQ(FieldAt(saved, kPatternIndicesAt + 4), c.indices[1]);
    FcMapChrRam8(m, 3);
    ASSERT_EQ(FcTestLoadChunk(FcMemorySerialize, m, saved), 0);
    EXPECT_EQ(m.memory.patternPages[0], patterns[0]);
    EXPECT_EQ(m.memory.patternPages[1], patterns[1]);
    FcUnload(m);
  }
  // An index of a VROM half the cartridge lacks still loads, as the character RAM half the
  // bank primitives fall back to.
  ASSERT_EQ(FcTestLoad(m, FcTestCart(0, 2, 0).Write("patterns.nes")), 0);
  std::vector<uint8_t> saved = FcTestSaveChunk(FcMemorySerialize, m);
  SetFieldAt(saved, kPatternIndicesAt, 0);
  SetFieldAt(saved, kPatternIndicesAt + 4, 1);
  FcMapChrRam8(m, 3);
  ASSERT_EQ(FcTestLoadChunk(FcMemorySerialize, m, saved), 0);
  EXPECT_EQ(m.memory.patternPages[0], m.memory.vram);
  EXPECT_EQ(m.memory.patternPages[1], m.memory.vram + 0x1000);
}

// A viewer shows one file after another: whatever a cartridge left in the machine, a run's next
// load starts from what a fresh process holds. The host's settings are not the machine's: they
// come from the run description again at every load.
TEST(FcConsoleRow, EveryLoadStartsFromAFreshMachine) {
  EmuRunPlan plan;
  plan.path = FcTestCart(0, 2, 0).Write("first.nes");
  plan.options.value[14] = 1;  // the frame interrupt on
  plan.options.set[14] = true;
  plan.options.value[16] = 0;  // the first sound channel off
  plan.options.set[16] = true;
  EmuSession session(plan);
  ASSERT_EQ(EmuLoad(session), 0);
  FcMachine& first = static_cast<FcMachine&>(*session.machine);
  FcPpuMemWrite(first, 0x3F00, 0x16);  // palette
  FcPpuMemWrite(first, 0x2000, 0x41);  // name table
  first.ppu.oam[0] = 50;
  FcSoundWrite(first, 0x4000, 0x10);
  first.renderer.frameCount = 7;
  FcSetOption(first, 14, 0);  // the machine's copy of the settings changes, the run's does not
  FcSetOption(first, 16, 1);
  EmuUnload(session);
  plan.path = FcTestCart(0, 2, 0).Write("second.nes");
  ASSERT_EQ(EmuLoad(session), 0);
  FcMachine& m = static_cast<FcMachine&>(*session.machine);
  EXPECT_EQ(FcPalette(m.ppu)[0], 0);
  EXPECT_EQ(FcPpuMemRead(m, 0x2000), 0);
  EXPECT_EQ(m.ppu.oam[0], 0);
  EXPECT_EQ(FcSoundRead(m.sound, 0x4000), 0);
  EXPECT_EQ(m.renderer.frameCount, 0);
  EXPECT_EQ(m.options.FrameIrq, 1u);
  EXPECT_EQ(m.options.FcSoundSwitch[0], 0);
  EmuUnload(session);
}

}  // namespace
