// The line renderers' byte encodings and priority rules, and the frame blit's colours.
#include <cstring>
#include <vector>

#include "video_fixture.h"

namespace {

// Sets up tiles, maps, OAM and LCD registers by hand on a loaded cartridge, has GbDrawLines fill
// the line buffer and compares single pixels of it. On the monochrome model a pixel byte packs
// background shade, background colour, object shade and object colour, two bits each from the top.
// On the colour model it is a palette index, with a separate attribute byte. The blit tests go
// round the line renderers: they write the line buffer themselves and check what GbRender puts on
// a surface.
constexpr uint8_t kLcdc = 0x80 | 0x10 | 0x02 | 0x01;  // on, tiles 0x8000, objects, background

TEST_F(GbLcdTest, MonochromeBytesCarryShadeAndColourOfBackgroundAndObject) {
  LoadCart();
  GbIoWrite(m, 0xFF40, kLcdc);
  GbIoWrite(m, 0xFF47, 0xE4);
  GbIoWrite(m, 0xFF48, 0xE4);
  GbSolidTile(m, 1, 3);
  GbSolidTile(m, 2, 1);
  m.cartridge.vram[0x1800 + 1] = 1;  // map column 1 (x 8..15) colour 3
  // Object 0 at x 8, colour 1.
  m.lcd.oam[0] = 16;
  m.lcd.oam[1] = 16;
  m.lcd.oam[2] = 2;
  m.lcd.oam[3] = 0;
  GbDrawLines(m, 0, 7);
  EXPECT_EQ(Pixel(0, 0), 0x00);
  EXPECT_EQ(Pixel(16, 0), 0x00);
  EXPECT_EQ(Pixel(20, 0), 0x00);
  // Palette 0xE4 is 11 10 01 00, so each colour gets the shade of its own number: background 3
  // packs to 1111, object colour 1 to 0101.
  EXPECT_EQ(Pixel(8, 0), 0xF5);  // background 3 (0xF0) under object colour 1 (0x05)
}

TEST_F(GbLcdTest, ObjectsClipAtTheLeftAndLowerEntriesWin) {
  LoadCart();
  GbIoWrite(m, 0xFF40, kLcdc);
  GbIoWrite(m, 0xFF48, 0xE4);
  // Tile 1: left half colour 1, right half colour 2. Tile 2: colour 3.
  for (int row = 0; row < 8; ++row) {
    // The first byte of a tile row holds the low bits of its colours, the second the high bits:
    // 0xF0 and 0x0F make 1 1 1 1 2 2 2 2.
    m.cartridge.vram[16 + 2 * row] = 0xF0;
    m.cartridge.vram[16 + 2 * row + 1] = 0x0F;
  }
  GbSolidTile(m, 2, 3);
  // OAM stores Y + 16 and X + 8, so X 4 covers x -4..3. The zero entries between the two objects
  // lie above the screen.
  const uint8_t oam[] = {16, 4, 1, 0,  // entry 0 at x -4: only its right half, colour 2
                         0,  0, 0, 0, 0, 0, 0,  0, 0, 0,
                         0,  0, 0, 0, 0, 0, 16, 8, 2, 0};  // entry 5 at x 0, colour 3, drawn first
  std::memcpy(m.lcd.oam, oam, sizeof oam);
  GbDrawLines(m, 0, 7);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, 3) & 3, 2) << x;
  for (int x = 4; x < 8; ++x) EXPECT_EQ(Pixel(x, 3) & 3, 3) << x;
}

TEST_F(GbLcdTest, BehindBackgroundShowsOnlyOverColourZero) {
  LoadCart();
  GbIoWrite(m, 0xFF40, kLcdc);
  GbIoWrite(m, 0xFF47, 0xE4);
  GbIoWrite(m, 0xFF48, 0xE4);
  GbSolidTile(m, 1, 2);
  GbSolidTile(m, 2, 1);
  m.cartridge.vram[0x1800 + 1] = 1;         // x 8..15 background colour 2
  const uint8_t oam[] = {16, 12, 2, 0x80};  // x 4..11, behind the background
  std::memcpy(m.lcd.oam, oam, sizeof oam);
  GbDrawLines(m, 0, 0);
  EXPECT_EQ(Pixel(5, 0), 0x05);  // over colour 0: the object
  // The object's shade 1 stays in bits 3-2 as 0x04; its colour bits 1-0 are cleared.
  EXPECT_EQ(Pixel(9, 0), 0xA4);  // over colour 2: the background, object colour dropped
}

TEST_F(GbLcdTest, WindowSwitchedOffForTenLinesResumesByMode) {
  struct Case {
    uint8_t colour;
    int colourAtLine50;  // window line 40 (map row 5) is colour 1, line 50 (row 6) colour 2
  };
  for (const Case& c : {Case{0x00, 1}, Case{0x80, 2}}) {
    LoadCart(0x00, c.colour);
    GbSolidTile(m, 5, 1);
    GbSolidTile(m, 6, 2);
    for (int row = 0; row < 18; ++row) {
      for (int column = 0; column < 32; ++column)
        m.cartridge.vram[0x1C00 + row * 32 + column] = static_cast<uint8_t>(row);
    }
    m.lcd.lcdRegs[kGbWx] = 7;
    m.lcd.lcdRegs[kGbWy] = 0;
    m.lcd.lcdRegs[kGbLcdc] = kLcdc | 0x40 | 0x20;  // window on, map 0x9C00
    GbDrawLines(m, 0, 39);
    m.lcd.lcdRegs[kGbLcdc] = kLcdc | 0x40;
    GbDrawLines(m, 40, 49);
    m.lcd.lcdRegs[kGbLcdc] = kLcdc | 0x40 | 0x20;
    GbDrawLines(m, 50, 143);
    // Compares colour numbers, not shades, so the result does not hang on BGP, which is not set
    // here.
    int shown = c.colour != 0 ? Attr(20, 50) & 3 : (Pixel(20, 50) >> 4) & 3;
    EXPECT_EQ(shown, c.colourAtLine50) << (c.colour != 0 ? "colour" : "monochrome");
    GbUnload(m);
  }
}

TEST_F(GbLcdTest, ColourObjectsRespectBackgroundPriority) {
  LoadCart(0x00, 0x80);
  m.lcd.lcdRegs[kGbLcdc] = kLcdc;
  GbSolidTile(m, 1, 1);
  GbSolidTile(m, 2, 3);
  m.cartridge.vram[0x1800 + 1] = 1;
  // VRAM bank 1 holds a map cell's attributes at the offset where bank 0 holds its tile number.
  m.cartridge.vram[kGbVramBankSize + 0x1800 + 1] = 0x80;  // x 8..15: background with priority
  const uint8_t oam[] = {16, 12, 2, 0x01};                // x 4..11, palette 1
  std::memcpy(m.lcd.oam, oam, sizeof oam);
  GbDrawLines(m, 0, 0);
  // Object palettes start at entry 32 with four colours each, so palette 1, colour 3 is entry 39.
  EXPECT_EQ(Pixel(5, 0), m.lcd.paletteSlot[32 + 4 + 3]);
  EXPECT_EQ(Attr(5, 0), 0x10);
  EXPECT_EQ(Pixel(9, 0), m.lcd.paletteSlot[1]);
  EXPECT_EQ(Attr(9, 0), 0x81);
}

// The blit: an 8-bit surface of the picture's size, top-down, palette base 10.
std::vector<uint8_t> Blit(GbMachine& m, int32_t width = 160, int32_t height = 144) {
  // No test here expects 0xEE, so a pixel the blit leaves unwritten fails its comparison.
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width * height), 0xEE);
  SurfaceDesc surface{pixels.data(), width, height, width, 8, 10, 0, 0, 0, 0};
  EXPECT_EQ(GbRender(m, &surface), 0);
  return pixels;
}

TEST_F(GbLcdTest, ShadesBecomeCubeIndicesGreenOrGrey) {
  struct Case {
    int32_t modeBits;
    uint8_t expected[4];
  };
  // An index is the palette base 10 + red + 6 x green + 36 x blue, each level 0..5. The green
  // set's shade 0 is 10 + 4 + 30 + 108 = 152, the grey set's 10 + 5 + 30 + 180 = 225. Shade 3 is
  // black, the base itself.
  for (const Case& c : {Case{0, {152, 102, 59, 10}}, Case{1, {225, 139, 96, 10}}}) {
    m.options.GbModeOptions = c.modeBits;
    LoadCart();
    for (int shade = 0; shade < 4; ++shade) {
      std::memset(m.lcd.lineBuffer + (kGbLineBufferMargin + shade) * kGbLineBufferWidth +
                      kGbLineBufferMargin,
                  shade << 6, kGbScreenWidth);
    }
    std::vector<uint8_t> pixels = Blit(m);
    for (int shade = 0; shade < 4; ++shade)
      EXPECT_EQ(pixels[shade * 160], c.expected[shade]) << shade;
    GbUnload(m);
  }
}

TEST_F(GbLcdTest, ColourWordsBecomeCubeIndices) {
  LoadCart(0x00, 0x80);
  m.lcd.framePalette[0] = 0x7FFF;
  m.lcd.framePalette[1] = 0x001F;
  // Byte 1 selects framePalette[1], whose low five bits are red: full red is level 5, so index 15.
  m.lcd.lineBuffer[(kGbLineBufferMargin)*kGbLineBufferWidth + kGbLineBufferMargin + 1] = 1;
  std::vector<uint8_t> pixels = Blit(m);
  EXPECT_EQ(pixels[0], 225);
  EXPECT_EQ(pixels[1], 15);
}

TEST_F(GbLcdTest, DeeperSurfacesGetFiveBitComponentsAtTheTopOfTheirMasks) {
  LoadCart(0x00, 0x80);
  m.lcd.framePalette[0] = 0x7C1F;  // red 31, green 0, blue 31
  std::vector<uint8_t> pixels(160 * 144 * 4);
  SurfaceDesc surface{pixels.data(), 160, 144, 160 * 4, 32, 10, 0xFF0000, 0x00FF00, 0x0000FF, 0};
  ASSERT_EQ(GbRender(m, &surface), 0);
  uint32_t pixel =
      pixels[0] | pixels[1] << 8 | pixels[2] << 16 | static_cast<uint32_t>(pixels[3]) << 24;
  // Each component is shifted up by three with the low bits left 0: 31 becomes 0xF8, not 0xFF.
  EXPECT_EQ(pixel, 0xF800F8u);
}

TEST_F(GbLcdTest, LcdOffShowsShadeZeroAndSmallSurfacesTheMiddle) {
  LoadCart();
  // A buffer full of 0xFF would not come out as shade 0, so the 152 everywhere shows that the
  // switched-off LCD overrides it.
  std::memset(m.lcd.lineBuffer, 0xFF, kGbLineBufferWidth * kGbLineBufferHeight);
  GbIoWrite(m, 0xFF40, 0x00);
  std::vector<uint8_t> pixels = Blit(m);
  for (uint8_t pixel : pixels) ASSERT_EQ(pixel, 152);

  GbIoWrite(m, 0xFF40, 0x91);
  m.lcd.lineBuffer[(kGbLineBufferMargin + 22) * kGbLineBufferWidth + kGbLineBufferMargin + 16] =
      0xC0;
  pixels = Blit(m, 128, 100);
  EXPECT_EQ(pixels[0], 10) << "picture column 16, line 22 lands in the corner";
}

TEST_F(GbLcdTest, SkipCounterDrawsEveryFrameSkipPlusOne) {
  LoadCart();
  m.frameSkip = 3;
  m.renderer.skipCounter = 0;
  std::vector<uint8_t> pixels(160 * 144);
  SurfaceDesc surface{pixels.data(), 160, 144, 160, 8, 10, 0, 0, 0, 0};
  std::vector<int32_t> results;
  for (int frame = 0; frame < 8; ++frame) results.push_back(GbRender(m, &surface));
  EXPECT_EQ(results, (std::vector<int32_t>{-1, -1, -1, 0, -1, -1, -1, 0}));
}

}  // namespace
