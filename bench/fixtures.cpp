#include "fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr int kLoopInstructions = 10;

void Put(std::vector<uint8_t>& image, std::size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes) image[at++] = byte;
}

// The 6502-family loop shared in spirit by the FAMICOM, PC-Engine and SUPER FAMICOM fixtures:
// loads, stores, arithmetic, a shift, indexed accesses and a jump back.
//   LDA zp / ADC #3 / STA zp / INX / EOR zp / ROL A / DEY / STA abs,X / LDA abs,Y / JMP loop
BenchFixture Famicom() {
  // iNES, mapper 0, one 16 KB program bank (seen at 0x8000 and 0xC000), one 8 KB pattern bank.
  std::vector<uint8_t> image(16 + 16384 + 8192, 0);
  Put(image, 0, {'N', 'E', 'S', 0x1A, 1, 1});
  constexpr std::size_t kPrg = 16;
  Put(image, kPrg + 0x0000, {0x78, 0xD8, 0xA2, 0xFF, 0x9A});  // SEI CLD LDX #$FF TXS
  Put(image, kPrg + 0x0005, {0xA5, 0x10, 0x69, 0x03, 0x85, 0x11, 0xE8, 0x45, 0x12, 0x2A,
                             0x88, 0x9D, 0x00, 0x02, 0xB9, 0x00, 0x03, 0x4C, 0x05, 0xC0});
  Put(image, kPrg + 0x3FFA, {0x00, 0xC0, 0x00, 0xC0, 0x00, 0xC0});  // NMI, reset, IRQ: 0xC000
  // 3+2+3+2+3+2+2+5+4+3 = 29 cycles a loop; 262 lines of 113 cycles a frame.
  return {"FAMICOM", "bench.nes", image, 262.0 * 113 / 29 * kLoopInstructions};
}

BenchFixture PcEngine() {
  // One 8 KB card bank, seen at 0xE000 after reset; RAM bank 0xF8 is already at 0x2000.
  std::vector<uint8_t> image(8192, 0);
  Put(image, 0x0000, {0x78, 0xD4});  // SEI CSH
  Put(image, 0x0002, {0xAD, 0x10, 0x20, 0x69, 0x03, 0x8D, 0x11, 0x20, 0xE8, 0x4D, 0x12, 0x20,
                      0x2A, 0x88, 0x9D, 0x00, 0x22, 0xB9, 0x00, 0x23, 0x4C, 0x02, 0xE0});
  Put(image, 0x1FF6, {0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0});
  // 5+2+5+2+5+2+2+5+5+4 = 37 cycles a loop; 642 slices of 192 cycles a frame.
  return {"PC-Engine", "bench.pce", image, 642.0 * 192 / 37 * kLoopInstructions};
}

BenchFixture SuperFamicom() {
  // 32 KB LoROM: four 8 KB banks, so the header's ROM-size byte must say 5 (32 KB).
  std::vector<uint8_t> image(32768, 0);
  Put(image, 0x0000, {0x78, 0x18, 0xFB, 0xE2, 0x30});  // SEI CLC XCE SEP #$30: native, 8-bit
  Put(image, 0x0005, {0xA5, 0x10, 0x69, 0x03, 0x85, 0x11, 0xE8, 0x45, 0x12, 0x2A,
                      0x88, 0x9D, 0x00, 0x02, 0xB9, 0x00, 0x03, 0x4C, 0x05, 0x80});
  image[0x7FD7] = 5;
  Put(image, 0x7FFC, {0x00, 0x80});  // emulation-mode reset vector: 0x8000
  // 3+2+3+2+3+2+2+5+4+4 = 30 cycles a loop (JMP charges one extra); 321 lines of 400 a frame.
  return {"SUPER FAMICOM", "bench.smc", image, 321.0 * 400 / 30 * kLoopInstructions};
}

BenchFixture Gameboy() {
  // 32 KB cartridge without bank controller; execution starts at 0x0100.
  std::vector<uint8_t> image(32768, 0);
  Put(image, 0x0100, {0x00, 0xC3, 0x50, 0x01});                    // NOP JP $0150
  Put(image, 0x0150, {0xF3, 0x31, 0xFE, 0xFF, 0x21, 0x00, 0xC0});  // DI LD SP,$FFFE LD HL,$C000
  //   LD A,(HL) INC A LD (HL),A ADD A,B LD B,A INC L XOR D DEC C RLCA JR loop
  Put(image, 0x0157, {0x7E, 0x3C, 0x77, 0x80, 0x47, 0x2C, 0xAA, 0x0D, 0x07, 0x18, 0xF5});
  // 8+4+8+4+4+4+4+4+4+8 = 52 clocks a loop; 154 lines of 12 ticks of 36 clocks a frame.
  return {"GAMEBOY", "bench.gb", image, 154.0 * 12 * 36 / 52 * kLoopInstructions};
}

}  // namespace

std::vector<BenchFixture> BenchFixtures() {
  return {PcEngine(), Famicom(), Gameboy(), SuperFamicom()};
}

std::string BenchWriteFixture(const BenchFixture& fixture) {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kivo-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  std::string path = folder + "/" + fixture.fileName;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    std::fwrite(fixture.image.data(), 1, fixture.image.size(), file);
    std::fclose(file);
  }
  return path;
}
