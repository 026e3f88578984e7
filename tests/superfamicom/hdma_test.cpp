// HDMA in the full picture's mode: direct and indirect tables, repeat and plain entries and
// their line counts, every transfer pattern, the lines it runs on, the working values in the
// channel registers, and nothing at all while the full picture is off.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "driver/emu.h"
#include "superfamicom/bus.h"
#include "superfamicom/cpu_bus.h"
#include "superfamicom/hdma.h"
#include "superfamicom/machine_fixture.h"

namespace {

constexpr uint32_t kTable = 0x7E1000;
constexpr uint32_t kIndirectData = 0x7E2000;

struct Write {
  int32_t line;
  uint32_t address;
  uint8_t value;
  bool operator==(const Write& other) const {
    return std::tie(line, address, value) == std::tie(other.line, other.address, other.value);
  }
};

std::ostream& operator<<(std::ostream& out, const Write& w) {
  return out << "{line " << w.line << ", " << std::hex << w.address << " = " << int{w.value}
             << std::dec << "}";
}

std::vector<Write> recorded;
int32_t currentLine = 0;

// Every register write on the processor's bus, with the line it was made at.
void RecordWrite(SfcMachine& m, uint32_t address, uint8_t value) {
  recorded.push_back({currentLine, address & 0xFFFF, value});
  SfcIoWrite(m, address, value);
}

class SfcHdmaTest : public SfcMachineTest {
 protected:
  void SetUp() override {
    m.fullPicture = true;
    Load(SfcTestImage({}));
    ASSERT_EQ(loadResult_, 0);
    m.cpu.ioWrite = RecordWrite;
    recorded.clear();
  }
  // Channel n reads its table at kTable (indirect data in bank 0x7E) and is enabled.
  void SetUpChannel(int n, uint8_t control, uint8_t reg, const std::vector<uint8_t>& table) {
    uint32_t base = 0x4300 + 0x10 * static_cast<uint32_t>(n);
    SfcIoWrite(m, base + 0, control);
    SfcIoWrite(m, base + 1, reg);
    SfcIoWrite(m, base + 2, static_cast<uint8_t>(kTable));
    SfcIoWrite(m, base + 3, static_cast<uint8_t>(kTable >> 8));
    SfcIoWrite(m, base + 4, static_cast<uint8_t>(kTable >> 16));
    SfcIoWrite(m, base + 7, static_cast<uint8_t>(kIndirectData >> 16));
    SfcIoWrite(m, 0x420C, static_cast<uint8_t>(1 << n));
    for (size_t i = 0; i < table.size(); ++i)
      SfcWrite8(m, kTable + static_cast<uint32_t>(i), table[i]);
  }
  // Line starts 0 to `last`, as the timing calls them.
  void RunLines(int32_t last) {
    for (currentLine = 0; currentLine <= last; ++currentLine) SfcHdmaLineStart(m, currentLine);
  }
};

struct TableCase {
  const char* name;
  uint8_t control;
  uint8_t reg;
  std::vector<uint8_t> table;
  int32_t lines;
  std::vector<Write> writes;
};

class SfcHdmaTableTest : public SfcHdmaTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(SfcHdmaTableTest, WritesItsUnitsOnTheirLines) {
  const TableCase& c = GetParam();
  for (uint32_t i = 0; i < 8; ++i) SfcWrite8(m, kIndirectData + i, static_cast<uint8_t>(0xD0 + i));
  SetUpChannel(3, c.control, c.reg, c.table);
  RunLines(c.lines);
  EXPECT_EQ(recorded, c.writes);
}

const TableCase kTableCases[] = {
    // A plain entry writes on its first line and waits out the rest; 0 ends the table.
    {"PlainEntries",
     0x00,
     0x32,
     {2, 0xA1, 1, 0xA2, 0, 0xEE},
     6,
     {{1, 0x2132, 0xA1}, {3, 0x2132, 0xA2}}},
    // A repeat entry writes on each of its lines, taking the next unit each time.
    {"RepeatEntries",
     0x00,
     0x32,
     {0x82, 0x11, 0x22, 0x01, 0x33, 0},
     5,
     {{1, 0x2132, 0x11}, {2, 0x2132, 0x22}, {3, 0x2132, 0x33}}},
    // The step bits of general DMA (fixed, decrement) do not hold back a table.
    {"StepBitsIgnored",
     0x18,
     0x32,
     {0x82, 0x11, 0x22, 0},
     3,
     {{1, 0x2132, 0x11}, {2, 0x2132, 0x22}}},
    // Indirect: the table gives the data's address; the units are read from there.
    {"Indirect",
     0x42,
     0x0D,
     {0x82, 0x00, 0x20, 0x01, 0x06, 0x20, 0},
     4,
     {{1, 0x210D, 0xD0},
      {1, 0x210D, 0xD1},
      {2, 0x210D, 0xD2},
      {2, 0x210D, 0xD3},
      {3, 0x210D, 0xD6},
      {3, 0x210D, 0xD7}}},
    // The transfer patterns: which registers from BBAD each byte of a unit goes to (one line:
    // the bytes after the unit are no table).
    {"Pattern0", 0x00, 0x80, {1, 1, 2, 3, 4, 0}, 1, {{1, 0x2180, 1}}},
    {"Pattern1", 0x01, 0x80, {1, 1, 2, 3, 4, 0}, 1, {{1, 0x2180, 1}, {1, 0x2181, 2}}},
    {"Pattern2", 0x02, 0x80, {1, 1, 2, 3, 4, 0}, 1, {{1, 0x2180, 1}, {1, 0x2180, 2}}},
    {"Pattern3",
     0x03,
     0x80,
     {1, 1, 2, 3, 4, 0},
     1,
     {{1, 0x2180, 1}, {1, 0x2180, 2}, {1, 0x2181, 3}, {1, 0x2181, 4}}},
    {"Pattern4",
     0x04,
     0x80,
     {1, 1, 2, 3, 4, 0},
     1,
     {{1, 0x2180, 1}, {1, 0x2181, 2}, {1, 0x2182, 3}, {1, 0x2183, 4}}},
    {"Pattern5",
     0x05,
     0x80,
     {1, 1, 2, 3, 4, 0},
     1,
     {{1, 0x2180, 1}, {1, 0x2181, 2}, {1, 0x2180, 3}, {1, 0x2181, 4}}},
    {"Pattern6", 0x06, 0x80, {1, 1, 2, 3, 4, 0}, 1, {{1, 0x2180, 1}, {1, 0x2180, 2}}},
    {"Pattern7",
     0x07,
     0x80,
     {1, 1, 2, 3, 4, 0},
     1,
     {{1, 0x2180, 1}, {1, 0x2180, 2}, {1, 0x2181, 3}, {1, 0x2181, 4}}},
    // BBAD plus the offset wraps within the B bus.
    {"RegisterWraps", 0x01, 0xFF, {1, 1, 2, 0}, 1, {{1, 0x21FF, 1}, {1, 0x2100, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Tables, SfcHdmaTableTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& row) { return std::string(row.param.name); });

// 0x80 is a plain entry of 128 lines, not a repeat entry of none.
TEST_F(SfcHdmaTest, Counter0x80WaitsA128Lines) {
  SetUpChannel(0, 0x00, 0x32, {0x80, 0x44, 0x01, 0x55, 0});
  RunLines(140);
  std::vector<Write> expected = {{1, 0x2132, 0x44}, {129, 0x2132, 0x55}};
  EXPECT_EQ(recorded, expected);
}

// Units go out on lines 1 to the last shown line + 1: 225 of them, or 240 with overscan.
TEST_F(SfcHdmaTest, RunsThroughTheShownLinesOnly) {
  std::vector<uint8_t> table;
  for (int entry = 0; entry < 2; ++entry) {
    table.push_back(0xFF);  // 127 lines, a unit each
    for (int i = 0; i < 127; ++i) table.push_back(static_cast<uint8_t>(i));
  }
  table.push_back(0);
  for (uint8_t setini : {uint8_t{0x00}, uint8_t{0x04}}) {
    recorded.clear();
    SfcIoWrite(m, 0x2133, setini);
    SetUpChannel(0, 0x00, 0x32, table);
    RunLines(320);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front().line, 1);
    EXPECT_EQ(recorded.back().line, setini != 0 ? 240 : 225);
    EXPECT_EQ(recorded.size(), setini != 0 ? 240u : 225u);
  }
}

// The table address, the line counter and the indirect address are the channel's registers.
TEST_F(SfcHdmaTest, WorkingValuesAreInTheChannelRegisters) {
  SetUpChannel(5, 0x40, 0x32, {0x03, 0x34, 0x12, 0});
  RunLines(1);
  EXPECT_EQ(SfcIoRead(m, 0x4358), 0x03);  // past the counter and the address
  EXPECT_EQ(SfcIoRead(m, 0x4359), 0x10);
  EXPECT_EQ(SfcIoRead(m, 0x435A), 0x02);  // one of three lines gone
  EXPECT_EQ(SfcIoRead(m, 0x4355), 0x35);  // one byte read from 0x1234
  EXPECT_EQ(SfcIoRead(m, 0x4356), 0x12);
  EXPECT_EQ(SfcIoRead(m, 0x4352), 0x00);  // the table's start stays for the next frame
  EXPECT_EQ(SfcIoRead(m, 0x4353), 0x10);
}

// The enable bits are read on every line: a channel switched off skips its lines and goes on
// where it stood when switched on again. A channel not enabled at line 0 was not set up and
// stays idle for the rest of the frame.
TEST_F(SfcHdmaTest, EnableIsReadEveryLineAndSetUpOnlyAtLineZero) {
  SetUpChannel(1, 0x00, 0x32, {0x83, 0x01, 0x02, 0x03, 0});
  for (currentLine = 0; currentLine <= 3; ++currentLine) {
    SfcIoWrite(m, 0x420C, currentLine == 2 ? 0x00 : 0x02);
    SfcHdmaLineStart(m, currentLine);
  }
  std::vector<Write> expected = {{1, 0x2132, 0x01}, {3, 0x2132, 0x02}};
  EXPECT_EQ(recorded, expected);

  recorded.clear();
  for (currentLine = 0; currentLine <= 3; ++currentLine) {
    SfcIoWrite(m, 0x420C, currentLine == 0 ? 0x00 : 0x02);
    SfcHdmaLineStart(m, currentLine);
  }
  EXPECT_TRUE(recorded.empty());
}

// A unit from a register into memory goes through the bus into RAM.
TEST_F(SfcHdmaTest, RegisterToMemoryWritesTheData) {
  SfcIoWrite(m, 0x2180, 0x5A);  // the work-RAM port: a stored byte, read back as written
  SetUpChannel(2, 0x80, 0x80, {0x81, 0x00, 0});
  RunLines(1);
  EXPECT_EQ(SfcRead8(m, kTable + 1), 0x5A);
}

// Without the full picture a frame of the machine runs no HDMA: the channel's registers stay
// as written and the target register is never written.
TEST_F(SfcHdmaTest, NothingHappensWithoutTheFullPicture) {
  m.fullPicture = false;
  Load(SfcTestImage({}));  // a machine of the plug-in's model
  ASSERT_EQ(loadResult_, 0);
  m.cpu.ioWrite = RecordWrite;
  SetUpChannel(0, 0x00, 0x32, {0x81, 0x77, 0});
  recorded.clear();
  RunFrames(1);
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(SfcIoRead(m, 0x4308), 0x00);
  EXPECT_EQ(SfcIoRead(m, 0x430A), 0x00);
  EXPECT_EQ(SfcIoRead(m, 0x2132), 0x00);
}

}  // namespace
