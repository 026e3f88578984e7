// Video registers and line timing: NMI and vertical-blank reads, scroll latches, the
// mid-frame address rule, the PPU address space, mirroring layouts and the sprite-0 test.
#include "famicom/video.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cartridge_builder.h"
#include "driver/frame.h"
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/console.h"
#include "famicom/mappers.h"
#include "fixtures/temp_file.h"
#include "fixtures/test_run.h"
#include "machine_fixture.h"

namespace {

using FcPatternWrites = FcMachineFixture;

class FcPpuRegisters : public FcMachineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(FcTestLoad(m, FcTestCart(0, 1, 0).Write("ppu.nes")), 0); }
  // Steps lines until m.ppu.line is `line` (wrapping through the frame); returns the last result.
  int32_t RunToLine(int32_t line) {
    int32_t result = 0;
    do result = FcLineStep(m);
    while (m.ppu.line != line);
    return result;
  }
  void SetAddress(uint16_t address) {
    FcPpuWrite(m, 0x2006, static_cast<uint8_t>(address >> 8));
    FcPpuWrite(m, 0x2006, static_cast<uint8_t>(address));
  }
};

TEST_F(FcPpuRegisters, NmiAtLine245AfterTheFrameHook) {
  FcPpuWrite(m, 0x2000, kFcCtrlNmiEnable);
  TestRun run(kConsoleFamicom, m);  // so that the frame hook counts the frame
  std::vector<int32_t> nmiLines;
  int32_t framesAtNmi = -1;
  int32_t before = run.session().frame.counter;
  for (int i = 0; i < 262; ++i) {
    if (FcLineStep(m) != 0) {
      nmiLines.push_back(m.ppu.line);
      framesAtNmi = run.session().frame.counter;
    }
  }
  EXPECT_EQ(nmiLines, std::vector<int32_t>{245});
  EXPECT_EQ(framesAtNmi, before + 1);  // the hook ran first
  EXPECT_EQ(m.ppu.line, -1);           // 262 lines a frame
}

TEST_F(FcPpuRegisters, VerticalBlankHeldForThreeLines) {
  RunToLine(245);
  for (int line = 245; line <= 247; ++line) {
    EXPECT_EQ(FcPpuRead(m, 0x2002) & kFcStatusVblank, kFcStatusVblank) << line;
    EXPECT_EQ(FcPpuRead(m, 0x2002) & kFcStatusVblank, kFcStatusVblank) << line;
    FcLineStep(m);
  }
  EXPECT_EQ(FcPpuRead(m, 0x2002) & kFcStatusVblank, kFcStatusVblank);  // line 248: read once
  EXPECT_EQ(FcPpuRead(m, 0x2002) & kFcStatusVblank, 0);
}

TEST_F(FcPpuRegisters, ScrollLatchAndVerticalCounter) {
  RunToLine(250);
  FcPpuRead(m, 0x2002);
  FcPpuWrite(m, 0x2005, 10);
  FcPpuWrite(m, 0x2005, 250);
  EXPECT_EQ(m.ppu.PpuScrollX, 10);
  EXPECT_EQ(m.ppu.PpuScrollYCounter, 474);  // row 234 of the other vertical table
  EXPECT_EQ(FcPpuRead(m, 0x2005), 10);
  EXPECT_EQ(FcPpuRead(m, 0x2005), 474 % 240);
  // During the visible lines a new vertical scroll waits for the reload at line 239.
  RunToLine(100);
  FcPpuWrite(m, 0x2005, 0);
  FcPpuWrite(m, 0x2005, 20);
  EXPECT_NE(m.ppu.PpuScrollYCounter % 240, 20);
  RunToLine(239);
  EXPECT_EQ(m.ppu.PpuScrollYCounter, 20);
}

TEST_F(FcPpuRegisters, MidFrameAddressWriteMovesThePicture) {
  RunToLine(1);
  int32_t counter = m.ppu.PpuScrollYCounter;
  SetAddress(0x2840);
  EXPECT_EQ(m.ppu.PpuNameTableSelect, 0);  // lines 0-2 change no scroll
  EXPECT_EQ(m.ppu.PpuScrollYCounter, counter);
  RunToLine(100);
  FcPpuRead(m, 0x2002);
  SetAddress(0x2840);
  EXPECT_EQ(m.ppu.PpuNameTableSelect, 2);
  EXPECT_EQ(m.ppu.PpuScrollYCounter, 16);  // coarse row 2
  EXPECT_EQ(m.ppu.PpuScrollX, 0);
}

TEST_F(FcPpuRegisters, DataPortReadsTwiceBeforeWalking) {
  FcPpuMemWrite(m, 0x2400, 0x11);
  FcPpuMemWrite(m, 0x2401, 0x22);
  SetAddress(0x2400);
  EXPECT_EQ(FcPpuRead(m, 0x2007), 0x11);
  EXPECT_EQ(FcPpuRead(m, 0x2007), 0x11);
  EXPECT_EQ(FcPpuRead(m, 0x2007), 0x22);
  FcPpuWrite(m, 0x2000, kFcCtrlIncrement32);
  SetAddress(0x2000);
  FcPpuWrite(m, 0x2007, 1);
  FcPpuWrite(m, 0x2007, 2);
  EXPECT_EQ(FcPpuMemRead(m, 0x2020), 2);
}

TEST_F(FcPpuRegisters, AddressSpace) {
  FcPpuMemWrite(m, 0x3F10, 0x2A);
  EXPECT_EQ(FcPalette(m.ppu)[0], 0x2A);
  FcPpuMemWrite(m, 0x3F14, 0x15);
  EXPECT_EQ(FcPalette(m.ppu)[0x14], 0x15);
  EXPECT_EQ(FcPalette(m.ppu)[0x04], 0x00);
  FcPpuMemWrite(m, 0x3000, 9);  // 0x3000-0x3EFF and 0x3F20- read 0, ignore writes
  EXPECT_EQ(FcPpuMemRead(m, 0x3000), 0);
  EXPECT_EQ(FcPpuMemRead(m, 0x3F20), 0);
  FcPpuMemWrite(m, 0x1234, 0x77);  // character RAM
  EXPECT_EQ(m.memory.vram[0x1234], 0x77);
}

TEST_F(FcPpuRegisters, MirroringLayouts) {
  struct Case {
    int32_t screens, mirroring;
    int tables[4];  // A=0 .. D=3
  } cases[] = {{1, 0, {1, 1, 1, 1}}, {1, 1, {0, 0, 0, 0}}, {2, 0, {0, 0, 1, 1}},
               {2, 1, {0, 1, 0, 1}}, {4, 0, {0, 1, 2, 3}}, {4, 1, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    FcSetScreens(m.ppu, c.screens);
    FcSetMirroring(m.ppu, c.mirroring);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(m.ppu.nameTables[i], m.ppu.ppuRam + c.tables[i] * 0x400)
          << c.screens << c.mirroring << i;
  }
  FcSetScreens(m.ppu, 3);  // any other count leaves the tables as they are
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.ppu.nameTables[i], m.ppu.ppuRam + i * 0x400);
}

TEST_F(FcPpuRegisters, SpriteZeroHitFromItsFirstOpaqueRow) {
  m.memory.vram[0x10 * 16 + 3] = 0x01;  // tile 0x10, row 3
  m.ppu.oam[0] = 50;
  m.ppu.oam[1] = 0x10;
  m.ppu.oam[2] = 0;
  m.ppu.oam[3] = 250;  // X plays no part
  RunToLine(53);
  EXPECT_EQ(m.ppu.PpuStatus & kFcStatusSprite0Hit, 0);
  FcLineStep(m);
  EXPECT_EQ(m.ppu.PpuStatus & kFcStatusSprite0Hit, kFcStatusSprite0Hit);
  RunToLine(245);
  EXPECT_EQ(m.ppu.PpuStatus & kFcStatusSprite0Hit, 0);  // vertical blank clears it
}

TEST_F(FcPpuRegisters, RegisterReadsLogTheirAddress) {
  LogCapture capture;
  FcPpuRead(m, 0x2001);
  FcPpuRead(m, 0x2002);
  FcPpuRead(m, 0x2003);
  FcPpuWrite(m, 0x2002, 0);
  EXPECT_EQ(capture.Text(), "2001\n2003\nPPU Error\nPPU Error\n");
}

TEST_F(FcPpuRegisters, ControlBitOneReadsInvertedOutsideTheVisibleLines) {
  FcPpuWrite(m, 0x2000, 0x01);
  RunToLine(100);
  EXPECT_EQ(FcPpuRead(m, 0x2000), 0x01);
  RunToLine(239);
  EXPECT_EQ(FcPpuRead(m, 0x2000), 0x03);
}

// Writes through the data port reach character RAM only. VROM is ROM, and so are VROM pieces
// staged in the 1 KB buffer; a board without VROM stages nothing, and its buffer takes writes.
TEST_F(FcPatternWrites, LandInCharacterRamOnly) {
  struct Case {
    const char* name;
    int mapper, chrBanks;
    std::vector<std::pair<uint16_t, uint8_t>> mapperWrites;
    bool lands;
  } cases[] = {
      {"character RAM", 0, 0, {}, true},
      {"VROM", 0, 1, {}, false},
      {"character RAM quarter", 6, 0, {{0x8000, 0x02}}, true},
      {"VROM pieces staged", 4, 4, {{0x8000, 0x00}, {0x8001, 0x04}}, false},
      {"staging buffer without VROM", 4, 0, {{0x8000, 0x00}, {0x8001, 0x04}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(FcTestLoad(m, FcTestCart(c.mapper, 8, c.chrBanks).Write("patterns.nes")), 0);
    for (auto [address, value] : c.mapperWrites) FcMapperWrite(m, address, value);
    auto before = static_cast<uint8_t>(FcPpuMemRead(m, 0x0010));
    FcPpuWrite(m, 0x2006, 0x00);
    FcPpuWrite(m, 0x2006, 0x10);
    FcPpuWrite(m, 0x2007, static_cast<uint8_t>(~before));
    EXPECT_EQ(FcPpuMemRead(m, 0x0010), c.lands ? static_cast<uint8_t>(~before) : before);
    FcUnload(m);
  }
}

// Public test programs clear their tiles through the data port before they draw: on a
// cartridge with VROM the tiles must survive, or the screen stays blank for ever.
TEST_F(FcPatternWrites, AProgramCannotWipeItsVromTiles) {
  FcTestCartridge cart = FcTestCart(0, 1, 1);
  cart.program = FcTestProgram({
      FcTestPpuStores(0x3F00, {0x0F, 0x00, 0x00, 0x30}),     // black backdrop, colour 3 white
      FcTestPpuStores(0x0410, std::vector<uint8_t>(16, 0)),  // tile 0x41 cleared
      FcTestPpuStores(0x2000, {0x41, 0x41}),                 // twice at the top left
      FcTestStore(0x2001, 0x08),                             // background on
  });
  std::vector<uint8_t> picture = FcTestPicture(cart, "wipe.nes");
  ASSERT_EQ(picture.size(), 256u * 240);
  // Tile 0x41 lies in VROM filled with 0x01: colour 3 in its last column, on all eight rows.
  constexpr uint8_t kWhite = 10 + 5 + 6 * 5 + 36 * 5;
  EXPECT_EQ(std::count(picture.begin(), picture.end(), kWhite), 16);
  EXPECT_EQ(picture[7], kWhite);
  EXPECT_EQ(picture[7 * 256 + 15], kWhite);
}

}  // namespace
