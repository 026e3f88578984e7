// Loading a GAMEBOY image, its battery files, the bank primitives over the page table, and
// the state chunk of the memories. Every bank lives in one allocation per memory kind;
// switching a bank only rewrites page pointers, never copies bytes.
#include "gameboy/cartridge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "driver/log.h"
#include "driver/state.h"
#include "gameboy/machine.h"
#include "platform/files.h"


namespace {

// Header bytes of the first bank.
constexpr int kHeaderColour = 0x143;  // bit 7: colour cartridge
constexpr int kHeaderSuper = 0x146;   // 3: Super GAMEBOY functions
constexpr int kHeaderType = 0x147;
constexpr int kHeaderRomSize = 0x148;
constexpr int kHeaderRamSize = 0x149;
constexpr uint8_t kSuperFlag = 3;

int32_t RomBanksOfCode(uint8_t code) {
  if (code <= 8) return 2 << code;
  if (code == 0x52) return 72;
  if (code == 0x53) return 80;
  if (code == 0x54) return 96;
  return 2;
}

int32_t RamBanksOfCode(uint8_t code) {
  if (code == 3) return 4;
  if (code == 4) return 16;
  return 1;
}

uint8_t* Allocate(std::size_t bytes) { return static_cast<uint8_t*>(std::calloc(bytes, 1)); }

uint8_t* RomPage(GbMachine& m, int32_t bank, int quarter) {
  return m.cartridge.romBanks + static_cast<std::size_t>(bank) * kGbRomBankSize +
         quarter * kGbPageSize;
}
uint8_t* RamPage(GbMachine& m, int32_t bank, int half) {
  return m.cartridge.ramBanks + static_cast<std::size_t>(bank) * kGbRamBankSize +
         half * kGbPageSize;
}

void MapRom(GbMachine& m, int page, int32_t bank) {
  for (int quarter = 0; quarter < 4; ++quarter)
    m.bus.pageTable[page + quarter] = RomPage(m, bank, quarter);
}

void MapVram(GbMachine& m, int bank) {
  m.bus.pageTable[0x8] = m.cartridge.vram + bank * kGbVramBankSize;
  m.bus.pageTable[0x9] = m.cartridge.vram + bank * kGbVramBankSize + kGbPageSize;
}

bool Colour(GbMachine& m) { return (m.cartridge.cartFlags & kGbCartColour) != 0; }

// Reads the ROM after bank 0; a file shorter than its header promises fails the load.
int32_t ReadRom(GbMachine& m, std::FILE* file, const uint8_t* firstBank) {
  m.cartridge.romBanks =
      Allocate(static_cast<std::size_t>(m.cartridge.romBankCount) * kGbRomBankSize);
  if (m.cartridge.romBanks == nullptr) return -1;
  std::memcpy(m.cartridge.romBanks, firstBank, kGbRomBankSize);
  std::size_t rest = static_cast<std::size_t>(m.cartridge.romBankCount - 1) * kGbRomBankSize;
  return std::fread(m.cartridge.romBanks + kGbRomBankSize, 1, rest, file) == rest ? 0 : -1;
}

void ReadSaveFile(GbMachine& m, const char* path) {
  m.cartridge.savWriteDisabled = BuildSiblingName(m.cartridge.savName, path, ".sav");
  std::FILE* file = PlatformOpenFile(m.cartridge.savName, "rb");
  if (file == nullptr) return;
  LogPrintf("  Reading %s\n", m.cartridge.savName);
  for (int32_t bank = 0; bank < m.cartridge.ramBankCount; ++bank) {
    if (std::fread(RamPage(m, bank, 0), 1, kGbRamBankSize, file) != kGbRamBankSize) break;
  }
  std::fclose(file);
}

void ReadClockFile(GbMachine& m, const char* path) {
  m.cartridge.timWriteDisabled = BuildSiblingName(m.cartridge.timName, path, ".tim");
  std::FILE* file = PlatformOpenFile(m.cartridge.timName, "rb");
  if (file == nullptr) return;
  LogPrintf("  Reading %s\n", m.cartridge.timName);
  for (int reg = 0; reg < kGbClockRegisters; ++reg) {
    int c = std::fgetc(file);
    GbClockWrite(m.cartridge, reg, c == EOF ? 0 : static_cast<uint8_t>(c));
  }
  std::fclose(file);
}

void WriteBatteryFiles(GbMachine& m) {
  if (m.cartridge.hasBattery && m.cartridge.savWriteDisabled == 0 &&
      m.cartridge.ramBanks != nullptr) {
    std::FILE* file = PlatformOpenFile(m.cartridge.savName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", m.cartridge.savName);
      std::fwrite(m.cartridge.ramBanks, kGbRamBankSize,
                  static_cast<std::size_t>(m.cartridge.ramBankCount), file);
      std::fclose(file);
    }
  }
  if (m.cartridge.hasClock && m.cartridge.timWriteDisabled == 0 &&
      m.cartridge.clockPages != nullptr) {
    std::FILE* file = PlatformOpenFile(m.cartridge.timName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", m.cartridge.timName);
      for (int reg = 0; reg < kGbClockRegisters; ++reg)
        std::fputc(GbClockRead(m.cartridge, reg), file);
      std::fclose(file);
    }
  }
}

void Release(uint8_t*& memory) {
  std::free(memory);
  memory = nullptr;
}

}  // namespace

// Runs on a fresh machine, which holds no memory.
int32_t GbLoadCartridge(GbMachine& m, const char* path) {
  LogPrintf("  Opening %s\n", path);
  std::FILE* file = PlatformOpenFile(path, "rb");
  if (file == nullptr) return -1;

  LogLine("  Reading Header");
  // Bank 0 holds the header, which says how large the whole ROM is.
  std::vector<uint8_t> firstBank(kGbRomBankSize);
  if (std::fread(firstBank.data(), 1, kGbRomBankSize, file) != kGbRomBankSize) {
    std::fclose(file);
    return -1;
  }
  uint8_t type = firstBank[kHeaderType];
  m.cartridge.romBankCount = RomBanksOfCode(firstBank[kHeaderRomSize]);
  m.cartridge.ramBankCount = RamBanksOfCode(firstBank[kHeaderRamSize]);
  m.cartridge.cartFlags = m.options.GbModeOptions;

  m.cartridge.vram = Allocate(2 * kGbVramBankSize);
  m.cartridge.wram = Allocate(kGbWramSize);
  if (m.cartridge.vram == nullptr || m.cartridge.wram == nullptr) {
    std::fclose(file);
    return -1;
  }

  LogPrintf("  Allocate %d x 16k ROM Bank ", m.cartridge.romBankCount);
  if (ReadRom(m, file, firstBank.data()) != 0) {
    std::fclose(file);
    return -1;
  }
  LogLine(" Ok");

  LogPrintf("  Allocate %d x 8k RAM Bank ", m.cartridge.ramBankCount);
  m.cartridge.ramBanks =
      Allocate(static_cast<std::size_t>(m.cartridge.ramBankCount) * kGbRamBankSize);
  if (m.cartridge.ramBanks == nullptr) {
    std::fclose(file);
    return -1;
  }
  LogLine(" Ok");

  LogPrintf("  Closing %s\n", path);
  std::fclose(file);

  LogPrintf("Mapping Memory ( Type %d )\n", type);
  const GbCartType* cart = GbFindCartType(type);
  if (cart == nullptr) {
    LogPrintf("Undefined Mapper Type\n");
    return -1;
  }
  m.cartridge.cartTypeCode = type;
  m.cartridge.cartController = cart->controller;
  m.cartridge.cartRumble = cart->rumble;
  m.cartridge.hasBattery = cart->battery;
  m.cartridge.hasClock = cart->clock;

  if (m.cartridge.hasBattery) ReadSaveFile(m, path);
  if (m.cartridge.hasClock) {
    m.cartridge.clockPages = Allocate(static_cast<std::size_t>(kGbClockRegisters) * kGbPageSize);
    if (m.cartridge.clockPages == nullptr) return -1;
    ReadClockFile(m, path);
  }
  GbMapReset(m);
  return 0;
}

void GbMapReset(GbMachine& m) {
  m.cartridge.cartFlags = m.options.GbModeOptions;
  if ((m.cartridge.romBanks[kHeaderColour] & 0x80) == 0) m.cartridge.cartFlags &= ~kGbCartColour;
  if (m.cartridge.romBanks[kHeaderSuper] != kSuperFlag) m.cartridge.cartFlags &= ~kGbCartSuperFrame;

  MapRom(m, 0x0, 0);
  MapRom(m, 0x4, 1 % m.cartridge.romBankCount);
  MapVram(m, 0);
  m.bus.pageTable[0xA] = RamPage(m, 0, 0);
  m.bus.pageTable[0xB] = RamPage(m, 0, 1);
  m.bus.pageTable[0xC] = m.cartridge.wram;
  m.bus.pageTable[0xD] = m.cartridge.wram + kGbPageSize;
  m.bus.pageTable[0xE] = m.cartridge.wram;  // the echo area
  m.bus.pageTable[0xF] = m.cartridge.wram + kGbPageSize;

  m.cartridge.mbcMode = m.cartridge.romBankHigh = m.cartridge.romBankLow = m.cartridge.wramBank =
      m.cartridge.clockSelect = 0;
  GbMbcSelectWriter(m.cartridge);
}

void GbFreeMemory(GbMachine& m) {
  WriteBatteryFiles(m);
  Release(m.cartridge.vram);
  Release(m.cartridge.wram);
  Release(m.cartridge.romBanks);
  Release(m.cartridge.ramBanks);
  Release(m.cartridge.clockPages);
  m.cartridge.hasBattery = m.cartridge.hasClock = false;
  for (uint8_t*& page : m.bus.pageTable) page = nullptr;
}

// Bank numbers wrap at the cartridge's size; they are taken as unsigned because a state file
// can hand in any register value.
void GbSelectRomBank(GbMachine& m, int32_t bank) {
  MapRom(m, 0x4,
         static_cast<int32_t>(static_cast<uint32_t>(bank) %
                              static_cast<uint32_t>(m.cartridge.romBankCount)));
}

void GbSelectRamBank(GbMachine& m, int32_t bank) {
  m.cartridge.clockSelect = 0;
  auto mapped = static_cast<int32_t>(static_cast<uint32_t>(bank) %
                                     static_cast<uint32_t>(m.cartridge.ramBankCount));
  m.bus.pageTable[0xA] = RamPage(m, mapped, 0);
  m.bus.pageTable[0xB] = RamPage(m, mapped, 1);
}

void GbSelectClock(GbMachine& m, int32_t reg) {
  if (!m.cartridge.hasClock || reg < 0 || reg >= kGbClockRegisters) return;
  m.bus.pageTable[0xA] = m.bus.pageTable[0xB] = m.cartridge.clockPages + reg * kGbPageSize;
  m.cartridge.clockSelect = reg + 8;
}

// A clock register is a whole page of one value, so a write fills the page.
void GbCartRamWrite(GbMachine& m, uint16_t address, uint8_t value) {
  if (m.cartridge.clockSelect == 0) {
    m.bus.pageTable[address >> 12][address & 0xFFF] = value;
  } else {
    GbClockWrite(m.cartridge, m.cartridge.clockSelect - 8, value);
  }
}

void GbVramBankSelect(GbMachine& m, uint8_t value) {
  if (Colour(m)) MapVram(m, value & 1);
}

void GbWramBankSelect(GbMachine& m, uint8_t value) {
  if (!Colour(m)) return;
  m.cartridge.wramBank = value & 7;
  m.bus.pageTable[0xD] =
      m.cartridge.wram + (m.cartridge.wramBank == 0 ? 1 : m.cartridge.wramBank) * kGbPageSize;
}

uint8_t GbWramBankRead(const GbCartridgeState& cartridge) {
  return static_cast<uint8_t>(cartridge.wramBank);
}

// ---- The "GAMEBOY Memory" state chunk: RAM contents, the page table as slot numbers and
// the bank registers. A slot number names one 4 KB page the map can point at:
//
//   0..1023     ROM bank b < 256, quarter q: 4b + q
//   1024..1055  cartridge RAM bank b, half h: 1024 + 2b + h
//   1032..1036  clock register r on clock cartridges (these replace RAM slots no clock
//               cartridge can map: its controller selects RAM banks 0..3 only)
//   1536..1539  video-RAM bank b, half h: 1536 + 2b + h
//   1540..1547  work-RAM bank n: 1540 + n
//   1548..2571  ROM bank b of 256..511, quarter q: 1548 + 4(b - 256) + q
//
// Slot numbers come from a file: one that names no page of the loaded cartridge fails the read.

namespace {

constexpr char kMemoryTag[] = "GAMEBOY Memory";
constexpr int32_t kRamSlots = 1024, kClockSlots = 1032, kVramSlots = 1536, kWramSlots = 1540;
constexpr int32_t kHighRomSlots = 1548, kSlotEnd = 2572;
constexpr int32_t kLowRomBanks = 256;

bool Inside(const uint8_t* page, const uint8_t* base, std::size_t size) {
  return base != nullptr && page >= base && page < base + size;
}

int32_t SlotOfPage(GbMachine& m, const uint8_t* page) {
  if (Inside(page, m.cartridge.clockPages, kGbClockRegisters * kGbPageSize)) {
    return kClockSlots + static_cast<int32_t>((page - m.cartridge.clockPages) / kGbPageSize);
  }
  if (Inside(page, m.cartridge.romBanks,
             static_cast<std::size_t>(m.cartridge.romBankCount) * kGbRomBankSize)) {
    auto index = static_cast<int32_t>((page - m.cartridge.romBanks) / kGbPageSize);  // 4 per bank
    return index < 4 * kLowRomBanks ? index : kHighRomSlots + index - 4 * kLowRomBanks;
  }
  if (Inside(page, m.cartridge.ramBanks,
             static_cast<std::size_t>(m.cartridge.ramBankCount) * kGbRamBankSize)) {
    return kRamSlots + static_cast<int32_t>((page - m.cartridge.ramBanks) / kGbPageSize);
  }
  if (Inside(page, m.cartridge.vram, 2 * kGbVramBankSize)) {
    return kVramSlots + static_cast<int32_t>((page - m.cartridge.vram) / kGbPageSize);
  }
  if (Inside(page, m.cartridge.wram, kGbWramSize)) {
    return kWramSlots + static_cast<int32_t>((page - m.cartridge.wram) / kGbPageSize);
  }
  return 0;
}

uint8_t* PageOfSlot(GbMachine& m, uint32_t slot) {
  auto page = [](uint8_t* base, uint32_t index, uint32_t count) -> uint8_t* {
    return base != nullptr && index < count ? base + static_cast<std::size_t>(index) * kGbPageSize
                                            : nullptr;
  };
  if (slot >= kSlotEnd) return nullptr;
  if (m.cartridge.hasClock && slot >= kClockSlots && slot < kClockSlots + kGbClockRegisters) {
    return page(m.cartridge.clockPages, slot - kClockSlots, kGbClockRegisters);
  }
  if (slot < kRamSlots)
    return page(m.cartridge.romBanks, slot, static_cast<uint32_t>(m.cartridge.romBankCount) * 4);
  if (slot < kVramSlots) {
    return page(m.cartridge.ramBanks, slot - kRamSlots,
                static_cast<uint32_t>(m.cartridge.ramBankCount) * 2);
  }
  if (slot < kWramSlots) return page(m.cartridge.vram, slot - kVramSlots, 4);
  if (slot < kHighRomSlots) return page(m.cartridge.wram, slot - kWramSlots, 8);
  return page(m.cartridge.romBanks, slot - kHighRomSlots + 4 * kLowRomBanks,
              static_cast<uint32_t>(m.cartridge.romBankCount) * 4);
}

}  // namespace

void GbMemorySerialize(GbMachine& m, StateIo& io) {
  io.Tag(kMemoryTag);
  io.Block(m.cartridge.ramBanks,
           static_cast<std::size_t>(m.cartridge.ramBankCount) * kGbRamBankSize);
  io.Block(m.cartridge.vram, 2 * kGbVramBankSize);
  io.Block(m.cartridge.wram, kGbWramSize);
  // The map changes only once every slot is known to name a page.
  uint8_t* pages[16];
  for (int i = 0; i < 16; ++i) {
    auto slot = static_cast<uint32_t>(SlotOfPage(m, m.bus.pageTable[i]));
    io.U32(slot);
    pages[i] = PageOfSlot(m, slot);
    if (io.Loading() && pages[i] == nullptr) io.Refuse();
  }
  if (io.Loading() && io.Ok()) std::copy(std::begin(pages), std::end(pages), m.bus.pageTable);
  for (int32_t* field : {&m.cartridge.mbcMode, &m.cartridge.romBankHigh, &m.cartridge.romBankLow,
                         &m.cartridge.wramBank}) {
    io.U32(*field);
  }
  // The clock register that cartridge-RAM writes fill: only a register that exists.
  int32_t clockSelect = m.cartridge.clockSelect;
  io.U32(clockSelect);
  if (io.Loading() && clockSelect != 0 &&
      (!m.cartridge.hasClock || clockSelect < 8 || clockSelect >= 8 + kGbClockRegisters)) {
    io.Refuse();
  }
  if (io.Loading() && io.Ok()) m.cartridge.clockSelect = clockSelect;
  if (!m.cartridge.hasClock) return;
  for (int reg = 0; reg < kGbClockRegisters; ++reg) {
    uint8_t value = GbClockRead(m.cartridge, reg);
    io.U8(value);
    if (io.Loading() && io.Ok()) GbClockWrite(m.cartridge, reg, value);
  }
}
