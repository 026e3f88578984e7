// The full picture's screen: mode 7 among the sprites, the fixed colour and colour math,
// windows, the sprites' limits per line, the register reads, and the plug-in's picture left
// alone while the full picture is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "driver/emu.h"
#include "fixtures/indexed_png.h"
#include "fixtures/plugin_pictures.h"
#include "superfamicom/bus.h"
#include "superfamicom/cartridge.h"
#include "superfamicom/console.h"
#include "full_fixture.h"
#include "superfamicom/full_ppu.h"
#include "superfamicom/full_render.h"
#include "superfamicom/full_window.h"
#include "superfamicom/machine.h"
#include "superfamicom/render.h"
#include "superfamicom/timing.h"
#include "superfamicom/video.h"

namespace {

TEST_F(SfcFullTest, Mode7LiesBetweenSpritePriorities0And1) {
  m.fullPpu.vram[2 * (1 * 8 + 0) + 1] = 0x85;  // tile 0, pixel (0, 1): the map is all tile 0
  Write(0x2105, 0x07);
  Write(0x211B, 0x00);
  Write(0x211B, 0x01);  // A = 1.0
  Write(0x211E, 0x00);
  Write(0x211E, 0x01);  // D = 1.0
  Write(0x2101, 0x01);  // sprite tiles at word 0x2000, away from the field
  Write(0x212C, 0x01 | kSfcFullLayerSprites);
  Mark(0x2000, 0, 0, 3);
  m.fullPpu.oam[1] = 0;  // sprite 0 over the top-left pixel of line 1
  for (int priority = 0; priority < 2; ++priority) {
    m.fullPpu.oam[3] = static_cast<uint8_t>(priority << 4);
    SfcFullDrawLine(m, 1);
    EXPECT_EQ(Index(1, 0), priority == 0 ? 0x85 : 128 + 3) << priority;
  }
}

TEST_F(SfcFullTest, FixedColourTakesTheChosenComponents) {
  Write(0x2132, 0xE4);  // all three = 4
  Write(0x2132, 0x3F);  // red = 31
  Write(0x2132, 0x88);  // blue = 8
  EXPECT_EQ(m.fullPpu.fixedColour, 8 << 10 | 4 << 5 | 31);
}

// A colour math case on pixel 0 of line 1. The main screen shows BG1's colour 5 = (20, 10, 4)
// there, a sprite of palette `spritePalette` in front of it if that is not -1, or the backdrop
// (1, 1, 1); the sub screen shows BG2's colour 19 = (8, 30, 2). The fixed colour is (4, 4, 4).
struct MathCase {
  const char* name;
  uint8_t select, math;  // CGWSEL, CGADSUB
  uint8_t mainLayers, subLayers;
  int spritePalette;
  uint8_t red, green, blue;
};

const MathCase kMathCases[] = {
    {"AddFixed", 0x00, 0x01, 0x01, 0x02, -1, 24, 14, 8},
    {"AddFixedHalved", 0x00, 0x41, 0x01, 0x02, -1, 12, 7, 4},
    {"SubtractFixedStopsAtZero", 0x00, 0x81, 0x01, 0x02, -1, 16, 6, 0},
    {"AddSubScreenClamps", 0x02, 0x01, 0x01, 0x02, -1, 28, 31, 6},
    {"SubtractSubScreenHalved", 0x02, 0xC1, 0x01, 0x02, -1, 6, 0, 1},
    {"TransparentSubScreenGivesFixedUnhalved", 0x02, 0x41, 0x01, 0x00, -1, 24, 14, 8},
    {"LayerNotNamedIsLeftAlone", 0x00, 0x02, 0x01, 0x02, -1, 20, 10, 4},
    {"Backdrop", 0x00, 0x20, 0x00, 0x02, -1, 5, 5, 5},
    {"MathNeverByRegion", 0x30, 0x01, 0x01, 0x02, -1, 20, 10, 4},
    {"BlackAlwaysIsNotHalved", 0xC0, 0x41, 0x01, 0x02, -1, 4, 4, 4},
    {"SpritePalette3StaysOut", 0x00, 0x10, 0x11, 0x02, 3, 19, 5, 0},
    {"SpritePalette4Joins", 0x00, 0x10, 0x11, 0x02, 4, 7, 10, 4},
};

class SfcFullMath : public SfcFullTest, public ::testing::WithParamInterface<MathCase> {};

TEST_P(SfcFullMath, MixesPixelZero) {
  const MathCase& c = GetParam();
  m.fullPpu.cgram[0] = 1 << 10 | 1 << 5 | 1;
  m.fullPpu.cgram[5] = 4 << 10 | 10 << 5 | 20;
  m.fullPpu.cgram[19] = 2 << 10 | 30 << 5 | 8;
  Write(0x2105, 0x01);
  Write(0x2107, 0x10);  // BG1's map at word 0x1000, BG2's at 0x1400, tiles from word 0x2000
  Write(0x2108, 0x14);
  Write(0x210B, 0x22);
  SetWord(0x1000, 1);            // BG1 tile 1, palette 0, in map row 0: line 1 shows its row 1
  SetWord(0x1400, 2 | 1 << 10);  // BG2 tile 2, palette 1
  Mark(0x2000 + 1 * 16, 0, 1, 5);
  Mark(0x2000 + 2 * 16, 0, 1, 3);
  if (c.spritePalette >= 0) {
    m.fullPpu.oam[1] = 0;
    m.fullPpu.oam[3] = static_cast<uint8_t>(0x30 | c.spritePalette << 1);
    Mark(0, 0, 0, 3);
  }
  Write(0x212C, c.mainLayers);
  Write(0x212D, c.subLayers);
  Write(0x2130, c.select);
  Write(0x2131, c.math);
  Write(0x2132, 0xE4);
  SfcFullDrawLine(m, 1);
  ExpectFirstPixel(c.red, c.green, c.blue);
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullMath, ::testing::ValuesIn(kMathCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A window case: window 1 covers `left1`..`right1`, window 2 `left2`..`right2`; `setting` goes
// to the area's nibble register, `logic` to WBGLOG or WOBJLOG.
struct WindowCase {
  const char* name;
  int area;
  uint8_t setting, logic;
  uint8_t left1, right1, left2, right2;
  int covered, first, last;
};

const WindowCase kWindowCases[] = {
    {"NoneEnabled", 0, 0x00, 0x00, 10, 20, 15, 40, 0, -1, -1},
    {"Window1", 0, 0x02, 0x00, 10, 20, 15, 40, 11, 10, 20},
    {"Window1Inverted", 0, 0x03, 0x00, 10, 20, 15, 40, 245, 0, 255},
    {"LeftPastRightIsEmpty", 0, 0x02, 0x00, 30, 20, 15, 40, 0, -1, -1},
    {"EmptyInvertedCoversAll", 0, 0x03, 0x00, 30, 20, 15, 40, 256, 0, 255},
    {"Bg2BothOr", 1, 0xA0, 0x00, 10, 20, 15, 40, 31, 10, 40},
    {"Bg2BothAnd", 1, 0xA0, 0x04, 10, 20, 15, 40, 6, 15, 20},
    {"Bg2BothXor", 1, 0xA0, 0x08, 10, 20, 15, 40, 25, 10, 40},
    {"Bg2BothXnor", 1, 0xA0, 0x0C, 10, 20, 15, 40, 231, 0, 255},
    {"Bg4Window2Inverted", 3, 0xC0, 0x00, 10, 20, 15, 40, 230, 0, 255},
    {"SpritesWindow2", 4, 0x08, 0x00, 10, 20, 100, 110, 11, 100, 110},
    {"ColourWindowAnd", 5, 0xA0, 0x04, 10, 20, 15, 40, 6, 15, 20},
};

class SfcFullWindow : public SfcFullTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SfcFullWindow, CoversItsColumns) {
  const WindowCase& c = GetParam();
  Write(static_cast<uint32_t>(0x2123 + c.area / 2), c.setting);
  Write(c.area < 4 ? 0x212A : 0x212B, c.logic);
  Write(0x2126, c.left1);
  Write(0x2127, c.right1);
  Write(0x2128, c.left2);
  Write(0x2129, c.right2);
  bool covered[kSfcFullWidth];
  SfcFullWindowMask(m, c.area, covered);
  int count = 0, first = -1, last = -1;
  for (int x = 0; x < kSfcFullWidth; ++x) {
    if (!covered[x]) continue;
    ++count;
    if (first < 0) first = x;
    last = x;
  }
  EXPECT_EQ(count, c.covered);
  EXPECT_EQ(first, c.first);
  EXPECT_EQ(last, c.last);
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullWindow, ::testing::ValuesIn(kWindowCases),
                         [](const auto& row) { return std::string(row.param.name); });

// BG1 shows colour 1 on every column of line 1; window 1 covers columns 10-20.
class SfcFullWindowedLine : public SfcFullTest {
 protected:
  void SetUp() override {
    SfcFullTest::SetUp();
    Write(0x2105, 0x01);
    Write(0x2107, 0x10);           // the map (all tile 0) at word 0x1000, tiles at 0
    m.fullPpu.vram[2 * 1] = 0xFF;  // tile 0, row 1, plane 0
    Write(0x212C, 0x01);
    Write(0x2126, 10);
    Write(0x2127, 20);
  }
};

TEST_F(SfcFullWindowedLine, TheMainScreenWindowHidesTheLayer) {
  Write(0x2123, 0x02);
  Write(0x212E, 0x01);
  SfcFullDrawLine(m, 1);
  EXPECT_EQ(Index(1, 9), 1);
  EXPECT_EQ(Index(1, 10), 0);
  EXPECT_EQ(Index(1, 20), 0);
  EXPECT_EQ(Index(1, 21), 1);
  Write(0x212E, 0x00);  // the window set, but not enabled for the main screen
  SfcFullDrawLine(m, 1);
  EXPECT_EQ(Index(1, 15), 1);
}

TEST_F(SfcFullWindowedLine, TheColourWindowLimitsTheMath) {
  Write(0x2125, 0x20);  // the colour window is window 1
  Write(0x2130, 0x10);  // no math outside it
  Write(0x2131, 0x01);
  Write(0x2132, 0x22);  // fixed red 2
  SfcFullDrawLine(m, 1);
  EXPECT_EQ(Index(1, 9), 1);
  EXPECT_EQ(Index(1, 10), 3);
  EXPECT_EQ(Index(1, 20), 3);
  EXPECT_EQ(Index(1, 21), 1);
}

// `count` sprites of 8 x 8 (or 16 x 16) at x = step * i on one line: which of them show.
class SfcFullSpriteLimits : public SfcFullTest {
 protected:
  void Place(int count, int32_t step, bool large) {
    Write(0x212C, kSfcFullLayerSprites);
    Mark(0x22 * 16, 1, 2, 5);
    for (int i = 0; i < count; ++i) {
      m.fullPpu.oam[4 * i] = static_cast<uint8_t>(step * i);
      m.fullPpu.oam[4 * i + 1] = 50;
      m.fullPpu.oam[4 * i + 2] = 0x22;
      if (large)
        m.fullPpu.oam[kSfcFullOamHighTable + i / 4] |= static_cast<uint8_t>(2 << 2 * (i % 4));
    }
    SfcFullDrawLine(m, 53);
  }
  bool Shows(int sprite, int32_t step) { return Index(53, step * sprite + 1) != 0; }
};

TEST_F(SfcFullSpriteLimits, ThirtyTwoSpritesPerLine) {
  Place(32, 4, false);
  EXPECT_EQ(SfcFullPpuRead(m, 0x213E) & 0x40, 0) << "32 sprites are within range";
  SetUp();
  Place(33, 4, false);
  EXPECT_TRUE(Shows(0, 4));
  EXPECT_TRUE(Shows(31, 4));
  EXPECT_FALSE(Shows(32, 4));
  EXPECT_EQ(SfcFullPpuRead(m, 0x213E) & 0xC0, 0x40) << "range over, not time over";
}

TEST_F(SfcFullSpriteLimits, ThirtyFourSliversDropTheFirstSprites) {
  Place(17, 14, true);  // 34 slivers: all shown
  EXPECT_TRUE(Shows(0, 14));
  EXPECT_TRUE(Shows(16, 14));
  EXPECT_EQ(SfcFullPpuRead(m, 0x213E) & 0x80, 0);
  SetUp();
  Place(18, 14, true);  // 36: the first sprite's two are not fetched
  EXPECT_FALSE(Shows(0, 14));
  EXPECT_TRUE(Shows(1, 14));
  EXPECT_TRUE(Shows(17, 14));
  EXPECT_EQ(SfcFullPpuRead(m, 0x213E) & 0xC0, 0x80) << "time over, not range over";
}

TEST_F(SfcFullSpriteLimits, RotationStartsAtTheAddressedSprite) {
  Write(0x2102, 2 * 5);  // sprite 5 first
  Write(0x2103, kSfcFullOamRotation);
  Place(33, 4, false);
  EXPECT_TRUE(Shows(32, 4));
  EXPECT_FALSE(Shows(4, 4)) << "the 32 found are sprites 5..36";
}

// A read case: register writes, then reads in order with the bytes they give. VRAM words 0
// and 1 hold 0x2211 and 0x4433, sprite bytes 0-3 are 0xA0-0xA3 and the high table's first is
// 0xB0, colour 5 is 0x7234; the line counter stands at `line`.
struct ReadCase {
  const char* name;
  std::vector<std::pair<uint32_t, uint8_t>> writes;
  int32_t line;
  bool oddField;
  std::vector<std::pair<uint32_t, uint8_t>> reads;
};

const ReadCase kReadCases[] = {
    {"ProductIsSigned",
     {{0x211B, 0xFE}, {0x211B, 0xFF}, {0x211C, 0x05}},
     0,
     false,
     {{0x2134, 0xF6}, {0x2135, 0xFF}, {0x2136, 0xFF}}},
    {"ProductTakesTheLastM7BByte",
     {{0x211B, 0x34}, {0x211B, 0x12}, {0x211C, 0x02}, {0x211C, 0x03}},
     0,
     false,
     {{0x2134, 0x9C}, {0x2135, 0x36}, {0x2136, 0x00}}},
    {"VramFirstReadGivesTheFirstWordAgain",
     {{0x2115, 0x80}, {0x2116, 0}, {0x2117, 0}},
     0,
     false,
     {{0x2139, 0x11}, {0x213A, 0x22}, {0x2139, 0x11}, {0x213A, 0x22}, {0x2139, 0x33}}},
    {"VramStepsOnTheLowByte",
     {{0x2115, 0x00}, {0x2116, 1}, {0x2117, 0}},
     0,
     false,
     {{0x213A, 0x44}, {0x2139, 0x33}, {0x2139, 0x33}, {0x2139, 0x00}}},
    {"OamStepsByteByByte", {{0x2102, 1}, {0x2103, 0}}, 0, false, {{0x2138, 0xA2}, {0x2138, 0xA3}}},
    {"OamHighTable", {{0x2102, 0}, {0x2103, 1}}, 0, false, {{0x2138, 0xB0}}},
    {"CgramLowThenHigh", {{0x2121, 5}}, 0, false, {{0x213B, 0x34}, {0x213B, 0x72}, {0x213B, 0x06}}},
    {"VerticalCounterLatchedByteThenBit8",
     {},
     300,
     false,
     {{0x2137, 0}, {0x213D, 0x2C}, {0x213D, 0x01}, {0x213D, 0x2C}}},
    {"HorizontalCounterIsZero", {}, 300, false, {{0x2137, 0}, {0x213C, 0}, {0x213C, 0}}},
    {"Stat78ClearsTheLatchFlagAndFlipFlops",
     {},
     300,
     false,
     {{0x2137, 0}, {0x213D, 0x2C}, {0x213F, 0x43}, {0x213D, 0x2C}, {0x213F, 0x03}}},
    {"Stat78Field", {}, 0, true, {{0x213F, 0x83}}},
    {"Stat77Version", {}, 0, false, {{0x213E, 0x01}}},
};

class SfcFullRead : public SfcFullTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SfcFullRead, GivesWhatTheConsoleGives) {
  const ReadCase& c = GetParam();
  SetWord(0, 0x2211);
  SetWord(1, 0x4433);
  for (uint8_t i = 0; i < 4; ++i) m.fullPpu.oam[i] = static_cast<uint8_t>(0xA0 + i);
  m.fullPpu.oam[kSfcFullOamHighTable] = 0xB0;
  m.fullPpu.cgram[5] = 0x7234;
  m.fullPpu.oddField = c.oddField;
  m.timing.lineCounter = c.line;
  for (const auto& [address, value] : c.writes) Write(address, value);
  int n = 0;
  for (const auto& [address, value] : c.reads) {
    EXPECT_EQ(SfcFullPpuRead(m, address), value) << "read " << n++ << " of " << std::hex << address;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SfcFullRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SfcFullTest, ReadsReachTheFullRegisterFileOnlyForTheFullPicture) {
  std::vector<uint8_t> io(0x4000);
  io[SfcIoIndex(0x213E)] = 0x5A;  // what the plug-in's model reads back: the byte stored there
  uint8_t* kept = m.memory.ioRegs;
  m.memory.ioRegs = io.data();
  m.fullPicture = false;
  EXPECT_EQ(SfcPpuRead(m, 0x213E), 0x5A);
  m.fullPicture = true;
  EXPECT_EQ(SfcPpuRead(m, 0x213E), 0x01);
  m.fullPicture = false;
  m.memory.ioRegs = kept;
}

// A machine has the picture processor of its picture model only: the plug-in's model no full
// VRAM or frame, the full picture's no plug-in VRAM, and its plug-in picture stays black.
TEST(SfcPictureModels, EachMachineHasOnlyItsOwnPictureProcessor) {
  const std::string demo = std::string(KIVO_SOURCE_DIR) + "/demo/superfamicom/demo.smc";
  for (bool full : {false, true}) {
    auto m = std::make_unique<SfcMachine>();
    m->fullPicture = full;
    ASSERT_EQ(SfcLoad(*m, demo.c_str()), 0);
    EXPECT_EQ(m->ppu.vram != nullptr, !full);
    EXPECT_EQ(m->fullPpu.vram != nullptr, full);
    EXPECT_EQ(m->fullRenderer.frame != nullptr, full);
    SfcUnload(*m);
  }
  EmuRunPlan plan = PluginRecipe(demo);
  plan.picture = EmuPictureModel::kFull;
  PluginRunReport report;
  IndexedImage actual = IndexedImageFromDib(PluginPicture(plan, &report));
  EXPECT_FALSE(report.screen.rgb.empty());
  ASSERT_FALSE(actual.pixels.empty());
  EXPECT_TRUE(std::all_of(actual.pixels.begin(), actual.pixels.end(),
                          [&](uint8_t p) { return p == actual.pixels[0]; }));
}

}  // namespace
