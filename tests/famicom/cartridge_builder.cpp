#include "cartridge_builder.h"

#include "driver/log.h"
#include "famicom/memory.h"
#include "fixtures/temp_file.h"

std::vector<uint8_t> FcTestCartridge::Build() const {
  std::size_t programAt = 16 + trainer.size();
  std::size_t vromAt = programAt + 0x4000u * prgBanks;
  std::vector<uint8_t> image(vromAt + 0x2000u * chrBanks, 0);
  const uint8_t header[8] = {0x4E,
                             0x45,
                             0x53,
                             0x1A,
                             static_cast<uint8_t>(prgBanks),
                             static_cast<uint8_t>(chrBanks),
                             static_cast<uint8_t>(flags6 | (mapper & 0x0F) << 4),
                             static_cast<uint8_t>(byte7 >= 0 ? byte7 : (mapper & 0xF0))};
  for (std::size_t i = 0; i < sizeof header; ++i) image[i] = header[i];
  for (std::size_t i = 0; i < trainer.size(); ++i) image[16 + i] = trainer[i];
  for (std::size_t i = 0; i < 0x4000u * prgBanks; ++i)
    image[programAt + i] = static_cast<uint8_t>(i / 0x2000);
  for (int bank = 0; bank < prgBanks; ++bank) {
    std::size_t end = programAt + 0x4000u * (bank + 1);
    const uint8_t tail[] = {0x4C, 0xF0, 0xFF};  // JMP 0xFFF0
    for (std::size_t i = 0; i < sizeof tail; ++i) image[end - 0x10 + i] = tail[i];
    for (int vector = 0; vector < 3; ++vector) {
      image[end - 6 + 2 * vector] = 0xF0;
      image[end - 5 + 2 * vector] = 0xFF;
    }
  }
  for (std::size_t i = 0; i < 0x2000u * chrBanks; ++i)
    image[vromAt + i] = static_cast<uint8_t>(i / 0x400);
  return image;
}

std::string FcTestCartridge::Write(const std::string& name) const {
  return TestWriteFile(name, Build());
}

int32_t FcTestLoad(const std::string& path, std::string* log) {
  LogCapture capture;
  int32_t result = FcLoad(path.c_str());
  if (log != nullptr) *log = capture.Text();
  return result;
}

FcTestCartridge FcTestCart(int mapper, int prgBanks, int chrBanks) {
  FcTestCartridge cart;
  cart.mapper = mapper;
  cart.prgBanks = prgBanks;
  cart.chrBanks = chrBanks;
  return cart;
}
