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
#include "gameboy/bus.h"
#include "platform/files.h"

GbOptionsState GbOptions;
GbCartridgeState GbCartridge;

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

uint8_t* RomPage(int32_t bank, int quarter) {
  return GbCartridge.GbRomBanks + static_cast<std::size_t>(bank) * kGbRomBankSize +
         quarter * kGbPageSize;
}
uint8_t* RamPage(int32_t bank, int half) {
  return GbCartridge.GbRamBanks + static_cast<std::size_t>(bank) * kGbRamBankSize +
         half * kGbPageSize;
}

void MapRom(int page, int32_t bank) {
  for (int quarter = 0; quarter < 4; ++quarter)
    GbBus.GbPageTable[page + quarter] = RomPage(bank, quarter);
}

void MapVram(int bank) {
  GbBus.GbPageTable[0x8] = GbCartridge.GbVram + bank * kGbVramBankSize;
  GbBus.GbPageTable[0x9] = GbCartridge.GbVram + bank * kGbVramBankSize + kGbPageSize;
}

bool Colour() { return (GbCartridge.GbCartFlags & kGbCartColour) != 0; }

// Reads the ROM after bank 0; a file shorter than its header promises fails the load.
int32_t ReadRom(std::FILE* file, const uint8_t* firstBank) {
  GbCartridge.GbRomBanks =
      Allocate(static_cast<std::size_t>(GbCartridge.GbRomBankCount) * kGbRomBankSize);
  if (GbCartridge.GbRomBanks == nullptr) return -1;
  std::memcpy(GbCartridge.GbRomBanks, firstBank, kGbRomBankSize);
  std::size_t rest = static_cast<std::size_t>(GbCartridge.GbRomBankCount - 1) * kGbRomBankSize;
  return std::fread(GbCartridge.GbRomBanks + kGbRomBankSize, 1, rest, file) == rest ? 0 : -1;
}

void ReadSaveFile(const char* path) {
  GbCartridge.GbSavWriteDisabled = BuildSiblingName(GbCartridge.GbSavName, path, ".sav");
  std::FILE* file = PlatformOpenFile(GbCartridge.GbSavName, "rb");
  if (file == nullptr) return;
  LogPrintf("  Reading %s\n", GbCartridge.GbSavName);
  for (int32_t bank = 0; bank < GbCartridge.GbRamBankCount; ++bank) {
    if (std::fread(RamPage(bank, 0), 1, kGbRamBankSize, file) != kGbRamBankSize) break;
  }
  std::fclose(file);
}

void ReadClockFile(const char* path) {
  GbCartridge.GbTimWriteDisabled = BuildSiblingName(GbCartridge.GbTimName, path, ".tim");
  std::FILE* file = PlatformOpenFile(GbCartridge.GbTimName, "rb");
  if (file == nullptr) return;
  LogPrintf("  Reading %s\n", GbCartridge.GbTimName);
  for (int reg = 0; reg < kGbClockRegisters; ++reg) {
    int c = std::fgetc(file);
    GbClockWrite(reg, c == EOF ? 0 : static_cast<uint8_t>(c));
  }
  std::fclose(file);
}

void WriteBatteryFiles() {
  if (GbCartridge.GbHasBattery && GbCartridge.GbSavWriteDisabled == 0 &&
      GbCartridge.GbRamBanks != nullptr) {
    std::FILE* file = PlatformOpenFile(GbCartridge.GbSavName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", GbCartridge.GbSavName);
      std::fwrite(GbCartridge.GbRamBanks, kGbRamBankSize,
                  static_cast<std::size_t>(GbCartridge.GbRamBankCount), file);
      std::fclose(file);
    }
  }
  if (GbCartridge.GbHasClock && GbCartridge.GbTimWriteDisabled == 0 &&
      GbCartridge.GbClockPages != nullptr) {
    std::FILE* file = PlatformOpenFile(GbCartridge.GbTimName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", GbCartridge.GbTimName);
      for (int reg = 0; reg < kGbClockRegisters; ++reg) std::fputc(GbClockRead(reg), file);
      std::fclose(file);
    }
  }
}

void Release(uint8_t*& memory) {
  std::free(memory);
  memory = nullptr;
}

}  // namespace

// Runs on a cleared machine (GbClearMachine), which holds no memory.
int32_t GbLoadCartridge(const char* path) {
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
  GbCartridge.GbRomBankCount = RomBanksOfCode(firstBank[kHeaderRomSize]);
  GbCartridge.GbRamBankCount = RamBanksOfCode(firstBank[kHeaderRamSize]);
  GbCartridge.GbCartFlags = GbOptions.GbModeOptions;

  GbCartridge.GbVram = Allocate(2 * kGbVramBankSize);
  GbCartridge.GbWram = Allocate(kGbWramSize);
  if (GbCartridge.GbVram == nullptr || GbCartridge.GbWram == nullptr) {
    std::fclose(file);
    return -1;
  }

  LogPrintf("  Allocate %d x 16k ROM Bank ", GbCartridge.GbRomBankCount);
  if (ReadRom(file, firstBank.data()) != 0) {
    std::fclose(file);
    return -1;
  }
  LogLine(" Ok");

  LogPrintf("  Allocate %d x 8k RAM Bank ", GbCartridge.GbRamBankCount);
  GbCartridge.GbRamBanks =
      Allocate(static_cast<std::size_t>(GbCartridge.GbRamBankCount) * kGbRamBankSize);
  if (GbCartridge.GbRamBanks == nullptr) {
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
  GbCartridge.GbCartTypeCode = type;
  GbCartridge.GbCartController = cart->controller;
  GbCartridge.GbCartRumble = cart->rumble;
  GbCartridge.GbHasBattery = cart->battery;
  GbCartridge.GbHasClock = cart->clock;

  if (GbCartridge.GbHasBattery) ReadSaveFile(path);
  if (GbCartridge.GbHasClock) {
    GbCartridge.GbClockPages = Allocate(static_cast<std::size_t>(kGbClockRegisters) * kGbPageSize);
    if (GbCartridge.GbClockPages == nullptr) return -1;
    ReadClockFile(path);
  }
  GbMapReset();
  return 0;
}

void GbMapReset() {
  GbCartridge.GbCartFlags = GbOptions.GbModeOptions;
  if ((GbCartridge.GbRomBanks[kHeaderColour] & 0x80) == 0)
    GbCartridge.GbCartFlags &= ~kGbCartColour;
  if (GbCartridge.GbRomBanks[kHeaderSuper] != kSuperFlag)
    GbCartridge.GbCartFlags &= ~kGbCartSuperFrame;

  MapRom(0x0, 0);
  MapRom(0x4, 1 % GbCartridge.GbRomBankCount);
  MapVram(0);
  GbBus.GbPageTable[0xA] = RamPage(0, 0);
  GbBus.GbPageTable[0xB] = RamPage(0, 1);
  GbBus.GbPageTable[0xC] = GbCartridge.GbWram;
  GbBus.GbPageTable[0xD] = GbCartridge.GbWram + kGbPageSize;
  GbBus.GbPageTable[0xE] = GbCartridge.GbWram;  // the echo area
  GbBus.GbPageTable[0xF] = GbCartridge.GbWram + kGbPageSize;

  GbCartridge.GbMbcMode = GbCartridge.GbRomBankHigh = GbCartridge.GbRomBankLow =
      GbCartridge.GbWramBank = GbCartridge.GbClockSelect = 0;
  GbMbcSelectWriter();
}

void GbFreeMemory() {
  WriteBatteryFiles();
  Release(GbCartridge.GbVram);
  Release(GbCartridge.GbWram);
  Release(GbCartridge.GbRomBanks);
  Release(GbCartridge.GbRamBanks);
  Release(GbCartridge.GbClockPages);
  GbCartridge.GbHasBattery = GbCartridge.GbHasClock = false;
  for (uint8_t*& page : GbBus.GbPageTable) page = nullptr;
}

// Bank numbers wrap at the cartridge's size; they are taken as unsigned because a state file
// can hand in any register value.
void GbSelectRomBank(int32_t bank) {
  MapRom(0x4, static_cast<int32_t>(static_cast<uint32_t>(bank) %
                                   static_cast<uint32_t>(GbCartridge.GbRomBankCount)));
}

void GbSelectRamBank(int32_t bank) {
  GbCartridge.GbClockSelect = 0;
  auto mapped = static_cast<int32_t>(static_cast<uint32_t>(bank) %
                                     static_cast<uint32_t>(GbCartridge.GbRamBankCount));
  GbBus.GbPageTable[0xA] = RamPage(mapped, 0);
  GbBus.GbPageTable[0xB] = RamPage(mapped, 1);
}

void GbSelectClock(int32_t reg) {
  if (!GbCartridge.GbHasClock || reg < 0 || reg >= kGbClockRegisters) return;
  GbBus.GbPageTable[0xA] = GbBus.GbPageTable[0xB] = GbCartridge.GbClockPages + reg * kGbPageSize;
  GbCartridge.GbClockSelect = reg + 8;
}

// A clock register is a whole page of one value, so a write fills the page.
void GbCartRamWrite(uint16_t address, uint8_t value) {
  if (GbCartridge.GbClockSelect == 0) {
    GbBus.GbPageTable[address >> 12][address & 0xFFF] = value;
  } else {
    GbClockWrite(GbCartridge.GbClockSelect - 8, value);
  }
}

void GbVramBankSelect(uint8_t value) {
  if (Colour()) MapVram(value & 1);
}

void GbWramBankSelect(uint8_t value) {
  if (!Colour()) return;
  GbCartridge.GbWramBank = value & 7;
  GbBus.GbPageTable[0xD] =
      GbCartridge.GbWram + (GbCartridge.GbWramBank == 0 ? 1 : GbCartridge.GbWramBank) * kGbPageSize;
}

uint8_t GbWramBankRead() { return static_cast<uint8_t>(GbCartridge.GbWramBank); }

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

int32_t SlotOfPage(const uint8_t* page) {
  if (Inside(page, GbCartridge.GbClockPages, kGbClockRegisters * kGbPageSize)) {
    return kClockSlots + static_cast<int32_t>((page - GbCartridge.GbClockPages) / kGbPageSize);
  }
  if (Inside(page, GbCartridge.GbRomBanks,
             static_cast<std::size_t>(GbCartridge.GbRomBankCount) * kGbRomBankSize)) {
    auto index = static_cast<int32_t>((page - GbCartridge.GbRomBanks) / kGbPageSize);  // 4 per bank
    return index < 4 * kLowRomBanks ? index : kHighRomSlots + index - 4 * kLowRomBanks;
  }
  if (Inside(page, GbCartridge.GbRamBanks,
             static_cast<std::size_t>(GbCartridge.GbRamBankCount) * kGbRamBankSize)) {
    return kRamSlots + static_cast<int32_t>((page - GbCartridge.GbRamBanks) / kGbPageSize);
  }
  if (Inside(page, GbCartridge.GbVram, 2 * kGbVramBankSize)) {
    return kVramSlots + static_cast<int32_t>((page - GbCartridge.GbVram) / kGbPageSize);
  }
  if (Inside(page, GbCartridge.GbWram, kGbWramSize)) {
    return kWramSlots + static_cast<int32_t>((page - GbCartridge.GbWram) / kGbPageSize);
  }
  return 0;
}

uint8_t* PageOfSlot(uint32_t slot) {
  auto page = [](uint8_t* base, uint32_t index, uint32_t count) -> uint8_t* {
    return base != nullptr && index < count ? base + static_cast<std::size_t>(index) * kGbPageSize
                                            : nullptr;
  };
  if (slot >= kSlotEnd) return nullptr;
  if (GbCartridge.GbHasClock && slot >= kClockSlots && slot < kClockSlots + kGbClockRegisters) {
    return page(GbCartridge.GbClockPages, slot - kClockSlots, kGbClockRegisters);
  }
  if (slot < kRamSlots)
    return page(GbCartridge.GbRomBanks, slot,
                static_cast<uint32_t>(GbCartridge.GbRomBankCount) * 4);
  if (slot < kVramSlots) {
    return page(GbCartridge.GbRamBanks, slot - kRamSlots,
                static_cast<uint32_t>(GbCartridge.GbRamBankCount) * 2);
  }
  if (slot < kWramSlots) return page(GbCartridge.GbVram, slot - kVramSlots, 4);
  if (slot < kHighRomSlots) return page(GbCartridge.GbWram, slot - kWramSlots, 8);
  return page(GbCartridge.GbRomBanks, slot - kHighRomSlots + 4 * kLowRomBanks,
              static_cast<uint32_t>(GbCartridge.GbRomBankCount) * 4);
}

}  // namespace

void GbMemorySerialize(StateIo& io) {
  io.Tag(kMemoryTag);
  io.Block(GbCartridge.GbRamBanks,
           static_cast<std::size_t>(GbCartridge.GbRamBankCount) * kGbRamBankSize);
  io.Block(GbCartridge.GbVram, 2 * kGbVramBankSize);
  io.Block(GbCartridge.GbWram, kGbWramSize);
  // The map changes only once every slot is known to name a page.
  uint8_t* pages[16];
  for (int i = 0; i < 16; ++i) {
    auto slot = static_cast<uint32_t>(SlotOfPage(GbBus.GbPageTable[i]));
    io.U32(slot);
    pages[i] = PageOfSlot(slot);
    if (io.Loading() && pages[i] == nullptr) io.Refuse();
  }
  if (io.Loading() && io.Ok()) std::copy(std::begin(pages), std::end(pages), GbBus.GbPageTable);
  for (int32_t* field : {&GbCartridge.GbMbcMode, &GbCartridge.GbRomBankHigh,
                         &GbCartridge.GbRomBankLow, &GbCartridge.GbWramBank}) {
    io.U32(*field);
  }
  // The clock register that cartridge-RAM writes fill: only a register that exists.
  int32_t clockSelect = GbCartridge.GbClockSelect;
  io.U32(clockSelect);
  if (io.Loading() && clockSelect != 0 &&
      (!GbCartridge.GbHasClock || clockSelect < 8 || clockSelect >= 8 + kGbClockRegisters)) {
    io.Refuse();
  }
  if (io.Loading() && io.Ok()) GbCartridge.GbClockSelect = clockSelect;
  if (!GbCartridge.GbHasClock) return;
  for (int reg = 0; reg < kGbClockRegisters; ++reg) {
    uint8_t value = GbClockRead(reg);
    io.U8(value);
    if (io.Loading() && io.Ok()) GbClockWrite(reg, value);
  }
}
