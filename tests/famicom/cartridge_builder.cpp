/*
 * Builds iNES images and 6502 code fragments in memory and runs them through GetPicture or FcLoad.
 * A cartridge description becomes bytes, then a test file whose path yields either pixels or a
 * loaded machine to inspect. The fragment builders return plain byte vectors, which FcTestProgram
 * joins into the code a cartridge carries. That code and Build share kFcTestProgramStart, so jump
 * targets match the place where the program is mapped.
 */
#include "cartridge_builder.h"

#include <algorithm>
#include <cstring>

#include "driver/log.h"
#include "famicom/bus.h"
#include "famicom/console.h"
#include "famicom/machine.h"
#include "fixtures/temp_file.h"
#include "plugin/exports.h"

std::vector<uint8_t> FcTestCartridge::Build() const {
  // Header, trainer, program ROM and VROM follow one another without gaps: with no trainer and two
  // program banks, they put the program at 16 and VROM at 0x8010. Header bytes 8 to 15 keep the
  // vector's zeros.
  std::size_t programAt = 16 + trainer.size();
  std::size_t vromAt = programAt + 0x4000u * prgBanks;
  std::vector<uint8_t> image(vromAt + 0x2000u * chrBanks, 0);
  // The mapper number is split over bytes 6 and 7: 0x21 gives 0x10 in the first and 0x20 in the
  // second, unless byte7 replaces the latter.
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
    if (!program.empty()) {
      // 0xF000 & 0x3FFF is 0x3000, 4 KB before the bank's end. A program over 0xFF0 bytes would
      // overwrite the idle loop, where the NMI and IRQ vectors still point.
      std::size_t start = end - 0x4000 + (kFcTestProgramStart & 0x3FFF);
      std::copy(program.begin(), program.end(), image.begin() + static_cast<std::ptrdiff_t>(start));
      image[end - 4] = kFcTestProgramStart & 0xFF;  // reset vector
      image[end - 3] = kFcTestProgramStart >> 8;
    }
  }
  for (std::size_t i = 0; i < 0x2000u * chrBanks; ++i)
    image[vromAt + i] = static_cast<uint8_t>(i / 0x400);
  return image;
}

std::string FcTestCartridge::Write(const std::string& name) const {
  return TestWriteFile(name, Build());
}

std::vector<uint8_t> FcTestPicture(const FcTestCartridge& cart, const std::string& name) {
  std::string path = cart.Write(name);
  HLOCAL info = nullptr, bits = nullptr;
  LogCapture quiet;
  if (GetPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0) != 0) return {};
  const auto* header = static_cast<const uint8_t*>(LocalLock(info));
  int32_t size[2];
  std::memcpy(size, header + 4, sizeof size);
  const auto* rows = static_cast<const uint8_t*>(LocalLock(bits));
  // Rows are taken as one byte per pixel, width bytes apart; DIB rows are padded to four bytes, so
  // this needs a width divisible by four, as 256 is.
  auto width = static_cast<std::size_t>(size[0]), height = static_cast<std::size_t>(size[1]);
  std::vector<uint8_t> pixels;
  for (std::size_t y = height; y-- > 0;)  // the DIB is bottom-up
    pixels.insert(pixels.end(), rows + y * width, rows + (y + 1) * width);
  LocalFree(bits);
  LocalFree(info);
  return pixels;
}

int32_t FcTestLoad(FcMachine& m, const std::string& path, std::string* log) {
  // Must come before the assignment, which would overwrite the pointers to memory the old machine
  // still holds.
  FcUnload(m);
  m = FcMachine();
  LogCapture capture;
  int32_t result = FcLoad(m, path.c_str());
  if (log != nullptr) *log = capture.Text();
  return result;
}

std::vector<uint8_t> FcTestStore(uint16_t address, uint8_t value) {
  return {0xA9, value, 0x8D, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)};
}

std::vector<uint8_t> FcTestPpuStores(uint16_t address, const std::vector<uint8_t>& bytes) {
  // The PPU address register takes the high byte first, then the low one through the same port.
  std::vector<uint8_t> code = FcTestStore(0x2006, static_cast<uint8_t>(address >> 8));
  std::vector<uint8_t> low = FcTestStore(0x2006, static_cast<uint8_t>(address));
  code.insert(code.end(), low.begin(), low.end());
  for (uint8_t byte : bytes) {
    std::vector<uint8_t> store = FcTestStore(0x2007, byte);
    code.insert(code.end(), store.begin(), store.end());
  }
  return code;
}

std::vector<uint8_t> FcTestBackdropFromA() {
  // The address stores load A themselves, so its value waits on the stack until they are done.
  std::vector<uint8_t> code = {0x48};  // PHA
  std::vector<uint8_t> address = FcTestPpuStores(0x3F00, {});
  code.insert(code.end(), address.begin(), address.end());
  code.insert(code.end(), {0x68, 0x8D, 0x07, 0x20});  // PLA, STA $2007
  return code;
}

std::vector<uint8_t> FcTestProgram(const std::vector<std::vector<uint8_t>>& pieces) {
  std::vector<uint8_t> program;
  for (const std::vector<uint8_t>& piece : pieces)
    program.insert(program.end(), piece.begin(), piece.end());
  // The closing JMP is absolute: after one five-byte store it sits at 0xF005 and reads 4C 05 F0.
  auto at = static_cast<uint16_t>(kFcTestProgramStart + program.size());
  program.insert(program.end(), {0x4C, static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8)});
  return program;
}

FcTestCartridge FcTestCart(int mapper, int prgBanks, int chrBanks) {
  FcTestCartridge cart;
  cart.mapper = mapper;
  cart.prgBanks = prgBanks;
  cart.chrBanks = chrBanks;
  return cart;
}
