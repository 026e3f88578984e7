// The PC-Engine state file: a save-then-load round trip resumes a running machine exactly,
// and files that would steer the renderer outside its buffers are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/state.h"
#include "fixtures/temp_file.h"
#include "pce/bus.h"
#include "pce/console.h"
#include "pce/cpu.h"
#include "pce/render.h"
#include "pce/sound.h"
#include "pce/video.h"
#include "pce_card.h"

namespace {

// Main loop: count in zero page and feed the sound generator. Vertical-blank interrupt: read
// the status, count, and store the count into video RAM at the count's address.
std::vector<uint8_t> BusyProgram() {
  std::vector<uint8_t> program(0x1117, 0xEA);
  const uint8_t main[] = {0x78, 0xA9, 0xFF, 0x53, 0x01, 0xA9, 0xF8, 0x53, 0x02, 0x03,
                          0x05, 0x13, 0x08, 0x23, 0x00, 0x58, 0xE6, 0x10, 0xA5, 0x10,
                          0x8D, 0x02, 0x08, 0x65, 0x11, 0x85, 0x11, 0x80, 0xF3};
  const uint8_t irq[] = {0xAD, 0x00, 0x00, 0xE6, 0x12, 0x03, 0x00, 0xA5, 0x12, 0x8D, 0x02, 0x00,
                         0x23, 0x00, 0x03, 0x02, 0x8D, 0x02, 0x00, 0x8D, 0x03, 0x00, 0x40};
  std::memcpy(program.data(), main, sizeof main);
  std::memcpy(program.data() + 0x1100, irq, sizeof irq);
  return program;
}

void RunSlices(PceMachine& m, int count) {
  for (int i = 0; i < count; ++i) {
    while (m.cpu.CycleBudget >= 0) PceCpuStep(m);
    PceCpuSliceEnd(m);
  }
}

struct Snapshot {
  PceRegisters cpu;
  std::vector<uint8_t> ram;
  std::vector<uint16_t> vram;
  std::vector<uint16_t> registers;
  std::vector<uint8_t> psg;
  uint16_t line;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(PceMachine& m) {
  return {PceTakeRegisters(m),
          std::vector<uint8_t>(m.memory.WorkRam, m.memory.WorkRam + kPceWorkRamSize),
          std::vector<uint16_t>(m.vdc.Vram, m.vdc.Vram + kPceVramWords),
          std::vector<uint16_t>(std::begin(m.vdc.VdcRegisters), std::end(m.vdc.VdcRegisters)),
          std::vector<uint8_t>(std::begin(m.sound.PsgRegisters), std::end(m.sound.PsgRegisters)),
          m.vdc.LineCounter};
}

class StateFile : public testing::Test {
 protected:
  void SetUp() override {
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override { std::fclose(file_); }
  PceTestMachine m;
  std::FILE* file_ = nullptr;
};

TEST_F(StateFile, RoundTripResumesTheMachineExactly) {
  ASSERT_EQ(m.LoadProgram(BusyProgram()), 0);
  m->frameSkip = 80;  // the renderer stays idle: only the machine's state is compared
  m->cpu.CycleBudget = m->options.SliceCycles;
  RunSlices(*m, 3 * 642);
  // Stop where a run returns for a request: at a slice end, here in the top border.
  while (m->vdc.LineCounter != 20 || m->vdc.lineToggle) RunSlices(*m, 1);
  ASSERT_EQ(PceSaveState(*m, file_), 0);
  m->cpu.CycleBudget = m->options.SliceCycles;  // a new run starts with a full slice
  RunSlices(*m, 2000);
  Snapshot expected = Take(*m);
  ASSERT_GT(m->memory.WorkRam[0x12], 3);  // the interrupt ran

  std::rewind(file_);
  ASSERT_EQ(PceLoadState(*m, file_), 0);
  m->cpu.CycleBudget = m->options.SliceCycles;
  RunSlices(*m, 2000);
  EXPECT_TRUE(Take(*m) == expected);
}

TEST_F(StateFile, ChunksComeInOrderAndATruncatedFileFails) {
  ASSERT_EQ(m.LoadProgram({0x80, 0xFE}), 0);
  ASSERT_EQ(PceSaveState(*m, file_), 0);
  long size = std::ftell(file_);
  std::rewind(file_);
  std::vector<char> bytes(static_cast<std::size_t>(size));
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file_), bytes.size());
  std::string text(bytes.begin(), bytes.end());
  std::size_t cpu = text.find("PC-Engine CPU"), memory = text.find("PC-Engine Memory"),
              video = text.find("PC-Engine Video"), sound = text.find("PC-Engine Sound"),
              pad = text.find("PC-Engine Pad");
  EXPECT_EQ(text.rfind("PC-Engine state file", 0), 0u);
  EXPECT_EQ(cpu, 24u);  // after the tag and the 32-bit line counter
  EXPECT_LT(cpu, memory);
  EXPECT_LT(memory, video);
  EXPECT_LT(video, sound);
  EXPECT_LT(sound, pad);
  EXPECT_EQ(pad + 13, bytes.size());

  std::FILE* cut = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size() - 20, cut);
  std::rewind(cut);
  LogCapture log;
  EXPECT_EQ(PceLoadState(*m, cut), -1);
  std::fclose(cut);
}

TEST_F(StateFile, AWriteThatFailsFailsTheSave) {
  ASSERT_EQ(m.LoadProgram({0x80, 0xFE}), 0);
  std::FILE* readOnly = std::fopen(TestWriteFile("readonly.sta", {}).c_str(), "rb");
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(PceSaveState(*m, readOnly), -1);
  EXPECT_EQ(PceStartSoundLog(*m, readOnly), -1);
  std::fclose(readOnly);
}

TEST_F(StateFile, GeometryTheRegistersCannotProduceIsRefused) {
  ASSERT_EQ(m.LoadProgram({0x80, 0xFE}), 0);
  ASSERT_EQ(PceSaveState(*m, file_), 0);
  long size = std::ftell(file_);
  std::rewind(file_);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file_), bytes.size());
  std::string text(bytes.begin(), bytes.end());
  std::size_t video = text.find("PC-Engine Video") + 15;
  // Fields: map width, map height, buffer left, top offset, width, height, ...
  struct Bad {
    int field;
    uint32_t value;
  };
  for (Bad bad : {Bad{0, 0}, Bad{1, 100}, Bad{2, 5000}, Bad{3, 1000}, Bad{4, 4096}}) {
    std::vector<uint8_t> changed = bytes;
    for (int i = 0; i < 4; ++i)
      changed[video + 4 * bad.field + i] = static_cast<uint8_t>(bad.value >> (8 * i));
    std::FILE* file = std::tmpfile();
    std::fwrite(changed.data(), 1, changed.size(), file);
    std::rewind(file);
    EXPECT_EQ(PceLoadState(*m, file), -1) << "field " << bad.field;
    std::fclose(file);
    EXPECT_EQ(m->vdc.MapWidthTiles, 64);
    EXPECT_EQ(m->vdc.DisplayWidth, 256);
  }
  // A sprite line with more than 64 entries.
  std::vector<uint8_t> changed = bytes;
  std::size_t firstCount = video + 32 + 131072 + 64 * 7;
  changed[firstCount] = 65;
  std::FILE* file = std::tmpfile();
  std::fwrite(changed.data(), 1, changed.size(), file);
  std::rewind(file);
  EXPECT_EQ(PceLoadState(*m, file), -1);
  std::fclose(file);
  EXPECT_LE(m->renderer.SpriteLineCount[0], 64);
}

}  // namespace
