// The GAMEBOY's full picture: the LCD's dot timing and STAT interrupt line, register writes
// landing at their dot, the window's own line counter, objects, the timer at the processor's
// clock and the post-boot state. Whole pictures are checked against goldens in
// tests/golden/golden_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "cart_fixture.h"
#include "fixtures/state_bytes.h"
#include "gameboy/console.h"
#include "gameboy/full_lcd.h"
#include "gameboy/full_render.h"
#include "gameboy/machine.h"
#include "video_fixture.h"

namespace {

constexpr uint16_t kLcdc = 0xFF40, kStat = 0xFF41, kScx = 0xFF43, kLy = 0xFF44, kLyc = 0xFF45;
constexpr uint16_t kBgp = 0xFF47, kWy = 0xFF4A, kWx = 0xFF4B;
constexpr uint16_t kDiv = 0xFF04, kTima = 0xFF05, kTma = 0xFF06, kTac = 0xFF07;
constexpr uint8_t kLcdOnBg = 0x91;  // LCD on, tiles at 0x8000, background on

class GbFullTest : public testing::Test {
 protected:
  void Load(uint8_t colour = 0x00, const std::vector<uint8_t>& logo = {}) {
    m.fullPicture = true;
    GbTestCartPlan plan = GbCart(0x00, 1, 0, colour);
    plan.code.push_back({0x14D, {0x5A}});  // a header checksum that is not 0
    if (!logo.empty()) plan.code.push_back({0x104, logo});
    ASSERT_EQ(GbTestLoad(m, "full.gb", plan), 0);
    m.frameSkip = 0;  // every frame is drawn
    // An access lands 4 clocks into the tick: budget 4 of 4, no instruction behind it.
    m.cpu.cycleBudget = m.cpu.CPUMode;
  }
  void TearDown() override { GbUnload(m); }

  // Runs `ticks` machine cycles of the LCD; the interrupt bits they raised.
  uint8_t Ticks(int ticks) {
    uint8_t raised = 0;
    for (int i = 0; i < ticks; ++i) raised |= GbLcdEventRequests(m);
    return raised;
  }
  void Write(uint16_t address, uint8_t value) { GbIoWrite(m, address, value); }
  uint8_t Read(uint16_t address) { return GbIoRead(m, address); }
  // Red byte of a pixel of the picture being drawn.
  uint8_t Red(int x, int line) const { return m.fullRenderer.frame[line][x][0]; }

  std::unique_ptr<GbMachine> machine_ = std::make_unique<GbMachine>();
  GbMachine& m = *machine_;
};

// ---- The STAT interrupt line: only its rise requests the interrupt.

struct StatCase {
  const char* name;
  uint8_t stat, lyc;
  std::vector<int32_t> rises;  // dots from line 10's start (456 a line) at which STAT rises
};

class GbFullStatTest : public GbFullTest, public testing::WithParamInterface<StatCase> {};

TEST_P(GbFullStatTest, RisesOfTheLineRequestTheInterrupt) {
  const StatCase& c = GetParam();
  Load();
  Write(kLyc, c.lyc);
  Write(kStat, c.stat);
  GbFullLcdPlace(m, 10, 0);
  std::vector<int32_t> rises;
  for (int32_t dot = 4; dot <= 2 * kGbFullDotsPerLine; dot += 4) {
    if ((Ticks(1) & kGbIrqLcdStat) != 0) rises.push_back(dot);
  }
  EXPECT_EQ(rises, c.rises);
}

// No object, no scroll: mode 3 ends at dot 80 + 172.
const StatCase kStatCases[] = {
    {"HBlank", 0x08, 0xFF, {252, 456 + 252}},
    {"Oam", 0x20, 0xFF, {456, 912}},
    // Mode 0 holds the line high into mode 2: the new line's OAM source rises nothing.
    {"HBlankBlocksOam", 0x28, 0xFF, {252, 456 + 252}},
    {"Lyc", 0x40, 11, {456}},
    // Line 10's HBlank holds the line into line 11, where LY = LYC holds it all along.
    {"LycBlocksHBlank", 0x48, 11, {252}},
};

INSTANTIATE_TEST_SUITE_P(Full, GbFullStatTest, testing::ValuesIn(kStatCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Line 153 reads as LY 0 after its first machine cycle: LYC 0 matches there, and the line
// stays high across the frame's start.
TEST_F(GbFullTest, LastLineReadsAsLineZero) {
  Load();
  Write(kLyc, 0);
  Write(kStat, 0x40);
  GbFullLcdPlace(m, 152, kGbFullDotsPerLine - 4);
  EXPECT_EQ(Ticks(1), 0);  // line 153, dot 0: LY is 153
  EXPECT_EQ(m.lcd.lcdRegs[4], 153);
  EXPECT_EQ(Ticks(1) & kGbIrqLcdStat, kGbIrqLcdStat);  // dot 4
  EXPECT_EQ(Read(kLy), 0);
  EXPECT_EQ(Ticks(kGbFullDotsPerLine / 4) & kGbIrqLcdStat, 0);  // into line 0: still high
}

// ---- Mode 3's length.

struct Mode3Case {
  const char* name;
  uint8_t scx;
  std::vector<uint8_t> objectX;  // OAM X of objects on line 0
  bool window;
  int32_t dots;
};

class GbFullMode3Test : public GbFullTest, public testing::WithParamInterface<Mode3Case> {};

TEST_P(GbFullMode3Test, LastsAsScrollWindowAndObjectsMakeIt) {
  const Mode3Case& c = GetParam();
  Load();
  Write(kScx, c.scx);
  Write(kWy, 0);
  Write(kWx, 7);
  Write(kLcdc, static_cast<uint8_t>(kLcdOnBg | 0x02 | (c.window ? 0x20 : 0)));
  for (std::size_t i = 0; i < c.objectX.size(); ++i) {
    m.lcd.oam[4 * i] = 16;
    m.lcd.oam[4 * i + 1] = c.objectX[i];
  }
  GbFullLineScan scan;
  GbFullScanLine(m, 0, scan);
  EXPECT_EQ(scan.mode3Dots, c.dots);
}

const Mode3Case kMode3Cases[] = {
    {"Plain", 0, {}, false, 172},
    {"FineScroll", 5, {}, false, 177},
    {"Window", 0, {}, true, 178},
    {"ObjectAtX0", 0, {0}, false, 183},
    // At OAM X 8 the object's edge is a tile's first pixel: 6, and 7 - 0 - 2 more.
    {"ObjectOnTileStart", 0, {8}, false, 183},
    {"ObjectLateInTile", 0, {13}, false, 178},
    // A second object in the same tile pays only the flat 6.
    {"TwoInOneTile", 0, {8, 9}, false, 189},
    {"OffTheRight", 0, {168}, false, 172},
    // Only ten objects are fetched.
    {"ElevenObjects", 0, {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13}, false, 172 + 10 * 6},
};

INSTANTIATE_TEST_SUITE_P(Full, GbFullMode3Test, testing::ValuesIn(kMode3Cases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Writes during mode 3 change the pixels from their dot on.

TEST_F(GbFullTest, PaletteWriteInMode3ChangesTheRestOfTheLine) {
  Load();
  GbSolidTile(m, 0, 3);  // the whole map shows tile 0 in colour 3
  Write(kLcdc, kLcdOnBg);
  Write(kBgp, 0xFF);  // black
  GbFullLcdPlace(m, 5, 132);
  Write(kBgp, 0x00);  // white from dot 136: pixel x shows at dot 92 + x
  Ticks(2 * kGbFullDotsPerLine / 4);
  EXPECT_EQ(Red(43, 5), 0);
  EXPECT_EQ(Red(44, 5), 255);
  EXPECT_EQ(Red(0, 6), 255);
}

// A background tile is fetched eight dots before its first pixel, with the scroll of then.
TEST_F(GbFullTest, ScrollWriteInMode3ChangesTheTilesFetchedAfterIt) {
  Load();
  GbSolidTile(m, 1, 3);
  for (int column = 8; column < 32; ++column) m.cartridge.vram[0x1800 + column] = 1;
  Write(kLcdc, kLcdOnBg);
  Write(kBgp, 0xE4);
  GbFullLcdPlace(m, 0, 116);
  // Lands at dot 120, when pixel 28 shows; the tile of pixels 40..47 is fetched at dot 124.
  Write(kScx, 64);
  Ticks(kGbFullDotsPerLine / 4);
  EXPECT_EQ(Red(39, 0), 255);  // map column 4: tile 0, colour 0
  EXPECT_EQ(Red(40, 0), 0);    // map column 8 + 5: tile 1
}

// ---- The window's own line counter.

TEST_F(GbFullTest, WindowCountsOnlyTheLinesItWasDrawnOn) {
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    Load(colour ? 0x80 : 0x00);
    GbSolidTile(m, 1, 1);
    GbSolidTile(m, 2, 2);
    for (int column = 0; column < 32; ++column) {
      m.cartridge.vram[0x1C00 + 32 + column] = 1;  // window map row 1: window lines 8..15
      m.cartridge.vram[0x1C00 + 64 + column] = 2;  // row 2: lines 16..23
    }
    Write(kWy, 0);
    Write(kWx, 7);
    Write(kBgp, 0xE4);
    m.lcd.paletteRam[1] = 0x6318;  // colour model: colour 1 of palette 0, red 198
    GbFullLcdPlace(m, 0, 0);
    uint8_t on = kLcdOnBg | 0x20 | 0x40;
    for (int line = 0; line < 21; ++line) {
      Write(kLcdc, line >= 10 && line < 20 ? kLcdOnBg : on);
      Ticks(kGbFullDotsPerLine / 4);
    }
    // Line 20 shows window line 10 (map row 1: colour 1), not 20 (colour 2).
    EXPECT_EQ(Red(0, 20), colour ? 198 : 170);
    EXPECT_EQ(Red(0, 9), colour ? 198 : 170);
    EXPECT_EQ(Red(0, 7), 255);
    GbUnload(m);
  }
}

// ---- Objects.

struct ObjectCase {
  const char* name;
  bool colour;
  std::vector<std::vector<uint8_t>> objects;  // OAM entries: Y + 16, X + 8, tile, attributes
  uint8_t lcdc;
  int x;
  uint8_t red;  // of pixel (x, 0)
};

class GbFullObjectTest : public GbFullTest, public testing::WithParamInterface<ObjectCase> {};

// Tile 0 (the background) is colour 0 but at pixel 0 of each row, colour 1; object tile 2 is
// colour 2, tile 3 colour 3. Monochrome: BGP and OBP0 E4, so colour 1 shows red 170, colour 2
// 85, colour 3 0.
TEST_P(GbFullObjectTest, PixelShowsTheObjectInFront) {
  const ObjectCase& c = GetParam();
  Load(c.colour ? 0x80 : 0x00);
  for (int row = 0; row < 8; ++row) m.cartridge.vram[2 * row] = 0x80;
  GbSolidTile(m, 2, 2);
  GbSolidTile(m, 3, 3);
  Write(kBgp, 0xE4);
  Write(0xFF48, 0xE4);
  for (int entry = 0; entry < 40; ++entry) m.lcd.oam[4 * entry] = 0;  // off the screen
  for (std::size_t i = 0; i < c.objects.size(); ++i) {
    for (int k = 0; k < 4; ++k) m.lcd.oam[4 * i + k] = c.objects[i][k];
  }
  // Colour palettes: background colour 1 and the objects' colours 2 and 3 by their grey.
  m.lcd.paletteRam[0] = 0x7FFF;
  m.lcd.paletteRam[1] = 0x56B5;  // 21: red 173
  m.lcd.paletteRam[32 + 2] = 0x294A;  // 10: red 82
  m.lcd.paletteRam[32 + 3] = 0x0000;
  Write(kLcdc, c.lcdc);
  GbFullLcdPlace(m, 0, 0);
  Ticks(kGbFullDotsPerLine / 4);
  EXPECT_EQ(Red(c.x, 0), c.red);
}

const ObjectCase kObjectCases[] = {
    // Entry 1 lies further left: in front on the monochrome model, behind on the colour one.
    {"MonoSmallerXInFront", false, {{16, 12, 3, 0}, {16, 10, 2, 0}}, 0x93, 4, 85},
    {"ColourLowerEntryInFront", true, {{16, 12, 3, 0}, {16, 10, 2, 0}}, 0x93, 4, 0},
    {"MonoEqualXLowerEntry", false, {{16, 10, 3, 0}, {16, 10, 2, 0}}, 0x93, 4, 0},
    // The eleventh object on a line is not drawn.
    {"EleventhIsLeftOut",
     false,
     {{16, 40, 3, 0}, {16, 40, 3, 0}, {16, 40, 3, 0}, {16, 40, 3, 0}, {16, 40, 3, 0},
      {16, 40, 3, 0}, {16, 40, 3, 0}, {16, 40, 3, 0}, {16, 40, 3, 0}, {16, 40, 3, 0},
      {16, 60, 3, 0}},
     0x93, 52, 255},
    // Behind the background: hidden by colours 1..3 only.
    {"BehindShowsOverColour0", false, {{16, 9, 3, 0x80}}, 0x93, 1, 0},
    {"BehindHiddenByColour1", false, {{16, 8, 3, 0x80}}, 0x93, 0, 170},
    // On the colour model LCDC bit 0 clear puts every object in front.
    {"ColourMasterPriority", true, {{16, 8, 3, 0x80}}, 0x92, 0, 0},
    {"ColourBehind", true, {{16, 8, 3, 0x80}}, 0x93, 0, 173},
    // 8 x 16: the tile number's low bit is dropped, its next tile makes the lower half.
    {"TallUpperHalf", false, {{16, 8, 3, 0}}, 0x97, 0, 85},
    {"TallLowerHalf", false, {{8, 8, 2, 0}}, 0x97, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Full, GbFullObjectTest, testing::ValuesIn(kObjectCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- The timer at the processor's clock.

TEST_F(GbFullTest, DivIsTheCountersUpperByte) {
  Load();
  GbFullTimerPlace(m, 0x00FC);
  EXPECT_EQ(Read(kDiv), 0x01);  // the read lands 8 clocks on
  for (int i = 0; i < 64; ++i) GbTimerTick(m);  // 256 clocks
  EXPECT_EQ(Read(kDiv), 0x02);
}

// TIMA counts the falling edges of the selected bit ANDed with TAC's enable: dropping that
// signal by a DIV or TAC write counts as an edge too. Writes land 4 clocks on, reads 8.
TEST_F(GbFullTest, DivAndTacWritesThatDropTheSignalStepTima) {
  for (bool byDiv : {true, false}) {
    SCOPED_TRACE(byDiv ? "DIV" : "TAC");
    Load();
    GbFullTimerPlace(m, 8);
    Write(kTac, 0x05);  // bit 3 (counter 12): on, so rising, which counts nothing
    Write(kTima, 0);
    if (byDiv)
      Write(kDiv, 0);
    else
      Write(kTac, 0x01);
    EXPECT_EQ(Read(kTima), 1);
    Write(kTac, 0x00);  // the signal is low already
    EXPECT_EQ(Read(kTima), 1);
  }
}

// An overflow leaves TIMA at 0 for a machine cycle, then loads TMA and requests the interrupt;
// a TIMA write in that cycle cancels the reload.
TEST_F(GbFullTest, OverflowReloadsAMachineCycleLaterUnlessTimaIsWritten) {
  for (bool written : {false, true}) {
    SCOPED_TRACE(written ? "written" : "left");
    Load();
    GbFullTimerPlace(m, 8);
    Write(kTma, 0xF0);
    Write(kTac, 0x05);
    Write(kTima, 0xFF);
    // The edge at counter 16 falls on the read, 8 clocks into the tick; the reload 4 clocks
    // later, in the third tick from here.
    EXPECT_EQ(Read(kTima), 0);
    if (written) Write(kTima, 0x42);
    EXPECT_EQ(GbTimerTick(m), 0);
    EXPECT_EQ(GbTimerTick(m), 0);
    EXPECT_EQ(GbTimerTick(m) != 0, !written);
    EXPECT_EQ(Read(kTima), written ? 0x42 : 0xF0);
  }
}

// ---- The post-boot state.

TEST_F(GbFullTest, MonochromeStartsAsItsBootProgramLeavesIt) {
  std::vector<uint8_t> logo(48);
  for (int i = 0; i < 48; ++i) logo[i] = static_cast<uint8_t>(0x10 * (i % 16) + 5);
  Load(0x00, logo);
  EXPECT_EQ(m.cpu.r[kGbRegA], 0x01);
  EXPECT_EQ(GbCpuPackFlags(m), 0xB0);
  EXPECT_EQ(m.cpu.r[kGbRegC], 0x13);
  EXPECT_EQ(m.cpu.r[kGbRegE], 0xD8);
  EXPECT_EQ(m.cpu.r[kGbRegL], 0x4D);
  EXPECT_EQ(m.cpu.SP, 0xFFFE);
  EXPECT_EQ(Read(kDiv), 0xAB);
  EXPECT_EQ(Read(kLy), 0);
  EXPECT_EQ(Read(kBgp), 0xFC);
  // Header byte 0x05 (i = 0): high nibble 0 on rows 0 and 1, low nibble 5 (0101) doubled to
  // 00110011 on rows 2 and 3; the second bit plane stays 0.
  const uint8_t* tile1 = m.cartridge.vram + 16;
  EXPECT_EQ(tile1[0], 0x00);
  EXPECT_EQ(tile1[2], 0x00);
  EXPECT_EQ(tile1[4], 0x33);
  EXPECT_EQ(tile1[6], 0x33);
  EXPECT_EQ(tile1[5], 0x00);
  EXPECT_EQ(m.cartridge.vram[0x1800 + 8 * 32 + 4], 1);
  EXPECT_EQ(m.cartridge.vram[0x1800 + 8 * 32 + 16], 25);  // the registered mark
  EXPECT_EQ(m.cartridge.vram[0x1800 + 9 * 32 + 15], 24);
}

TEST_F(GbFullTest, ColourStartsWithItsOwnRegistersAndNoLogo) {
  Load(0x80, std::vector<uint8_t>(48, 0xFF));
  EXPECT_EQ(m.cpu.r[kGbRegA], 0x11);
  EXPECT_EQ(GbCpuPackFlags(m), 0x80);
  EXPECT_EQ(m.cpu.r[kGbRegD], 0xFF);
  EXPECT_EQ(m.cpu.r[kGbRegE], 0x56);
  EXPECT_EQ(m.cartridge.vram[16], 0);
}

TEST_F(GbFullTest, ScreenOfAnLcdSwitchedOffIsWhite) {
  Load();
  GbSolidTile(m, 0, 3);
  Write(kBgp, 0xFF);
  Write(kLcdc, 0x11);
  GbFullLcdPlace(m, 0, 0);
  Ticks(kGbFullLinesPerFrame * kGbFullDotsPerLine / 4);
  EmuFullFrame frame;
  ASSERT_TRUE(GbFullPicture(m, &frame));
  ASSERT_EQ(frame.rgb.size(), 160u * 144u * 3u);
  for (uint8_t byte : frame.rgb) ASSERT_EQ(byte, 255);
}

// A state file holds the plug-in model's LCD; the full model resumes at the start of the saved
// line, and a line number past the frame from a file still comes round to a frame end.
TEST_F(GbFullTest, StateLoadResumesAtTheSavedLine) {
  Load();
  GbFullLcdPlace(m, 100, 200);
  std::vector<uint8_t> bytes = TestStateSave(GbSaveState, m);
  GbFullLcdPlace(m, 3, 0);
  ASSERT_EQ(TestStateLoad(GbLoadState, m, bytes), 0);
  EXPECT_EQ(m.fullLcd.line, 100);
  EXPECT_EQ(m.fullLcd.dot, 0);
  const char kTag[] = "GAMEBOY Video";
  auto tag = std::search(bytes.begin(), bytes.end(), std::begin(kTag), std::end(kTag) - 1);
  ASSERT_NE(tag, bytes.end());
  tag[13 + 8 + 256 + 4] = 200;  // LY, after the two positions and the OAM
  ASSERT_EQ(TestStateLoad(GbLoadState, m, bytes), 0);
  EXPECT_EQ(m.fullLcd.line, 200 % kGbFullLinesPerFrame);
  EXPECT_EQ(Ticks(kGbFullLinesPerFrame * kGbFullDotsPerLine / 4) & kGbIrqVBlank, kGbIrqVBlank);
}

}  // namespace
