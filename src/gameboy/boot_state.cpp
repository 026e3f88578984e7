// The post-boot state. Register and I/O values follow Pan Docs, "Power Up Sequence" (CPU
// registers and hardware registers tables); DIV's phase and the LCD's position at the hand-over
// are measured ones (see the constants).
//
// The monochrome boot program leaves its logo in video RAM: it widens each of the header's 48
// logo bytes (0x104..0x133) into four rows of tile data, a nibble to a doubled byte written on
// two rows (the second bit plane left at 0), from tile 1 on; its registered mark becomes tile 25;
// map row 8 shows tiles 1..12 at columns 4..15 with the mark at column 16, row 9 tiles 13..24
// (the boot program's documented layout; the scroll it ends with is 0). TODO: unverified that
// the colour boot program leaves video RAM clear for a colour cartridge; it is taken so.
#include "gameboy/boot_state.h"

#include <cstdint>

#include "gameboy/machine.h"

namespace {

constexpr int kLogoFirst = 0x104, kLogoBytes = 48;
constexpr int kHeaderChecksum = 0x14D;
constexpr int kLogoTileData = 0x0010;  // tile 1, as a video-RAM offset
constexpr int kMarkTile = 25;
constexpr uint8_t kMark[8] = {0x3C, 0x42, 0xB9, 0xA5, 0xB9, 0xA5, 0x42, 0x3C};
constexpr int kMapRow8 = 0x1800 + 8 * 32, kMapRow9 = 0x1800 + 9 * 32;
constexpr int kLogoColumn = 4, kLogoTilesPerRow = 12;

// DIV's 16-bit counter at the hand-over, and the LCD's line and dot then (the boot program
// switches the LCD on itself, so its phase is fixed). Measured against a reference emulator:
// DIV, LY and STAT read at 0x100, and DIV, TIMA and STAT after waits timed from there (the
// colour model's dot to within some 60 dots).
constexpr uint16_t kMonoCounter = 0xABCC, kColourCounter = 0x1EA0;
constexpr int32_t kMonoLine = 0, kMonoDot = 0;
constexpr int32_t kColourLine = 144, kColourDot = 180;
// The colour boot program leaves every background colour white.
constexpr uint16_t kColourBackground = 0x7FFF;
constexpr int kBackgroundColours = 32;

struct Registers {
  uint8_t a, f, b, c, d, e, h, l;
};
// Flags of the monochrome hand-over: Z set, H and C set unless the header checksum is 0.
constexpr Registers kMono = {0x01, 0xB0, 0x00, 0x13, 0x00, 0xD8, 0x01, 0x4D};
constexpr Registers kColour = {0x11, 0x80, 0x00, 0x00, 0xFF, 0x56, 0x00, 0x0D};

struct IoValue {
  uint16_t address;
  uint8_t value;
};
// The I/O bytes that differ from the reset's: SC $7E, TIMA and TMA $00, TAC $F8, SCY, SCX and
// LYC $00, BGP $FC, OBP0 and OBP1 $FF, WY and WX $00; besides them IF $E1, LCDC $91, STAT $85
// (its mode and coincidence bits are the LCD's own) and IE $00.
constexpr IoValue kIo[] = {{0xFF02, 0x7E}, {0xFF05, 0x00}, {0xFF06, 0x00}, {0xFF07, 0xF8},
                           {0xFF42, 0x00}, {0xFF43, 0x00}, {0xFF45, 0x00}, {0xFF47, 0xFC},
                           {0xFF48, 0xFF}, {0xFF49, 0xFF}, {0xFF4A, 0x00}, {0xFF4B, 0x00}};
constexpr uint8_t kIfAfterBoot = 0xE1;
constexpr uint8_t kStatAfterBoot = 0x85;  // only the enable bits (none) are kept
constexpr uint8_t kLcdcAfterBoot = 0x91;

// A nibble's four bits, each twice: the boot program's horizontal doubling.
uint8_t Doubled(int nibble) {
  uint8_t out = 0;
  for (int bit = 3; bit >= 0; --bit) out = static_cast<uint8_t>(out << 2 | ((nibble >> bit) & 1) * 3);
  return out;
}

void PutLogo(GbMachine& m) {
  uint8_t* vram = m.cartridge.vram;
  const uint8_t* rom = m.cartridge.romBanks;
  int out = kLogoTileData;
  for (int i = 0; i < kLogoBytes; ++i) {
    for (int nibble : {rom[kLogoFirst + i] >> 4, rom[kLogoFirst + i] & 15}) {
      vram[out] = vram[out + 2] = Doubled(nibble);
      out += 4;
    }
  }
  for (int row = 0; row < 8; ++row) vram[16 * kMarkTile + 2 * row] = kMark[row];
  for (int i = 0; i < kLogoTilesPerRow; ++i) {
    vram[kMapRow8 + kLogoColumn + i] = static_cast<uint8_t>(1 + i);
    vram[kMapRow9 + kLogoColumn + i] = static_cast<uint8_t>(1 + kLogoTilesPerRow + i);
  }
  vram[kMapRow8 + kLogoColumn + kLogoTilesPerRow] = kMarkTile;
}

}  // namespace

void GbFullPostBoot(GbMachine& m) {
  bool colour = (m.cartridge.cartFlags & kGbCartColour) != 0;
  const Registers& r = colour ? kColour : kMono;
  m.cpu.r[kGbRegA] = r.a;
  m.cpu.r[kGbRegB] = r.b;
  m.cpu.r[kGbRegC] = r.c;
  m.cpu.r[kGbRegD] = r.d;
  m.cpu.r[kGbRegE] = r.e;
  m.cpu.r[kGbRegH] = r.h;
  m.cpu.r[kGbRegL] = r.l;
  uint8_t f = r.f;
  if (!colour && m.cartridge.romBanks[kHeaderChecksum] == 0) f = 0x80;
  GbCpuUnpackFlags(m, f);
  m.cpu.SP = 0xFFFE;
  m.cpu.PC = 0x0100;
  m.cpu.IF = kIfAfterBoot;
  m.cpu.IE = 0;
  for (const IoValue& io : kIo) {
    if (io.address >= 0xFF40)
      m.lcd.lcdRegs[io.address & 63] = io.value;
    else
      m.bus.ioRegs[io.address & (kGbIoRegsSize - 1)] = io.value;
  }
  m.lcd.lcdRegs[kGbLcdc] = kLcdcAfterBoot;
  m.lcd.lcdRegs[kGbStat] = kStatAfterBoot & 0x78;
  if (!colour) PutLogo(m);
  if (colour) {
    for (int i = 0; i < kBackgroundColours; ++i) m.lcd.paletteRam[i] = kColourBackground;
  }
  GbFullTimerPlace(m, colour ? kColourCounter : kMonoCounter);
  GbFullLcdPlace(m, colour ? kColourLine : kMonoLine, colour ? kColourDot : kMonoDot);
}
