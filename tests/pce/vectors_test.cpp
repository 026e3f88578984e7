// Cross-check against public single-instruction HuC6280 vectors (kept outside the project):
// end registers, mapping registers and memory, never cycles. The generators model a machine
// unlike ours in places; those cases are skipped by the named rules in SkipReason.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pce/cpu.h"
#include "pce/cpu_table.h"
#include "pce/bus.h"

namespace {

// Just enough JSON for one vector line: objects, arrays, strings and unsigned numbers.
struct Json {
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;
  const Json& operator[](const char* key) const { return fields.at(key); }
  uint32_t U() const { return static_cast<uint32_t>(number); }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}
  Json Value() {
    Skip();
    Json out;
    if (s_[i_] == '{') {
      ++i_;
      while (Skip(), s_[i_] != '}') {
        std::string key = Value().text;
        Skip();
        ++i_;  // ':'
        out.fields[key] = Value();
        Skip();
        if (s_[i_] == ',') ++i_;
      }
      ++i_;
    } else if (s_[i_] == '[') {
      ++i_;
      while (Skip(), s_[i_] != ']') {
        out.items.push_back(Value());
        Skip();
        if (s_[i_] == ',') ++i_;
      }
      ++i_;
    } else if (s_[i_] == '"') {
      std::size_t end = s_.find('"', i_ + 1);
      out.text = s_.substr(i_ + 1, end - i_ - 1);
      i_ = end + 1;
    } else {
      std::size_t used = 0;
      out.number = std::stod(s_.substr(i_, 32), &used);
      i_ += used;
    }
    return out;
  }

 private:
  void Skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  const std::string& s_;
  std::size_t i_ = 0;
};

constexpr uint32_t kFlatSize = 256 * kPceBankSize + kPceBankSpare;

bool IsRamBank(uint32_t bank) { return bank >= kPceBankBattery && bank <= kPceBankRamLast; }

// The instruction byte k after the opcode, from the vector's memory (0 when it lists none).
uint32_t OperandByte(const Json& in, uint32_t k) {
  uint32_t logical = (in["pc"].U() + k) & 0xFFFF;
  uint32_t physical = in["mpr"].items[logical >> 13].U() * kPceBankSize + (logical & 0x1FFF);
  for (const Json& cell : in["ram"].items) {
    if (cell.items[0].U() == physical) return cell.items[1].U();
  }
  return 0;
}

// Why a vector cannot apply to our machine, or null.
const char* SkipReason(const Json& test) {
  const Json& in = test["initial"];
  uint8_t opcode = static_cast<uint8_t>(test["opcode"].U());
  if (in["p"].U() & 0x20) return "T is a lasting status bit there; here SET prefixes one instruction";
  if (opcode == 0xF4) return "SET sets a lasting T bit there; here it runs a following ORA/AND/EOR/ADC at once";
  for (const Json& bank : in["mpr"].items) {
    if (bank.U() == kPceBankIo) return "bank 0xFF is the I/O page here";
  }
  if (kPceCpuOps[opcode] == kPceCpuOps[0x5C]) return "undefined opcode";
  if (opcode == 0x03 || opcode == 0x13 || opcode == 0x23) return "ST0/1/2 reach the video chip";
  if ((opcode == 0x53 || opcode == 0x43) && std::popcount(OperandByte(in, 1)) > 1) {
    return "TAM/TMA use only the lowest mask bit here";
  }
  // (zp,X), (zp),Y and (zp) of the accumulator group.
  uint32_t column = opcode & 0x1F;
  if (column == 0x01 || column == 0x11 || column == 0x12) {
    uint32_t pointer = (OperandByte(in, 1) + (column == 0x01 ? in["x"].U() : 0)) & 0xFF;
    if (pointer == 0xFF) return "a zero-page pointer at 0xFF takes its high byte from 0x100 here";
  }
  if ((in["pc"].U() & 0x1FFF) > 0x1FF8) return "instruction bytes may cross a page end";
  // ADC is 0x61..0x7D in the accumulator group's nine modes, SBC the same at 0xE1..0xFD.
  uint8_t group = opcode & 0x7F;
  bool adcOrSbc = group == 0x61 || group == 0x65 || group == 0x69 || group == 0x6D ||
                  group == 0x71 || group == 0x72 || group == 0x75 || group == 0x79 || group == 0x7D;
  if (adcOrSbc && (in["p"].U() & 0x08)) {
    return "decimal ADC/SBC: our adjustment keeps V and adjusts on its own rule for non-BCD bytes";
  }
  // Writes to banks other than RAM are bank-switch requests here, never stores.
  const Json& out = test["final"];
  std::map<uint32_t, uint32_t> before;
  for (const Json& cell : in["ram"].items) before[cell.items[0].U()] = cell.items[1].U();
  uint32_t zeroPageBank = in["mpr"].items[1].U();
  for (const Json& cell : out["ram"].items) {
    uint32_t address = cell.items[0].U();
    uint32_t bank = address / kPceBankSize;
    // Zero page and stack follow MPR1 there and are the first RAM bank here: only an
    // instruction of the zero-page columns or one that pushes writes them.
    bool zeroPageWriter = ((opcode & 0xF) >= 4 && (opcode & 0xF) <= 7) || opcode == 0x08 ||
                          opcode == 0x48 || opcode == 0x5A || opcode == 0xDA || opcode == 0x00 ||
                          opcode == 0x20;
    bool zeroPage = zeroPageWriter && bank == zeroPageBank && (address % kPceBankSize) < 0x200;
    auto found = before.find(address);
    bool written = found == before.end() || found->second != cell.items[1].U();
    if (written && !zeroPage && !IsRamBank(bank)) return "card banks are read-only here";
  }
  return nullptr;
}

TEST(HuC6280Vectors, EndStateMatches) {
  std::filesystem::path folder = std::filesystem::path(KIVO_VECTORS_DIR) / "huc6280";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no vectors at " << folder;

  std::vector<uint8_t> flat(kFlatSize, 0);
  PceMemoryState saved = PceMemory;
  for (int n = 0; n < 256; ++n) PceMemory.BankMap[n] = flat.data() + n * kPceBankSize;
  PceMemory.RomMultiplier = 1;

  int checked = 0, failures = 0;
  std::map<std::string, int> skipped;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".jsonl") continue;
    std::ifstream file(entry.path());
    for (std::string line; std::getline(file, line);) {
      if (line.empty()) continue;
      Json test = JsonReader(line).Value();
      if (const char* reason = SkipReason(test)) {
        ++skipped[reason];
        continue;
      }
      const Json& in = test["initial"];
      const Json& out = test["final"];
      for (const Json& cell : in["ram"].items) flat[cell.items[0].U()] = static_cast<uint8_t>(cell.items[1].U());
      PceMemory.WorkRam = flat.data() + in["mpr"].items[1].U() * kPceBankSize;
      for (int page = 0; page < kPcePageCount; ++page) {
        PceSetMpr(page, static_cast<uint8_t>(in["mpr"].items[page].U()));
      }
      PceCpu.A = static_cast<uint8_t>(in["a"].U());
      PceCpu.X = static_cast<uint8_t>(in["x"].U());
      PceCpu.Y = static_cast<uint8_t>(in["y"].U());
      PceCpu.S = static_cast<uint8_t>(in["s"].U());
      PceCpu.PC = static_cast<uint16_t>(in["pc"].U());
      PceCpuUnpackStatus(static_cast<uint8_t>(in["p"].U()));
      PceCpu.setPending = false;
      PceCpu.CycleBudget = 1000;
      PceCpuStep();

      // TSB and TRB take Z from the changed byte here, from A AND the byte there.
      uint8_t opcode = static_cast<uint8_t>(test["opcode"].U());
      // B is a stored flag here that BRK and PHP set and PLP and RTI load; there it exists
      // only in pushed bytes (which are still compared). PLP and RTI also drop T here. TSB
      // and TRB take Z from the changed byte here, from A AND the byte there.
      bool testAndChange = opcode == 0x04 || opcode == 0x0C || opcode == 0x14 || opcode == 0x1C;
      bool pullsStatus = opcode == 0x28 || opcode == 0x40;
      uint8_t statusMask = testAndChange ? 0xED : pullsStatus ? 0xCF : 0xEF;
      bool ok = PceCpu.A == out["a"].U() && PceCpu.X == out["x"].U() && PceCpu.Y == out["y"].U() &&
                PceCpu.S == out["s"].U() && PceCpu.PC == out["pc"].U() &&
                (PceCpuPackStatus(false) & statusMask) == (out["p"].U() & statusMask);
      for (int page = 0; page < kPcePageCount; ++page) ok &= PceCpu.Mpr[page] == out["mpr"].items[page].U();
      for (const Json& cell : out["ram"].items) ok &= flat[cell.items[0].U()] == cell.items[1].U();
      if (!ok && ++failures <= 10) {
        ADD_FAILURE() << test["name"].text << ": a=" << int(PceCpu.A) << " x=" << int(PceCpu.X)
                      << " y=" << int(PceCpu.Y) << " s=" << int(PceCpu.S) << " p=" << int(PceCpuPackStatus(false))
                      << " pc=" << PceCpu.PC << "; expected " << line.substr(line.find("\"final\""), 160);
      }
      ++checked;
      for (const Json& cell : out["ram"].items) flat[cell.items[0].U()] = 0;
      for (const Json& cell : in["ram"].items) flat[cell.items[0].U()] = 0;
    }
  }
  PceMemory = saved;
  for (int page = 0; page < kPcePageCount; ++page) {
    PceCpu.PagePointer[page] = nullptr;
    PceCpu.readOrigin[page] = PceCpu.writeOrigin[page] = 0;
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(checked, 8000);
  for (auto& [reason, count] : skipped) std::printf("skipped %d: %s\n", count, reason.c_str());
}

}  // namespace
