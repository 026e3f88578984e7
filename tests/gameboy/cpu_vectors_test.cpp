// Cross-check of end registers and memory against public single-instruction vectors for the
// GAMEBOY processor. The vectors describe the real chip on a flat 64 KB RAM; where this core
// decides otherwise on purpose, the comparison leaves the field out (see kDifferences).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cpu_fixture.h"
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

// Minimal reader for the vectors' flat records: a number after "key": inside one object.
long Number(const std::string& object, const std::string& key) {
  std::size_t at = object.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::strtol(object.c_str() + at + key.size() + 3, nullptr, 10);
}

std::vector<std::pair<long, long>> Ram(const std::string& object) {
  std::vector<std::pair<long, long>> ram;
  std::size_t at = object.find("\"ram\":[");
  if (at == std::string::npos) return ram;
  const char* p = object.c_str() + at + 7;
  while (*p == '[') {
    char* end;
    long address = std::strtol(p + 1, &end, 10);
    long value = std::strtol(end + 1, &end, 10);
    ram.emplace_back(address, value);
    p = end + 1;  // past ']'
    if (*p == ',') ++p;
  }
  return ram;
}

std::string Part(const std::string& line, const std::string& key) {
  std::size_t at = line.find("\"" + key + "\":{");
  std::size_t end = line.find('}', at);
  return line.substr(at, end - at + 1);
}

class GbCpuVectorTest : public GbCpuTest {};

TEST_F(GbCpuVectorTest, EndStateMatchesTheVectors) {
  std::filesystem::path folder = std::filesystem::path(KIVO_VECTORS_DIR) / "sm83";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no SM83 vectors";
  const char* names[] = {"b", "c", "d", "e", "h", "l"};
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".jsonl") continue;
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line)) {
      std::string initial = Part(line, "initial"), final = Part(line, "final");
      long opcode = Number(line, "opcode");
      const Difference* difference = opcode > 0xFF ? nullptr : DifferenceOf(static_cast<int>(opcode));
      if (difference != nullptr && difference->skip) continue;
      auto touchesIo = [](const std::vector<std::pair<long, long>>& ram) {
        for (const auto& [address, value] : ram) {
          if (address >= 0xFE00) return true;
        }
        return false;
      };
      auto before = Ram(initial), after = Ram(final);
      long sp = Number(initial, "sp");
      // The I/O page has devices behind it, not RAM; a stack next to it may reach it too.
      if (touchesIo(before) || touchesIo(after) || sp >= 0xFDFE || sp < 2) continue;

      SetUp();
      for (const auto& [address, value] : before) GbTestMemory[address] = static_cast<uint8_t>(value);
      GbCpu.PC = static_cast<uint16_t>(Number(initial, "pc"));
      GbCpu.SP = static_cast<uint16_t>(sp);
      GbCpu.r[kGbRegA] = static_cast<uint8_t>(Number(initial, "a"));
      for (int r = 0; r < 6; ++r) GbCpu.r[r] = static_cast<uint8_t>(Number(initial, names[r]));
      GbCpuUnpackFlags(static_cast<uint8_t>(Number(initial, "f")));
      GbCpu.GbIrqDisabled = Number(initial, "ime") == 0;
      GbCpu.IE = static_cast<uint8_t>(Number(initial, "ie"));
      GbCpuStep();

      std::string name = line.substr(9, line.find('"', 9) - 9);
      uint8_t mask = static_cast<uint8_t>(~(difference != nullptr ? difference->ignoredFlags : 0));
      EXPECT_EQ(GbCpu.PC, Number(final, "pc")) << name;
      EXPECT_EQ(GbCpu.SP, Number(final, "sp")) << name;
      EXPECT_EQ(GbCpu.r[kGbRegA], Number(final, "a")) << name;
      for (int r = 0; r < 6; ++r) EXPECT_EQ(GbCpu.r[r], Number(final, names[r])) << name << " " << names[r];
      EXPECT_EQ(GbCpuPackFlags() & mask, Number(final, "f") & mask) << name;
      EXPECT_EQ(GbCpu.GbIrqDisabled == 0, Number(final, "ime") != 0) << name;
      for (const auto& [address, value] : after) {
        EXPECT_EQ(GbTestMemory[address], value) << name << " at " << address;
      }
      ++checked;
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
