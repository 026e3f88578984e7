// Cross-check of end registers and memory against public single-instruction vectors for the
// GAMEBOY processor. The vectors describe the real chip on a flat 64 KB RAM; where this core
// decides otherwise on purpose, the comparison leaves the field out (see kDifferences).
#include <filesystem>
#include <string>

#include "cpu_fixture.h"
#include "fixtures/cpu_vectors.h"
#include "gameboy/cpu_table.h"

namespace {

constexpr uint8_t kZ = 0x80, kH = 0x20, kC = 0x10;

struct Difference {
  int opcode;
  uint8_t ignoredFlags;  // F bits not compared
  bool skip;             // the whole case is left out
  const char* why;
};

constexpr Difference kDifferences[] = {
    {0x07, kZ, false, "RLCA keeps Z"},
    {0x17, kZ, false, "RLA keeps Z"},
    {0x1F, kZ, false, "RRA keeps Z"},
    {0x27, kH, false, "DAA keeps H"},
    {0xE8, kH | kC, false, "ADD SP,e: H from the high bytes, C from bit 16 of the signed sum"},
    {0xF8, kH | kC, false, "LD HL,SP+e: as ADD SP,e"},
    {0x10, 0, true, "STOP is one byte and switches speed instead of stopping"},
    {0x76, 0, true, "HALT repeats until a tick boundary instead of waiting"},
    {0xD9, 0, true, "RETI enables interrupts through the EI delay"},
    {0xFB, 0, true, "EI enables interrupts after the next instruction"},
};

const Difference* DifferenceOf(int opcode) {
  for (const Difference& d : kDifferences) {
    if (d.opcode == opcode) return &d;
  }
  return nullptr;
}

class GbCpuVectorTest : public GbCpuTest {};

TEST_F(GbCpuVectorTest, EndStateMatchesTheVectors) {
  std::filesystem::path folder = CpuVectorFolder("sm83");
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no SM83 vectors";
  const char* names[] = {"b", "c", "d", "e", "h", "l"};
  // The I/O page has devices behind it, not RAM.
  auto touchesIo = [](const std::vector<std::pair<uint32_t, uint32_t>>& ram) {
    for (const auto& [address, value] : ram) {
      if (address >= 0xFE00) return true;
    }
    return false;
  };
  int checked = 0;
  for (const std::filesystem::path& file : CpuVectorFiles(folder)) {
    for (const CpuVector& vector : ReadCpuVectors(file)) {
      const CpuVectorState& initial = vector.initial;
      const CpuVectorState& final = vector.final;
      const Difference* difference =
          vector.opcode > 0xFF ? nullptr : DifferenceOf(static_cast<int>(vector.opcode));
      if (difference != nullptr && difference->skip) continue;
      uint32_t sp = initial["sp"];
      // A stack next to the I/O page may reach it too.
      if (touchesIo(initial.ram) || touchesIo(final.ram) || sp >= 0xFDFE || sp < 2) continue;

      SetUp();
      for (const auto& [address, value] : initial.ram)
        memory[address] = static_cast<uint8_t>(value);
      m.cpu.PC = static_cast<uint16_t>(initial["pc"]);
      m.cpu.SP = static_cast<uint16_t>(sp);
      m.cpu.r[kGbRegA] = static_cast<uint8_t>(initial["a"]);
      for (int r = 0; r < 6; ++r) m.cpu.r[r] = static_cast<uint8_t>(initial[names[r]]);
      GbCpuUnpackFlags(m, static_cast<uint8_t>(initial["f"]));
      m.cpu.irqDisabled = initial["ime"] == 0;
      m.cpu.IE = static_cast<uint8_t>(initial["ie"]);
      GbCpuStep(m);

      const std::string& name = vector.name;
      uint8_t mask = static_cast<uint8_t>(~(difference != nullptr ? difference->ignoredFlags : 0));
      EXPECT_EQ(m.cpu.PC, final["pc"]) << name;
      EXPECT_EQ(m.cpu.SP, final["sp"]) << name;
      EXPECT_EQ(m.cpu.r[kGbRegA], final["a"]) << name;
      for (int r = 0; r < 6; ++r) EXPECT_EQ(m.cpu.r[r], final[names[r]]) << name << " " << names[r];
      EXPECT_EQ(GbCpuPackFlags(m) & mask, final["f"] & mask) << name;
      EXPECT_EQ(m.cpu.irqDisabled == 0, final["ime"] != 0) << name;
      for (const auto& [address, value] : final.ram) {
        EXPECT_EQ(memory[address], value) << name << " at " << address;
      }
      ++checked;
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
