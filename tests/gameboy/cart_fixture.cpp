#include "cart_fixture.h"

#include <algorithm>

#include "driver/consoles.h"
#include "fixtures/temp_file.h"

GbTestCartSpec GbCart(uint8_t type, uint8_t romCode, uint8_t ramCode, uint8_t colour, uint8_t super,
                      int32_t fileBanks) {
  GbTestCartSpec spec;
  spec.type = type;
  spec.romCode = romCode;
  spec.ramCode = ramCode;
  spec.colour = colour;
  spec.super = super;
  spec.fileBanks = fileBanks;
  return spec;
}

std::vector<uint8_t> GbTestCart(const GbTestCartSpec& spec) {
  int32_t banks = spec.fileBanks >= 0 ? spec.fileBanks : 2 << spec.romCode;
  std::vector<uint8_t> image(static_cast<std::size_t>(banks) * 0x4000, 0);
  for (int32_t bank = 0; bank < banks; ++bank) {
    std::size_t base = static_cast<std::size_t>(bank) * 0x4000;
    image[base + 0x3FFE] = static_cast<uint8_t>(bank);
    image[base + 0x3FFF] = static_cast<uint8_t>(bank >> 8);
  }
  std::copy(spec.program.begin(), spec.program.end(), image.begin() + 0x100);
  for (const auto& [offset, bytes] : spec.code) std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
  image[0x143] = spec.colour;
  image[0x146] = spec.super;
  image[0x147] = spec.type;
  image[0x148] = spec.romCode;
  image[0x149] = spec.ramCode;
  return image;
}

int32_t GbTestLoad(const std::string& name, const GbTestCartSpec& spec) {
  std::string path = TestWriteFile(name, GbTestCart(spec));
  LogCapture log;
  return GbConsoleOps.load(path.c_str());
}
