// Loading a GAMEBOY image, its battery files, and the bank primitives over the page table.
// Every bank lives in one allocation per memory kind; switching a bank only rewrites page
// pointers, never copies bytes.
#include "gameboy/cartridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/log.h"
#include "gameboy/bus.h"

GbOptionsState GbOptions;
GbCartridgeState GbCartridge;

namespace {

// Header bytes of the first bank.
constexpr int kHeaderColour = 0x143;      // bit 7: colour cartridge
constexpr int kHeaderSuper = 0x146;       // 3: Super GAMEBOY functions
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
  return GbCartridge.GbRamBanks + static_cast<std::size_t>(bank) * kGbRamBankSize + half * kGbPageSize;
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
  std::FILE* file = std::fopen(GbCartridge.GbSavName, "rb");
  if (file == nullptr) return;
  LogPrintf("  Reading %s\n", GbCartridge.GbSavName);
  for (int32_t bank = 0; bank < GbCartridge.GbRamBankCount; ++bank) {
    if (std::fread(RamPage(bank, 0), 1, kGbRamBankSize, file) != kGbRamBankSize) break;
  }
  std::fclose(file);
}

void ReadClockFile(const char* path) {
  GbCartridge.GbTimWriteDisabled = BuildSiblingName(GbCartridge.GbTimName, path, ".tim");
  std::FILE* file = std::fopen(GbCartridge.GbTimName, "rb");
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
    std::FILE* file = std::fopen(GbCartridge.GbSavName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", GbCartridge.GbSavName);
      std::fwrite(GbCartridge.GbRamBanks, kGbRamBankSize,
                  static_cast<std::size_t>(GbCartridge.GbRamBankCount), file);
      std::fclose(file);
    }
  }
  if (GbCartridge.GbHasClock && GbCartridge.GbTimWriteDisabled == 0 &&
      GbCartridge.GbClockPages != nullptr) {
    std::FILE* file = std::fopen(GbCartridge.GbTimName, "wb");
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
  std::FILE* file = std::fopen(path, "rb");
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
  if ((GbCartridge.GbRomBanks[kHeaderColour] & 0x80) == 0) GbCartridge.GbCartFlags &= ~kGbCartColour;
  if (GbCartridge.GbRomBanks[kHeaderSuper] != kSuperFlag) GbCartridge.GbCartFlags &= ~kGbCartSuperFrame;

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
