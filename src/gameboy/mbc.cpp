// Cartridge types and their bank controllers. A controller only turns register writes into
// bank selects; the selects themselves live in cartridge.cpp. There is no RAM-enable register
// here: cartridge RAM is always reachable.
#include "gameboy/cartridge.h"

#include "gameboy/machine.h"

namespace {

// Type byte 0x147: controller, battery (".sav"), clock (".tim"), rumble (3-bit RAM bank).
constexpr GbCartType kCartTypes[] = {
    {.type = 0x00, .controller = kGbNoController},  // ROM only
    {.type = 0x01, .controller = kGbMbc1},
    {.type = 0x02, .controller = kGbMbc1},                   // with RAM
    {.type = 0x03, .controller = kGbMbc1, .battery = true},  // with RAM and battery
    {.type = 0x05, .controller = kGbMbc2},
    {.type = 0x06, .controller = kGbMbc2, .battery = true},
    {.type = 0x08, .controller = kGbNoController},                          // ROM and RAM
    {.type = 0x09, .controller = kGbNoController, .battery = true},         // ROM, RAM and battery
    {.type = 0x0F, .controller = kGbMbc3, .battery = true, .clock = true},  // clock and battery
    {.type = 0x10, .controller = kGbMbc3, .battery = true, .clock = true},  // clock, RAM, battery
    {.type = 0x11, .controller = kGbMbc3},
    {.type = 0x12, .controller = kGbMbc3},                   // with RAM
    {.type = 0x13, .controller = kGbMbc3, .battery = true},  // with RAM and battery
    {.type = 0x19, .controller = kGbMbc5},
    {.type = 0x1A, .controller = kGbMbc5},                                   // with RAM
    {.type = 0x1B, .controller = kGbMbc5, .battery = true},                  // with RAM and battery
    {.type = 0x1C, .controller = kGbMbc5, .rumble = true},                   // rumble
    {.type = 0x1D, .controller = kGbMbc5, .rumble = true},                   // rumble with RAM
    {.type = 0x1E, .controller = kGbMbc5, .battery = true, .rumble = true},  // rumble, RAM, battery
};

bool InRange(uint16_t address, uint16_t first, uint16_t last) {
  return address >= first && address <= last;
}

// Bank 0 cannot be selected at 0x4000 on the older controllers: it reads as bank 1.
int32_t NotZero(int32_t bank) { return bank == 0 ? 1 : bank; }

void Mbc1Write(GbMachine& m, uint16_t address, uint8_t value) {
  if (InRange(address, 0x2000, 0x3FFF)) {
    m.cartridge.romBankLow = value & 0x1F;
    if (m.cartridge.mbcMode == 1) m.cartridge.romBankHigh = 0;
    GbSelectRomBank(m, NotZero(m.cartridge.romBankLow | m.cartridge.romBankHigh));
  } else if (InRange(address, 0x4000, 0x5FFF)) {
    m.cartridge.romBankHigh = (value & 3) << 5;
    if (m.cartridge.mbcMode == 1)
      GbSelectRamBank(m, value & 3);
    else
      GbSelectRomBank(m, NotZero(m.cartridge.romBankLow | m.cartridge.romBankHigh));
  } else if (InRange(address, 0x6000, 0x7FFF)) {
    m.cartridge.mbcMode = value & 1;
  }
}

void Mbc2Write(GbMachine& m, uint16_t address, uint8_t value) {
  if (InRange(address, 0x2000, 0x3FFF) && (address & 0x0100) != 0) {
    GbSelectRomBank(m, NotZero(value & 0x0F));
  }
}

void Mbc3Write(GbMachine& m, uint16_t address, uint8_t value) {
  if (InRange(address, 0x2000, 0x3FFF)) {
    GbSelectRomBank(m, NotZero(value & 0x7F));
  } else if (InRange(address, 0x4000, 0x5FFF)) {
    if (m.cartridge.hasClock && (value & 0x0F) >= 8)
      GbSelectClock(m, value & 7);
    else
      GbSelectRamBank(m, value & 3);
  }
  // The clock latch at 0x6000..0x7FFF is ignored: the registers always show the running time.
}

void Mbc5Write(GbMachine& m, uint16_t address, uint8_t value) {
  if (InRange(address, 0x2000, 0x2FFF)) {
    m.cartridge.romBankLow = value;
    GbSelectRomBank(m, m.cartridge.romBankLow | m.cartridge.romBankHigh);
  } else if (InRange(address, 0x3000, 0x3FFF)) {
    m.cartridge.romBankHigh = (value & 1) << 8;
    GbSelectRomBank(m, m.cartridge.romBankLow | m.cartridge.romBankHigh);
  } else if (InRange(address, 0x4000, 0x5FFF)) {
    GbSelectRamBank(m, value & (m.cartridge.cartRumble ? 0x07 : 0x0F));
  }
}

}  // namespace

void GbMbcIgnoreWrite(GbMachine&, uint16_t, uint8_t) {}

const GbCartType* GbFindCartType(uint8_t type) {
  for (const GbCartType& cart : kCartTypes) {
    if (cart.type == type) return &cart;
  }
  return nullptr;
}

void GbMbcSelectWriter(GbCartridgeState& cartridge) {
  switch (cartridge.cartController) {
    case kGbMbc1:
      cartridge.mbcWriter = Mbc1Write;
      break;
    case kGbMbc2:
      cartridge.mbcWriter = Mbc2Write;
      break;
    case kGbMbc3:
      cartridge.mbcWriter = Mbc3Write;
      break;
    case kGbMbc5:
      cartridge.mbcWriter = Mbc5Write;
      break;
    default:
      cartridge.mbcWriter = GbMbcIgnoreWrite;
      break;
  }
}

void GbMbcWrite(GbMachine& m, uint16_t address, uint8_t value) {
  m.cartridge.mbcWriter(m, address, value);
}
