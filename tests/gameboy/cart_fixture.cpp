/*
 * Turns a plan into a cartridge image and loads it into a machine that has been reset. Bank
 * numbers go in first, then program and code bytes, then the header fields, so a later write wins
 * where they overlap. Loading keeps only the run settings and the options from the machine's
 * earlier state.
 */
#include "cart_fixture.h"

#include <algorithm>

#include "fixtures/temp_file.h"
#include "gameboy/console.h"

GbTestCartPlan GbCart(uint8_t type, uint8_t romCode, uint8_t ramCode, uint8_t colour, uint8_t super,
                      int32_t fileBanks) {
  GbTestCartPlan plan;
  plan.type = type;
  plan.romCode = romCode;
  plan.ramCode = ramCode;
  plan.colour = colour;
  plan.super = super;
  plan.fileBanks = fileBanks;
  return plan;
}

std::vector<uint8_t> GbTestCart(const GbTestCartPlan& plan) {
  // A count of zero or more overrides the header: romCode 5 promises 2 << 5 = 64 banks, yet
  // fileBanks 32 builds half of them.
  int32_t banks = plan.fileBanks >= 0 ? plan.fileBanks : 2 << plan.romCode;
  std::vector<uint8_t> image(static_cast<std::size_t>(banks) * 0x4000, 0);
  for (int32_t bank = 0; bank < banks; ++bank) {
    std::size_t base = static_cast<std::size_t>(bank) * 0x4000;
    image[base + 0x3FFE] = static_cast<uint8_t>(bank);
    image[base + 0x3FFF] = static_cast<uint8_t>(bank >> 8);
  }
  std::copy(plan.program.begin(), plan.program.end(), image.begin() + 0x100);
  for (const auto& [offset, bytes] : plan.code)
    std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
  image[0x143] = plan.colour;
  image[0x146] = plan.super;
  image[0x147] = plan.type;
  image[0x148] = plan.romCode;
  image[0x149] = plan.ramCode;
  return image;
}

int32_t GbTestLoadFile(GbMachine& m, const std::string& path) {
  GbUnload(m);
  // Copying to the base type keeps just the driver's part, which outlives the reset below.
  EmuMachine run = m;
  GbOptionsState options = m.options;
  m = GbMachine{};
  static_cast<EmuMachine&>(m) = run;
  m.options = options;
  return GbLoad(m, path.c_str());
}

int32_t GbTestLoad(GbMachine& m, const std::string& name, const GbTestCartPlan& plan) {
  std::string path = TestWriteFile(name, GbTestCart(plan));
  LogCapture log;
  return GbTestLoadFile(m, path);
}
