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

int32_t GbModeOptions = kGbCartColour;
int32_t GbCartFlags;
int32_t GbCartTypeCode;
GbController GbCartController;
bool GbCartRumble;
int32_t GbRomBankCount, GbRamBankCount;
uint8_t* GbRom;
uint8_t* GbRam;
uint8_t* GbVram;
uint8_t* GbWram;
uint8_t* GbClockPages;
bool GbHasBattery, GbHasClock;
int32_t GbMbcMode, GbRomBankHigh, GbRomBankLow, GbWramBank, GbClockSelect;
int32_t GbClockFrames;
char GbSavName[kEmuPathSize];
char GbTimName[kEmuPathSize];
int32_t GbSavWriteDisabled = -1, GbTimWriteDisabled = -1;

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
  return GbRom + static_cast<std::size_t>(bank) * kGbRomBankSize + quarter * kGbPageSize;
}
uint8_t* RamPage(int32_t bank, int half) {
  return GbRam + static_cast<std::size_t>(bank) * kGbRamBankSize + half * kGbPageSize;
}

void MapRom(int page, int32_t bank) {
  for (int quarter = 0; quarter < 4; ++quarter) GbPageTable[page + quarter] = RomPage(bank, quarter);
}

void MapVram(int bank) {
  GbPageTable[0x8] = GbVram + bank * kGbVramBankSize;
  GbPageTable[0x9] = GbVram + bank * kGbVramBankSize + kGbPageSize;
}

bool Colour() { return (GbCartFlags & kGbCartColour) != 0; }

// Reads the ROM after bank 0; a file shorter than its header promises fails the load.
int32_t ReadRom(std::FILE* file, const uint8_t* firstBank) {
  GbRom = Allocate(static_cast<std::size_t>(GbRomBankCount) * kGbRomBankSize);
  if (GbRom == nullptr) return -1;
  std::memcpy(GbRom, firstBank, kGbRomBankSize);
  std::size_t rest = static_cast<std::size_t>(GbRomBankCount - 1) * kGbRomBankSize;
  return std::fread(GbRom + kGbRomBankSize, 1, rest, file) == rest ? 0 : -1;
}

void ReadSaveFile(const char* path) {
  GbSavWriteDisabled = BuildSiblingName(GbSavName, path, ".sav");
  std::FILE* file = std::fopen(GbSavName, "rb");
  if (file == nullptr) return;
  LogPrintf("  Reading %s\n", GbSavName);
  for (int32_t bank = 0; bank < GbRamBankCount; ++bank) {
    if (std::fread(RamPage(bank, 0), 1, kGbRamBankSize, file) != kGbRamBankSize) break;
  }
  std::fclose(file);
}

void ReadClockFile(const char* path) {
  GbTimWriteDisabled = BuildSiblingName(GbTimName, path, ".tim");
  std::FILE* file = std::fopen(GbTimName, "rb");
  if (file == nullptr) return;
  LogPrintf("  Reading %s\n", GbTimName);
  for (int reg = 0; reg < kGbClockRegisters; ++reg) {
    int c = std::fgetc(file);
    GbClockWrite(reg, c == EOF ? 0 : static_cast<uint8_t>(c));
  }
  std::fclose(file);
}

void WriteBatteryFiles() {
  if (GbHasBattery && GbSavWriteDisabled == 0 && GbRam != nullptr) {
    std::FILE* file = std::fopen(GbSavName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", GbSavName);
      std::fwrite(GbRam, kGbRamBankSize, static_cast<std::size_t>(GbRamBankCount), file);
      std::fclose(file);
    }
  }
  if (GbHasClock && GbTimWriteDisabled == 0 && GbClockPages != nullptr) {
    std::FILE* file = std::fopen(GbTimName, "wb");
    if (file != nullptr) {
      LogPrintf("  Writing %s\n", GbTimName);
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

int32_t GbLoadCartridge(const char* path) {
  GbFreeMemory();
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
  GbRomBankCount = RomBanksOfCode(firstBank[kHeaderRomSize]);
  GbRamBankCount = RamBanksOfCode(firstBank[kHeaderRamSize]);
  GbCartFlags = GbModeOptions;

  GbVram = Allocate(2 * kGbVramBankSize);
  GbWram = Allocate(kGbWramSize);
  if (GbVram == nullptr || GbWram == nullptr) {
    std::fclose(file);
    return -1;
  }

  LogPrintf("  Allocate %d x 16k ROM Bank ", GbRomBankCount);
  if (ReadRom(file, firstBank.data()) != 0) {
    std::fclose(file);
    return -1;
  }
  LogLine(" Ok");

  LogPrintf("  Allocate %d x 8k RAM Bank ", GbRamBankCount);
  GbRam = Allocate(static_cast<std::size_t>(GbRamBankCount) * kGbRamBankSize);
  if (GbRam == nullptr) {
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
  GbCartTypeCode = type;
  GbCartController = cart->controller;
  GbCartRumble = cart->rumble;
  GbHasBattery = cart->battery;
  GbHasClock = cart->clock;

  if (GbHasBattery) ReadSaveFile(path);
  if (GbHasClock) {
    GbClockPages = Allocate(static_cast<std::size_t>(kGbClockRegisters) * kGbPageSize);
    if (GbClockPages == nullptr) return -1;
    ReadClockFile(path);
  }
  GbMapReset();
  return 0;
}

void GbMapReset() {
  GbCartFlags = GbModeOptions;
  if ((GbRom[kHeaderColour] & 0x80) == 0) GbCartFlags &= ~kGbCartColour;
  if (GbRom[kHeaderSuper] != kSuperFlag) GbCartFlags &= ~kGbCartSuperFrame;

  MapRom(0x0, 0);
  MapRom(0x4, 1 % GbRomBankCount);
  MapVram(0);
  GbPageTable[0xA] = RamPage(0, 0);
  GbPageTable[0xB] = RamPage(0, 1);
  GbPageTable[0xC] = GbWram;
  GbPageTable[0xD] = GbWram + kGbPageSize;
  GbPageTable[0xE] = GbWram;  // the echo area
  GbPageTable[0xF] = GbWram + kGbPageSize;

  GbMbcMode = GbRomBankHigh = GbRomBankLow = GbWramBank = GbClockSelect = 0;
  GbMbcSelectWriter();
}

void GbFreeMemory() {
  WriteBatteryFiles();
  Release(GbVram);
  Release(GbWram);
  Release(GbRom);
  Release(GbRam);
  Release(GbClockPages);
  GbHasBattery = GbHasClock = false;
  for (uint8_t*& page : GbPageTable) page = nullptr;
}

// Bank numbers wrap at the cartridge's size; they are taken as unsigned because a state file
// can hand in any register value.
void GbSelectRomBank(int32_t bank) {
  MapRom(0x4, static_cast<int32_t>(static_cast<uint32_t>(bank) % static_cast<uint32_t>(GbRomBankCount)));
}

void GbSelectRamBank(int32_t bank) {
  GbClockSelect = 0;
  auto mapped = static_cast<int32_t>(static_cast<uint32_t>(bank) % static_cast<uint32_t>(GbRamBankCount));
  GbPageTable[0xA] = RamPage(mapped, 0);
  GbPageTable[0xB] = RamPage(mapped, 1);
}

void GbSelectClock(int32_t reg) {
  if (!GbHasClock || reg < 0 || reg >= kGbClockRegisters) return;
  GbPageTable[0xA] = GbPageTable[0xB] = GbClockPages + reg * kGbPageSize;
  GbClockSelect = reg + 8;
}

// A clock register is a whole page of one value, so a write fills the page.
void GbCartRamWrite(uint16_t address, uint8_t value) {
  if (GbClockSelect == 0) {
    GbPageTable[address >> 12][address & 0xFFF] = value;
  } else {
    GbClockWrite(GbClockSelect - 8, value);
  }
}

void GbVramBankSelect(uint8_t value) {
  if (Colour()) MapVram(value & 1);
}

void GbWramBankSelect(uint8_t value) {
  if (!Colour()) return;
  GbWramBank = value & 7;
  GbPageTable[0xD] = GbWram + (GbWramBank == 0 ? 1 : GbWramBank) * kGbPageSize;
}

uint8_t GbWramBankRead() { return static_cast<uint8_t>(GbWramBank); }
