// Video controller registers, status, timing and the catch-up with mid-frame Y scroll.
#include <gtest/gtest.h>

#include "fixtures/temp_file.h"
#include "video_fixture.h"

namespace {

using VdcRegisters = PceVideoTest;

// One register write and the sizes it must leave. The display pair holds what the register gives
// and the frame pair what is reported, so they part only where the height is out of range: 0xFFFF
// leaves a display height of 0xFFFF but a frame height of 337.
struct SizeCase {
  int reg;
  uint16_t value;
  int32_t displayWidth, displayHeight, frameWidth, frameHeight;
};

class DisplaySize : public PceVideoTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(DisplaySize, RegistersAndReportedFrame) {
  const SizeCase& c = GetParam();
  WriteReg(c.reg, c.value);
  // Register 11 counts in units of 8 pixels, less one: 0x1F gives (31 + 1) x 8 = 256. 0xFF gives
  // 1024 and not 2048, so bit 7 takes no part. Register 13 is the height itself: 0x00EF gives 239.
  EXPECT_EQ(m->vdc.DisplayWidth, c.displayWidth);
  EXPECT_EQ(m->vdc.DisplayHeight, c.displayHeight);
  EXPECT_EQ(m->vdc.frameWidth, c.frameWidth);
  EXPECT_EQ(m->vdc.frameHeight, c.frameHeight);
}

// Heights beyond the 337 lines the line buffers hold, and 0, are reported within 1..337.
INSTANTIATE_TEST_SUITE_P(Values, DisplaySize,
                         testing::Values(SizeCase{11, 0x1F, 256, 240, 256, 240},
                                         SizeCase{11, 0x3F, 512, 240, 512, 240},
                                         SizeCase{11, 0xFF, 1024, 240, 1024, 240},
                                         SizeCase{13, 0x00EF, 256, 239, 256, 239},
                                         SizeCase{13, 0xFFFF, 256, 0xFFFF, 256, 337},
                                         SizeCase{13, 0x0000, 256, 0, 256, 1}));

TEST_F(VdcRegisters, LowByteOfHeightAloneDoesNotReportTheSize) {
  PceVdcWrite(*m, 0, 13);
  PceVdcWrite(*m, 2, 0x10);
  // The low byte reaches DisplayHeight and VcrValue (0x10 - 1) at once, while the reported height
  // stays at 240 until port 3 completes the value. A program writing both bytes thus never reports
  // a half-written size.
  EXPECT_EQ(m->vdc.DisplayHeight, 0x10);
  EXPECT_EQ(m->vdc.frameHeight, 240);
  EXPECT_EQ(m->vdc.VcrValue, 0x0F);
}

TEST_F(VdcRegisters, RasterCompareHitsItsLineOnly) {
  WriteReg(kVdcRasterCompare, 0x40);
  WriteReg(kVdcControl, kVdcControlRasterIrq);
  for (int line = 1; line < 63; ++line) EXPECT_FALSE(StepLine()) << line;
  EXPECT_TRUE(StepLine());
  EXPECT_EQ(m->vdc.LineCounter, 63);
  EXPECT_EQ(PceVdcRead(*m, 0) & kVdcStatusRaster, kVdcStatusRaster);
  // 1023 lies beyond the last line of the frame, so the same interrupt enable stays silent for the
  // lines that follow.
  WriteReg(kVdcRasterCompare, 0x3FF);
  for (int line = 64; line < 319; ++line) EXPECT_FALSE(StepLine()) << line;
}

TEST_F(VdcRegisters, TableDoneAtLineSixAndVblankAtTheFrameEnd) {
  WriteReg(kVdcCopyControl, kVdcCopyTableIrq);
  WriteReg(kVdcControl, kVdcControlVblankIrq);
  RunToLine(5);
  EXPECT_TRUE(StepLine());
  EXPECT_EQ(m->vdc.VdcStatus, kVdcStatusTableDone);
  RunToLine(319);
  EXPECT_TRUE(StepLine());  // line 320: frame hook, then vertical blank
  EXPECT_EQ(m->vdc.VdcStatus, kVdcStatusVblank);
  EXPECT_FALSE(StepLine());  // 321 wraps to 0
  EXPECT_EQ(m->vdc.LineCounter, 0);
}

TEST_F(VdcRegisters, StatusReads) {
  m->vdc.VdcStatus = kVdcStatusVblank | kVdcStatusCopyDone;
  EXPECT_EQ(PceVdcRead(*m, 0), kVdcStatusVblank | kVdcStatusCopyDone);
  EXPECT_EQ(PceVdcRead(*m, 0), 0);
  m->vdc.VdcStatus = kVdcStatusVblank;
  // A read of port 1 gives 0 and yet clears the status just as port 0 does, so a pending flag is
  // lost without being seen.
  EXPECT_EQ(PceVdcRead(*m, 1), 0);
  EXPECT_EQ(m->vdc.VdcStatus, 0);
}

TEST_F(VdcRegisters, VramWritesAndReadsStepByTheIncrement) {
  PceVdcWrite(*m, 0, kVdcControl);
  PceVdcWrite(*m, 3, 0x08);  // increment 32
  WriteReg(kVdcWriteAddress, 0x100);
  // The data goes to the write address, which then steps by 32: the first word lands at 0x100 and
  // the second at 0x100 + 0x20 = 0x120.
  WriteReg(kVdcVramData, 0xBEEF);
  WriteReg(kVdcVramData, 0x1234);
  EXPECT_EQ(m->vdc.Vram[0x100], 0xBEEF);
  EXPECT_EQ(m->vdc.Vram[0x120], 0x1234);
  WriteReg(kVdcReadAddress, 0x100);
  // WriteReg left the read address selected, so the data register must be selected again before
  // ports 2 and 3 return memory.
  PceVdcWrite(*m, 0, kVdcVramData);
  EXPECT_EQ(PceVdcRead(*m, 2), 0xEF);
  EXPECT_EQ(PceVdcRead(*m, 3), 0xBE);
  // One step for the pair of reads, not one for each byte: 0x100 + 0x20.
  EXPECT_EQ(m->vdc.VdcRegisters[kVdcReadAddress], 0x120);
  PceVdcWrite(*m, 0, kVdcControl);
  PceVdcWrite(*m, 3, 0x00);
  EXPECT_EQ(m->vdc.VramIncrement, 1);
}

struct CopyCase {
  const char* name;
  uint16_t control, source, destination, length;
  std::vector<std::pair<uint16_t, uint16_t>> expected;  // word address, value
};

// GoogleTest finds this overload through the namespace of CopyCase and prints the case name
// instead of the bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class VramCopy : public PceVideoTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(VramCopy, CopiesLengthPlusOneWords) {
  const CopyCase& c = GetParam();
  // Words 0x10 to 0x17 hold 0xA0 to 0xA7, so a copied value tells which source word it came from.
  for (uint16_t i = 0; i < 8; ++i) m->vdc.Vram[0x10 + i] = static_cast<uint16_t>(0xA0 + i);
  WriteReg(kVdcCopyControl, c.control);
  WriteReg(kVdcCopySource, c.source);
  WriteReg(kVdcCopyDestination, c.destination);
  // The length goes last, with direction and both addresses already set: the checks below expect a
  // finished copy with no line step in between.
  WriteReg(kVdcCopyLength, c.length);
  for (auto [address, value] : c.expected) EXPECT_EQ(m->vdc.Vram[address], value) << address;
  EXPECT_EQ(m->vdc.VdcStatus & kVdcStatusCopyDone, kVdcStatusCopyDone);
}

// Control 0x0C counts both addresses down: 0x12 to 0x42, 0x11 to 0x41, 0x10 to 0x40. 0x08 counts
// only the destination down, so the second word goes from 0x11 to 0xFFFF after address 0. Expected
// zeros are words outside the copied range.
INSTANTIATE_TEST_SUITE_P(
    Directions, VramCopy,
    testing::Values(CopyCase{"one_word", 0, 0x10, 0x40, 0, {{0x40, 0xA0}, {0x41, 0}}},
                    CopyCase{"up", 0, 0x10, 0x40, 2, {{0x40, 0xA0}, {0x42, 0xA2}, {0x43, 0}}},
                    CopyCase{"both_down",
                             0x0C,
                             0x12,
                             0x42,
                             2,
                             {{0x42, 0xA2}, {0x41, 0xA1}, {0x40, 0xA0}, {0x43, 0}}},
                    CopyCase{"wraps", 0x08, 0x10, 0x0000, 1, {{0x0000, 0xA0}, {0xFFFF, 0xA1}}}));

TEST_F(VdcRegisters, MisusedPortsAreLogged) {
  LogCapture log;
  PceVdcWrite(*m, 1, 0x05);
  // Register 5 gives no value to read: each of the two data ports returns 0 and logs a line of its
  // own.
  PceVdcWrite(*m, 0, 5);
  EXPECT_EQ(PceVdcRead(*m, 2), 0);
  EXPECT_EQ(PceVdcRead(*m, 3), 0);
  EXPECT_EQ(PceVceRead(*m, 0), 0);
  PceVceWrite(*m, 6, 1);
  EXPECT_EQ(log.Text(),
            "HuC6270 Write Error : 01 <- 05\nHuC6270 Read Error : [05 - low]\n"
            "HuC6270 Read Error : [05 - high]\nHuC6260 : Read Error\nHuC6260 : Write Error\n");
}

TEST_F(VdcRegisters, ColourPortsStepTheNineBitAddress) {
  PceVceWrite(*m, 2, 0xFF);
  PceVceWrite(*m, 3, 0x01);  // address 0x1FF
  PceVceWrite(*m, 4, 0x38);
  PceVceWrite(*m, 5, 0x01);
  EXPECT_EQ(m->vce.ColourTable[0x1FF], 0x138);
  // The high byte at port 5 completes the colour and steps the address; 0x1FF + 1 wraps within
  // nine bits to 0. Reading steps it the same way, so the address is set again before the reads.
  EXPECT_EQ(m->vce.ColourAddress, 0);
  PceVceWrite(*m, 2, 0xFF);
  PceVceWrite(*m, 3, 0x01);
  EXPECT_EQ(PceVceRead(*m, 4), 0x38);
  EXPECT_EQ(PceVceRead(*m, 5), 0x01);
  EXPECT_EQ(m->vce.ColourAddress, 0);
}

TEST_F(VdcRegisters, VideoSetUpStartsTheColourAddressAndControlAtZero) {
  // A program may write its colours without setting the address: they must start at entry 0,
  // whatever the encoder was left at before.
  PceVceWrite(*m, 0, 0x05);
  PceVceWrite(*m, 2, 0x12);
  // The two writes above leave nonzero values behind, so the zeros below can come only from
  // releasing and setting up again.
  PceVideoRelease(*m);
  ASSERT_EQ(PceVideoInit(*m), 0);
  EXPECT_EQ(m->vce.VceControl, 0);
  EXPECT_EQ(m->vce.ColourAddress, 0);
}

// Map rows identify themselves: map row r uses palette r & 15 over tile 1, whose pixels are
// all colour 1, so a background pixel of line n is 16 x (row & 15) + 1.
void FillRowCodedMap(PceMachine& m) {
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 64; ++column) {
      // The palette sits in the top four bits and the tile number below: row 3 holds 0x3001. Rows
      // 16 apart look alike.
      m.vdc.Vram[row * 64 + column] = static_cast<uint16_t>((row & 15) << 12 | 1);
    }
  }
  // Words 16 to 23 also lie within map row 0, so they must be written after the map loop, which
  // would overwrite them.
  for (int r = 0; r < 8; ++r) m.vdc.Vram[16 + r] = 0x00FF;  // plane 0 set: colour 1
  PceRenderMarkAllTilesStale(m);
}

// Valid only once the line has been rendered. Offset 32 is the leftmost visible pixel; its upper
// four bits are the palette, so 16 x 8 + 1 = 129 gives row 8.
int MapRowAt(const PceMachine& m, int line) {
  return m.renderer.BgLineBuffer[line * kPceLineStride + 32] >> 4;
}

TEST_F(VdcRegisters, MidFrameScrollShowsTheNewRowFromTheNextLine) {
  FillRowCodedMap(*m);
  WriteReg(kVdcControl, kVdcControlBackground);
  WriteReg(kVdcScrollY, 0);
  RunToLine(100);
  WriteReg(kVdcScrollY, 0x40);  // map pixel row 64: map row 8
  RunToLine(320);
  EXPECT_EQ(MapRowAt(*m, 63), 0);
  EXPECT_EQ(MapRowAt(*m, 63 + 8), 1);
  EXPECT_EQ(MapRowAt(*m, 100), (100 - 63) / 8);
  // Line 101 shows pixel row 0x41 (map row 8, second line); line 108 is the first of row 9.
  EXPECT_EQ(MapRowAt(*m, 101), 8);
  EXPECT_EQ(MapRowAt(*m, 107), 8);
  EXPECT_EQ(MapRowAt(*m, 108), 9);
  EXPECT_EQ(m->vdc.VdcRegisters[kVdcScrollY], 0x40);  // back to the written value
}

TEST_F(VdcRegisters, FineHorizontalScroll) {
  // Tile 1 row 0: pixel x has colour x (planes from the bits of x).
  m->vdc.Vram[0] = 1;
  uint16_t planes[4] = {};
  for (int x = 0; x < 8; ++x) {
    // Plane p takes bit p of the colour, with pixel 0 in bit 7. Colours 0 to 7 give planes 0x55,
    // 0x33, 0x0F and 0, hence the words 0x3355 and 0x000F below.
    for (int p = 0; p < 4; ++p) planes[p] |= static_cast<uint16_t>(((x >> p) & 1) << (7 - x));
  }
  m->vdc.Vram[16] = static_cast<uint16_t>(planes[0] | planes[1] << 8);
  m->vdc.Vram[24] = static_cast<uint16_t>(planes[2] | planes[3] << 8);
  PceRenderMarkAllTilesStale(*m);
  WriteReg(kVdcControl, kVdcControlBackground);
  WriteReg(kVdcScrollX, 5);
  WriteReg(kVdcScrollY, 0);
  RunToLine(63);
  PceVdcRead(*m, 0);  // catch-up renders line 63
  const uint8_t* line = m->renderer.BgLineBuffer + 63 * kPceLineStride + 32;
  // With a scroll of 5, screen pixel n shows map pixel n + 5: pixel 2 is the tile's last, 7, and
  // pixel 3 falls into the next column.
  EXPECT_EQ(line[0], 5);
  EXPECT_EQ(line[2], 7);
  EXPECT_EQ(line[3], 0);  // the next map column holds tile 0
}

}  // namespace
