// Cross-check against public single-instruction HuC6280 vectors (kept outside the project):
// end registers, mapping registers and memory, never cycles. The generators model a machine
// unlike ours in places; those cases are skipped by the named rules in SkipReason.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/cpu_vectors.h"
#include "pce/bus.h"
#include "pce/cpu.h"
#include "pce/cpu_table.h"
#include "pce/machine.h"

namespace {

constexpr uint32_t kFlatSize = 256 * kPceBankSize + kPceBankSpare;

bool IsRamBank(uint32_t bank) { return bank >= kPceBankBattery && bank <= kPceBankRamLast; }

// The instruction byte k after the opcode, from the vector's memory (0 when it lists none).
uint32_t OperandByte(const CpuVectorState& in, uint32_t k) {
  uint32_t logical = (in["pc"] + k) & 0xFFFF;
  uint32_t physical = in.lists.at("mpr")[logical >> 13] * kPceBankSize + (logical & 0x1FFF);
  for (const auto& [address, value] : in.ram) {
    if (address == physical) return value;
  }
  return 0;
}

// Why a vector cannot apply to our machine, or null.
const char* SkipReason(const CpuVector& test) {
  const CpuVectorState& in = test.initial;
  uint8_t opcode = static_cast<uint8_t>(test.opcode);
  if (in["p"] & 0x20) return "T is a lasting status bit there; here SET prefixes one instruction";
  if (opcode == 0xF4)
    return "SET sets a lasting T bit there; here it runs a following ORA/AND/EOR/ADC at once";
  for (uint32_t bank : in.lists.at("mpr")) {
    if (bank == kPceBankIo) return "bank 0xFF is the I/O page here";
  }
  if (kPceCpuOps[opcode] == kPceCpuOps[0x5C]) return "undefined opcode";
  if (opcode == 0x03 || opcode == 0x13 || opcode == 0x23) return "ST0/1/2 reach the video chip";
  if ((opcode == 0x53 || opcode == 0x43) && std::popcount(OperandByte(in, 1)) > 1) {
    return "TAM/TMA use only the lowest mask bit here";
  }
  // (zp,X), (zp),Y and (zp) of the accumulator group.
  uint32_t column = opcode & 0x1F;
  if (column == 0x01 || column == 0x11 || column == 0x12) {
    uint32_t pointer = (OperandByte(in, 1) + (column == 0x01 ? in["x"] : 0)) & 0xFF;
    if (pointer == 0xFF) return "a zero-page pointer at 0xFF takes its high byte from 0x100 here";
  }
  if ((in["pc"] & 0x1FFF) > 0x1FF8) return "instruction bytes may cross a page end";
  // ADC is 0x61..0x7D in the accumulator group's nine modes, SBC the same at 0xE1..0xFD.
  uint8_t group = opcode & 0x7F;
  bool adcOrSbc = group == 0x61 || group == 0x65 || group == 0x69 || group == 0x6D ||
                  group == 0x71 || group == 0x72 || group == 0x75 || group == 0x79 || group == 0x7D;
  if (adcOrSbc && (in["p"] & 0x08)) {
    return "decimal ADC/SBC: our adjustment keeps V and adjusts on its own rule for non-BCD bytes";
  }
  // Writes to banks other than RAM are bank-switch requests here, never stores.
  std::map<uint32_t, uint32_t> before(in.ram.begin(), in.ram.end());
  uint32_t zeroPageBank = in.lists.at("mpr")[1];
  for (const auto& [address, value] : test.final.ram) {
    uint32_t bank = address / kPceBankSize;
    // Zero page and stack follow MPR1 there and are the first RAM bank here: only an
    // instruction of the zero-page columns or one that pushes writes them.
    bool zeroPageWriter = ((opcode & 0xF) >= 4 && (opcode & 0xF) <= 7) || opcode == 0x08 ||
                          opcode == 0x48 || opcode == 0x5A || opcode == 0xDA || opcode == 0x00 ||
                          opcode == 0x20;
    bool zeroPage = zeroPageWriter && bank == zeroPageBank && (address % kPceBankSize) < 0x200;
    auto found = before.find(address);
    bool written = found == before.end() || found->second != value;
    if (written && !zeroPage && !IsRamBank(bank)) return "card banks are read-only here";
  }
  return nullptr;
}

TEST(HuC6280Vectors, EndStateMatches) {
  std::filesystem::path folder = CpuVectorFolder("huc6280");
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no vectors at " << folder;

  std::vector<uint8_t> flat(kFlatSize, 0);
  auto machine = std::make_unique<PceMachine>();  // its memory is `flat`, owned here
  PceMachine& m = *machine;
  for (int n = 0; n < 256; ++n) m.memory.BankMap[n] = flat.data() + n * kPceBankSize;
  m.memory.RomMultiplier = 1;

  int checked = 0, failures = 0;
  std::map<std::string, int> skipped;
  for (const std::filesystem::path& file : CpuVectorFiles(folder)) {
    for (const CpuVector& test : ReadCpuVectors(file)) {
      if (const char* reason = SkipReason(test)) {
        ++skipped[reason];
        continue;
      }
      const CpuVectorState& in = test.initial;
      const CpuVectorState& out = test.final;
      const std::vector<uint32_t>& mprIn = in.lists.at("mpr");
      const std::vector<uint32_t>& mprOut = out.lists.at("mpr");
      for (const auto& [address, value] : in.ram) flat[address] = static_cast<uint8_t>(value);
      m.memory.WorkRam = flat.data() + mprIn[1] * kPceBankSize;
      for (int page = 0; page < kPcePageCount; ++page)
        PceSetMpr(m, page, static_cast<uint8_t>(mprIn[page]));
      m.cpu.A = static_cast<uint8_t>(in["a"]);
      m.cpu.X = static_cast<uint8_t>(in["x"]);
      m.cpu.Y = static_cast<uint8_t>(in["y"]);
      m.cpu.S = static_cast<uint8_t>(in["s"]);
      m.cpu.PC = static_cast<uint16_t>(in["pc"]);
      PceCpuUnpackStatus(m, static_cast<uint8_t>(in["p"]));
      m.cpu.setPending = false;
      m.cpu.CycleBudget = 1000;
      PceCpuStep(m);

      uint8_t opcode = static_cast<uint8_t>(test.opcode);
      // B is a stored flag here that BRK and PHP set and PLP and RTI load; there it exists
      // only in pushed bytes (which are still compared). PLP and RTI also drop T here. TSB
      // and TRB take Z from the changed byte here, from A AND the byte there.
      bool testAndChange = opcode == 0x04 || opcode == 0x0C || opcode == 0x14 || opcode == 0x1C;
      bool pullsStatus = opcode == 0x28 || opcode == 0x40;
      uint8_t statusMask = testAndChange ? 0xED : pullsStatus ? 0xCF : 0xEF;
      bool ok = m.cpu.A == out["a"] && m.cpu.X == out["x"] && m.cpu.Y == out["y"] &&
                m.cpu.S == out["s"] && m.cpu.PC == out["pc"] &&
                (PceCpuPackStatus(m, false) & statusMask) == (out["p"] & statusMask);
      for (int page = 0; page < kPcePageCount; ++page) ok &= m.cpu.Mpr[page] == mprOut[page];
      for (const auto& [address, value] : out.ram) ok &= flat[address] == value;
      if (!ok && ++failures <= 10) {
        ADD_FAILURE() << test.name << ": a=" << int(m.cpu.A) << " x=" << int(m.cpu.X)
                      << " y=" << int(m.cpu.Y) << " s=" << int(m.cpu.S)
                      << " p=" << int(PceCpuPackStatus(m, false)) << " pc=" << m.cpu.PC
                      << "; expected a=" << out["a"] << " x=" << out["x"] << " y=" << out["y"]
                      << " s=" << out["s"] << " p=" << out["p"] << " pc=" << out["pc"];
      }
      ++checked;
      for (const auto& [address, value] : out.ram) flat[address] = 0;
      for (const auto& [address, value] : in.ram) flat[address] = 0;
    }
  }
  std::string skips;
  for (auto& [reason, count] : skipped)
    skips += "\n  skipped " + std::to_string(count) + ": " + reason;
  EXPECT_EQ(failures, 0) << skips;
  EXPECT_GT(checked, 8000) << skips;
}

}  // namespace
