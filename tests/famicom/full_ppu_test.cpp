// The full picture's PPU and sound timing, register by register: the scroll registers' t, v, fine X
// and write toggle, the vertical blank's read race, sprite evaluation and its overflow flag,
// sprite-0 hit at its edges, the A12 counter of the MMC3, and the frame counter's IRQ.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cartridge_builder.h"
#include "famicom/console.h"
#include "famicom/cpu.h"
#include "famicom/full_bus.h"
#include "famicom/full_ppu.h"
#include "famicom/full_render.h"
#include "famicom/full_sound.h"
#include "famicom/machine.h"
#include "famicom/video.h"
#include "fixtures/temp_file.h"

namespace {

constexpr int64_t kDotsPerFrame = kFcFullDotsPerLine * kFcFullLines;

class FcFullPpu : public ::testing::Test {
 protected:
  void SetUp() override { Load(0); }
  void TearDown() override { FcUnload(m); }

  // A cartridge of character RAM (or 8 KB of VROM for the MMC3) in a machine built for the full
  // picture, as the driver builds it.
  void Load(int mapper) {
    FcUnload(m);
    m = FcMachine();
    m.fullPicture = true;
    std::string path = FcTestCart(mapper, 2, mapper == 4 ? 1 : 0).Write("full_ppu.nes");
    LogCapture quiet;
    ASSERT_EQ(FcLoad(m, path.c_str()), 0);
  }
  // Tile `tile` of pattern table 0 all colour 3.
  void SolidTile(int tile) {
    for (int i = 0; i < 16; ++i) m.memory.vram[tile * 16 + i] = 0xFF;
  }
  void Sprite(int index, int y, int tile, int x) {
    uint8_t* sprite = m.ppu.oam + 4 * index;
    sprite[0] = static_cast<uint8_t>(y);
    sprite[1] = static_cast<uint8_t>(tile);
    sprite[2] = 0;
    sprite[3] = static_cast<uint8_t>(x);
  }
  void Write(uint16_t address, uint8_t value) { FcFullPpuWrite(m, address, value); }
  uint8_t Read(uint16_t address) { return FcFullPpuRead(m, address); }
  // Runs the PPU from its position to dot `dot` of line `line` of the same frame.
  void RunToDot(int line, int dot) {
    FcFullPpuRunTo(m, m.fullPpu.dotClock - m.fullPpu.line * kFcFullDotsPerLine - m.fullPpu.dot +
                          line * kFcFullDotsPerLine + dot);
  }

  std::unique_ptr<FcMachine> machine_ = std::make_unique<FcMachine>();
  FcMachine& m = *machine_;
};

// ---- Scroll registers -------------------------------------------------------------------
struct ScrollCase {
  const char* name;
  std::vector<std::pair<uint16_t, int>> steps;  // a write, or a read where the value is -1
  uint16_t t, v;
  uint8_t fineX;
  bool w;
};

class FcFullScroll : public FcFullPpu, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(FcFullScroll, RegistersFillTAndV) {
  const ScrollCase& c = GetParam();
  for (auto [address, value] : c.steps) {
    if (value < 0)
      Read(address);
    else
      Write(address, static_cast<uint8_t>(value));
  }
  EXPECT_EQ(m.fullPpu.t, c.t);
  EXPECT_EQ(m.fullPpu.v, c.v);
  EXPECT_EQ(m.fullPpu.fineX, c.fineX);
  EXPECT_EQ(m.fullPpu.w, c.w);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FcFullScroll,
    ::testing::Values(
        ScrollCase{"CtrlSetsTheTableBits", {{0x2000, 0x03}}, 0x0C00, 0, 0, false},
        ScrollCase{"ScrollXThenY", {{0x2005, 0x7D}, {0x2005, 0x5E}}, 0x616F, 0, 5, false},
        ScrollCase{"AddressCopiesTToV", {{0x2006, 0x3D}, {0x2006, 0xF0}}, 0x3DF0, 0x3DF0, 0, false},
        // The bit 14 of t is cleared by the first address write.
        ScrollCase{"AddressAfterScroll",
                   {{0x2005, 0xFF}, {0x2005, 0xFF}, {0x2006, 0x04}},
                   0x04FF,
                   0,
                   7,
                   true},
        ScrollCase{"StatusReadResetsTheToggle",
                   {{0x2005, 0x08}, {0x2002, -1}, {0x2005, 0x10}},
                   0x0002,
                   0,
                   0,
                   true},
        ScrollCase{"MirrorsEveryEightBytes", {{0x3FFD, 0x08}, {0x2A3D, 0x10}}, 0x0041, 0, 0, false},
        ScrollCase{"DataStepsVBy32", {{0x2000, 0x04}, {0x2007, 0x00}}, 0x0000, 0x0020, 0, false}),
    [](const ::testing::TestParamInfo<ScrollCase>& row) { return std::string(row.param.name); });

TEST_F(FcFullPpu, PaletteMirrorsAndDirectReads) {
  Write(0x2006, 0x3F);
  Write(0x2006, 0x10);
  Write(0x2007, 0x2C);  // 0x3F10 is the backdrop
  Write(0x2006, 0x3F);
  Write(0x2006, 0x00);
  EXPECT_EQ(Read(0x2007) & 0x3F, 0x2C);  // palette reads come at once
  EXPECT_EQ(FcPalette(m.ppu)[0], 0x2C);
}

// ---- Vertical blank -----------------------------------------------------------------------
TEST_F(FcFullPpu, VerticalBlankRaisesTheNmiAndThePreRenderLineClearsIt) {
  Write(0x2000, 0x80);
  RunToDot(kFcFullVblankLine, 1);
  EXPECT_EQ(m.cpu.IntPending & kFcIntNmi, 0u);
  RunToDot(kFcFullVblankLine, 2);
  EXPECT_NE(m.fullPpu.status & kFcStatusVblank, 0);
  EXPECT_NE(m.cpu.IntPending & kFcIntNmi, 0u);
  RunToDot(kFcFullPreRenderLine, 2);
  EXPECT_EQ(m.fullPpu.status & kFcStatusVblank, 0);
}

TEST_F(FcFullPpu, StatusReadJustBeforeTheFlagKeepsItAndTheNmiAway) {
  Write(0x2000, 0x80);
  RunToDot(kFcFullVblankLine, 1);
  EXPECT_EQ(Read(0x2002) & kFcStatusVblank, 0);
  RunToDot(kFcFullVblankLine, 10);
  EXPECT_EQ(m.fullPpu.status & kFcStatusVblank, 0);
  EXPECT_EQ(m.cpu.IntPending & kFcIntNmi, 0u);
}

TEST_F(FcFullPpu, StatusReadRightAfterTheFlagCancelsTheNmi) {
  Write(0x2000, 0x80);
  RunToDot(kFcFullVblankLine, 2);
  EXPECT_NE(Read(0x2002) & kFcStatusVblank, 0);
  EXPECT_EQ(m.cpu.IntPending & kFcIntNmi, 0u);
}

TEST_F(FcFullPpu, EnablingTheNmiInsideTheVerticalBlankRaisesIt) {
  RunToDot(kFcFullVblankLine + 2, 0);
  EXPECT_EQ(m.cpu.IntPending & kFcIntNmi, 0u);
  Write(0x2000, 0x80);
  EXPECT_NE(m.cpu.IntPending & kFcIntNmi, 0u);
}

TEST_F(FcFullPpu, OddFramesThatRenderAreOneDotShorter) {
  RunToDot(kFcFullPreRenderLine, 0);
  Write(0x2001, 0x08);
  FcFullPpuRunTo(m, m.fullPpu.dotClock + 2 * kDotsPerFrame);  // an odd and an even frame
  EXPECT_EQ(m.fullPpu.line, kFcFullPreRenderLine);
  EXPECT_EQ(m.fullPpu.dot, 1);
  Write(0x2001, 0x00);
  FcFullPpuRunTo(m, m.fullPpu.dotClock + 2 * kDotsPerFrame);  // the same, not rendering
  EXPECT_EQ(m.fullPpu.dot, 1);
}

// ---- Sprites ------------------------------------------------------------------------------
TEST_F(FcFullPpu, EightSpritesALineAndTheOverflowFlag) {
  for (int count : {8, 9}) {
    std::fill(m.ppu.oam, m.ppu.oam + 256, 0xFF);
    for (int i = 0; i < count; ++i) Sprite(i, 40, 1, i * 10);
    m.fullPpu.status = 0;
    Write(0x2001, 0x18);
    FcFullFetchDot(m, 45, 257);
    EXPECT_EQ(m.fullPpu.nextSpriteCount, 8) << count;
    EXPECT_EQ((m.fullPpu.status & kFcStatusOverflow) != 0, count == 9) << count;
  }
}

// The background is solid everywhere; sprite 0 (solid) stands at x on line 101.
struct HitCase {
  const char* name;
  int x;
  uint8_t mask;
  bool hit;
};

class FcFullSpriteZero : public FcFullPpu, public ::testing::WithParamInterface<HitCase> {};

TEST_P(FcFullSpriteZero, HitsWhereBothLayersShow) {
  const HitCase& c = GetParam();
  SolidTile(1);
  std::fill(m.ppu.ppuRam, m.ppu.ppuRam + 0x3C0, 1);  // table A all tile 1
  std::fill(m.ppu.oam, m.ppu.oam + 256, 0xFF);
  Sprite(0, 100, 1, c.x);
  RunToDot(kFcFullPreRenderLine, 0);
  Write(0x2001, c.mask);
  FcFullPpuRunTo(m, m.fullPpu.dotClock + kFcFullDotsPerLine * 110);
  EXPECT_EQ((m.fullPpu.status & kFcStatusSprite0Hit) != 0, c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, FcFullSpriteZero,
    ::testing::Values(HitCase{"Middle", 100, 0x18, true}, HitCase{"OnlyAtX255", 255, 0x18, false},
                      HitCase{"HiddenByTheLeftClip", 0, 0x18, false},
                      HitCase{"LeftColumnShown", 0, 0x1E, true},
                      HitCase{"BackgroundOff", 100, 0x10, false}),
    [](const ::testing::TestParamInfo<HitCase>& row) { return std::string(row.param.name); });

// ---- MMC3 counter -------------------------------------------------------------------------
// The counter is clocked once a line where fetches switch to the upper pattern table after a
// long stretch in the lower one; with both tables at 0x0000 it is never clocked. Rendering
// starts on the pre-render line: with the background above, its first tile fetch (after A12
// stayed low while rendering was off) is one clock more.
struct A12Case {
  const char* name;
  uint8_t ctrl;
  int clocks;  // by line 50, dot 340
};

class FcFullA12 : public FcFullPpu, public ::testing::WithParamInterface<A12Case> {};

TEST_P(FcFullA12, CountsLinesFromTheUpperTable) {
  Load(4);
  FcMapperWrite(m, 0xC000, 200);  // reload value
  FcMapperWrite(m, 0xC001, 0);
  FcMapperWrite(m, 0xE001, 0);
  RunToDot(kFcFullPreRenderLine, 0);
  Write(0x2000, GetParam().ctrl);
  Write(0x2001, 0x18);
  FcFullPpuRunTo(m, m.fullPpu.dotClock + kFcFullDotsPerLine * 52 - 1);
  int clocks = GetParam().clocks;
  // The first clock reloads 200, each further one counts down.
  EXPECT_EQ(m.mapper.Mmc3IrqCounter, clocks == 0 ? 0 : 200 - (clocks - 1));
  EXPECT_EQ(m.mapper.IrqLine, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FcFullA12,
    ::testing::Values(A12Case{"SpritesAbove", 0x08, 52}, A12Case{"BackgroundAbove", 0x10, 53},
                      A12Case{"BothBelow", 0x00, 0}),
    [](const ::testing::TestParamInfo<A12Case>& row) { return std::string(row.param.name); });

TEST_F(FcFullPpu, Mmc3RaisesItsLineAtZeroUntilAcknowledged) {
  Load(4);
  FcMapperWrite(m, 0xC000, 3);
  FcMapperWrite(m, 0xC001, 0);
  FcMapperWrite(m, 0xE001, 0);
  RunToDot(kFcFullPreRenderLine, 0);
  Write(0x2000, 0x08);
  Write(0x2001, 0x18);
  FcFullPpuRunTo(m, m.fullPpu.dotClock + kFcFullDotsPerLine * 3 + 300);  // clocks: 3, 2, 1, 0
  EXPECT_EQ(m.mapper.IrqLine, 1);
  FcMapperWrite(m, 0xE000, 0);
  EXPECT_EQ(m.mapper.IrqLine, 0);
}

// ---- Sound unit ---------------------------------------------------------------------------
TEST_F(FcFullPpu, FrameCounterIrqEvery29830CyclesUnlessInhibited) {
  int64_t now = FcFullNow(m);
  FcFullSoundWrite(m, 0x4017, 0x00);
  int64_t due = now + 3 + 29830;
  FcFullSoundRunTo(m, due - 1);
  EXPECT_FALSE(m.fullSound.frameIrq);
  FcFullSoundRunTo(m, due);
  EXPECT_TRUE(m.fullSound.frameIrq);
  EXPECT_EQ(FcFullSoundNextEvent(m.fullSound), due + 29830);
  FcFullSoundWrite(m, 0x4017, 0x40);  // inhibit: clears the flag, and no more
  EXPECT_FALSE(m.fullSound.frameIrq);
  FcFullSoundRunTo(m, due + 3 * 29830);
  EXPECT_FALSE(m.fullSound.frameIrq);
}

TEST_F(FcFullPpu, SampleBitClearsWhenTheLastByteIsFetched) {
  FcFullSoundWrite(m, 0x4010, 0x0F);  // fastest rate, no IRQ, no loop
  FcFullSoundWrite(m, 0x4013, 0x00);  // one byte
  FcFullSoundWrite(m, 0x4015, 0x10);  // the first fetch happens at once
  EXPECT_EQ(m.fullSound.dmcRemaining, 0);
  EXPECT_EQ(m.cpu.CyclesLeft, -4);  // the fetch took its cycles from the processor
  FcFullSoundWrite(m, 0x4013, 0x01);  // 17 bytes
  FcFullSoundWrite(m, 0x4010, 0x8F);
  FcFullSoundWrite(m, 0x4015, 0x10);
  EXPECT_NE(FcFullSoundStatus(m) & 0x10, 0);
  FcFullSoundRunTo(m, FcFullNow(m) + 17 * 8 * 54 + 8 * 54);
  uint8_t status = FcFullSoundStatus(m);
  EXPECT_EQ(status & 0x10, 0);
  EXPECT_NE(status & 0x80, 0);  // its IRQ
}

}  // namespace
