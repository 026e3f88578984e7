// Cross-check of end registers and memory against public single-instruction vectors for the
// documented opcodes. Cycle counts are not compared: ours come from our own table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cpu_fixture.h"
#include "famicom/cpu_table.h"
#include "fixtures/cpu_vectors.h"

namespace {

// Where our machine deliberately differs from the chip the vectors describe.
bool DiffersOnPurpose(uint8_t opcode, const CpuVectorState& initial) {
  // Interrupt entry clears D here, and no pushed status byte carries bit 5.
  if (opcode == 0x00 || opcode == 0x08) return true;
  // 0x02 is our wait opcode.
  if (opcode == 0x02) return true;
  // Decimal mode: our N, Z and V rules are our own.
  bool addOrSubtract = (opcode & 0x1F) == 0x01 || (opcode & 0x1F) == 0x05 ||
                       (opcode & 0x1F) == 0x09 || (opcode & 0x1F) == 0x0D ||
                       (opcode & 0x1F) == 0x11 || (opcode & 0x1F) == 0x15 ||
                       (opcode & 0x1F) == 0x19 || (opcode & 0x1F) == 0x1D;
  if ((opcode >> 5 == 3 || opcode >> 5 == 7) && addOrSubtract && (initial["p"] & 0x08) != 0) {
    return true;
  }
  // A zero-page pointer at 0xFF takes its high byte from RAM byte 0x100, not 0x00.
  uint32_t operand = 0;
  for (const auto& [address, value] : initial.ram) {
    if (address == ((initial["pc"] + 1) & 0xFFFF)) operand = value;
  }
  if ((opcode & 0x1F) == 0x01 && ((operand + initial["x"]) & 0xFF) == 0xFF) return true;
  if ((opcode & 0x1F) == 0x11 && operand == 0xFF) return true;
  return false;
}

class FcCpuVectors : public FcCpuFixture {};

TEST_F(FcCpuVectors, DocumentedOpcodesMatchEndState) {
  std::filesystem::path folder = CpuVectorFolder("6502");
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no vectors at " << folder;
  const auto undefined = kFcCpuOps[0xFF];  // 0xFF is one of the undefined opcodes
  int compared = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (kFcCpuOps[opcode] == undefined) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%02x.jsonl", opcode);
    for (const CpuVector& vector : ReadCpuVectors(folder / name)) {
      const CpuVectorState& initial = vector.initial;
      const CpuVectorState& final = vector.final;
      if (DiffersOnPurpose(static_cast<uint8_t>(opcode), initial)) continue;
      Restart();
      for (const auto& [address, value] : initial.ram)
        memory[address] = static_cast<uint8_t>(value);
      m.cpu.PC = static_cast<uint16_t>(initial["pc"]);
      m.cpu.S = static_cast<uint8_t>(initial["s"]);
      m.cpu.A = static_cast<uint8_t>(initial["a"]);
      m.cpu.X = static_cast<uint8_t>(initial["x"]);
      m.cpu.Y = static_cast<uint8_t>(initial["y"]);
      FcCpuUnpackStatus(m.cpu, static_cast<uint8_t>(initial["p"]));
      Step();
      // The vectors see flat RAM: what our core hands the mapper lands in memory there.
      for (const FcBusCall& call : calls) {
        if (call.kind == 'm') memory[call.address] = call.value;
      }
      const std::string& where = vector.name;
      ASSERT_EQ(m.cpu.PC, final["pc"]) << where;
      ASSERT_EQ(m.cpu.S, final["s"]) << where;
      ASSERT_EQ(m.cpu.A, final["a"]) << where;
      ASSERT_EQ(m.cpu.X, final["x"]) << where;
      ASSERT_EQ(m.cpu.Y, final["y"]) << where;
      // The chip has no stored B or bit 5; compare the six real flags.
      ASSERT_EQ(FcCpuPackStatus(m.cpu) & 0xCF, final["p"] & 0xCF) << where;
      for (const auto& [address, value] : final.ram) ASSERT_EQ(memory[address], value) << where;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
