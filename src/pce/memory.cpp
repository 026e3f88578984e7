// Card loading and the bank map.
//
// Bank numbers the processor's mapping registers select from:
//   0x00-0xF6, 0xFC-0xFE  card banks, mirrored (see PceMapBanks)
//   0xF7                  battery RAM (8 KB, read from the ".sav" file beside the card)
//   0xF8-0xFB             work RAM (32 KB; zero page and stack are its first 512 bytes)
//   0xFF                  the I/O page; its storage only serves instruction fetches
//
// Every block carries 4 spare bytes after its end: a card bank holds a copy of the next bank's
// first bytes there, so an instruction that runs past the end of a page reads on.
#include "pce/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/log.h"
#include "pce/cpu.h"

PceMemoryState PceMemory;

namespace {

constexpr long kHeaderSize = 512;
constexpr uint8_t kHeaderValidCount = 0x80;
constexpr int32_t kBanksPerMultiplier = 64;
constexpr int kSwitchWindowFirst = 0x40;  // bank numbers the switching scheme replaces
constexpr int kSwitchWindowSize = 64;
constexpr uint16_t kSwitchAddress = 0xFFF0;  // 0xFFF0..0xFFF3 select the window's banks

// Cards of these sizes mirror by groups of 16 banks: entry g gives the 16-bank group that
// bank numbers 16g..16g+15 show. 384 KB cards are built from a 256 KB and a 128 KB chip.
constexpr uint8_t kMirror48[16] = {0, 1, 0, 2, 2, 1, 0, 2, 0, 1, 0, 2, 2, 1, 0, 2};
constexpr uint8_t kMirror64[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
constexpr uint8_t kMirror128[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};

uint8_t* AllocateBlock(std::size_t size) {
  return static_cast<uint8_t*>(std::calloc(size + kPceBankSpare, 1));
}

struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

long FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

int32_t ReadCard(const char* path) {
  LogPrintf("  Opening %s\n", path);
  FileCloser card{std::fopen(path, "rb")};
  if (card.file == nullptr) return -1;
  long size = FileSize(card.file);
  if (size < 0) return -1;

  PceMemory.RomMultiplier = 1;
  if (size % kPceBankSize != 0) {
    LogLine("  Reading Header");
    uint8_t header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, card.file) != kHeaderSize) return -1;
    PceMemory.RomBankCount = header[0];
    int32_t multiplier = header[1] >> 4;
    if (header[0] == kHeaderValidCount && multiplier >= 1 && multiplier <= 4) {
      PceMemory.RomMultiplier = multiplier;
    }
  } else {
    PceMemory.RomBankCount = static_cast<int32_t>(size / kPceBankSize);
  }

  int32_t banks = kBanksPerMultiplier * (PceMemory.RomMultiplier - 1) + PceMemory.RomBankCount;
  if (banks > kPceRomBankListSize) return -1;  // a plain 8 KB-multiple file this large
  LogPrintf("  Allocate %d x 8k Bank Memory ", banks);
  for (int32_t i = 0; i < banks; ++i) {
    uint8_t* bank = AllocateBlock(kPceBankSize);
    if (bank == nullptr) return -1;
    PceMemory.RomBankList[i] = bank;
    PceMemory.banksRead = i + 1;
    if (std::fread(bank, 1, kPceBankSize, card.file) != kPceBankSize) return -1;
    if (i > 0) std::memcpy(PceMemory.RomBankList[i - 1] + kPceBankSize, bank, kPceBankSpare);
  }
  if (PceMemory.RomBankCount == 0) return -1;
  LogLine(" Ok");
  LogPrintf("  Closing %s\n", path);
  return 0;
}

int32_t ReadBatteryRam(const char* path) {
  PceMemory.SaveWriteDisabled = BuildSiblingName(PceMemory.SaveFileName, path, ".sav");
  FileCloser save{std::fopen(PceMemory.SaveFileName, "rb")};
  if (save.file == nullptr) return 0;
  LogPrintf("  Reading %s\n", PceMemory.SaveFileName);
  if (std::fread(PceMemory.BatteryRam, 1, kPceBankSize, save.file) != kPceBankSize) return -1;
  return 0;
}

uint8_t* CardBankFor(int n) {
  int32_t count = PceMemory.RomBankCount;
  const uint8_t* groups = count == 48 ? kMirror48 : count == 64 ? kMirror64
                        : count == 128 ? kMirror128 : nullptr;
  if (groups != nullptr) return PceMemory.RomBankList[16 * groups[n / 16] + n % 16];
  return PceMemory.RomBankList[n % count];
}

void MapBanks() {
  LogLine("Mapping Memory");
  for (int n = 0; n < 256; ++n) PceMemory.BankMap[n] = CardBankFor(n);
  PceMemory.BankMap[kPceBankBattery] = PceMemory.BatteryRam;
  for (int i = 0; i <= kPceBankRamLast - kPceBankRam; ++i) {
    PceMemory.BankMap[kPceBankRam + i] = PceMemory.WorkRam + i * kPceBankSize;
  }
  PceMemory.BankMap[kPceBankIo] = PceMemory.IoSpace;
}

bool AnyNonZero(const uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) return true;
  }
  return false;
}

void WriteBatteryRam() {
  if (PceMemory.BatteryRam == nullptr || PceMemory.SaveWriteDisabled != 0) return;
  if (!AnyNonZero(PceMemory.BatteryRam, kPceBankSize)) return;
  FileCloser save{std::fopen(PceMemory.SaveFileName, "wb")};
  if (save.file == nullptr) return;
  LogPrintf("  Writing %s\n", PceMemory.SaveFileName);
  std::fwrite(PceMemory.BatteryRam, 1, kPceBankSize, save.file);
}

}  // namespace

int32_t PceMemoryLoad(const char* path) {
  std::memset(PceMemory.RomBankList, 0, sizeof PceMemory.RomBankList);
  PceMemory.banksRead = 0;
  LogLine("Allocating IO Space");
  PceMemory.IoSpace = AllocateBlock(kPceBankSize);
  if (PceMemory.IoSpace == nullptr) {
    LogLine("failed");
    return -1;
  }
  LogLine("Allocating SRAM Space");
  PceMemory.BatteryRam = AllocateBlock(kPceBankSize);
  LogLine("Allocating RAM Space");
  PceMemory.WorkRam = AllocateBlock(kPceWorkRamSize);
  // The loader reads straight into the banks, so it needs no separate scratch block.
  LogLine("Allocating ROM Space");
  if (PceMemory.BatteryRam == nullptr || PceMemory.WorkRam == nullptr) return -1;

  if (ReadCard(path) != 0) return -1;
  if (ReadBatteryRam(path) != 0) return -1;
  MapBanks();
  PceSetMpr(0, kPceBankIo);
  PceSetMpr(1, kPceBankRam);
  for (int page = 2; page < kPcePageCount; ++page) PceSetMpr(page, 0x00);
  return 0;
}

void PceMemoryRelease() {
  WriteBatteryRam();
  for (uint8_t** block : {&PceMemory.IoSpace, &PceMemory.BatteryRam, &PceMemory.WorkRam}) {
    std::free(*block);
    *block = nullptr;
  }
  for (uint8_t*& bank : PceMemory.RomBankList) {
    std::free(bank);
    bank = nullptr;
  }
  PceMemory.banksRead = 0;
  std::memset(PceMemory.BankMap, 0, sizeof PceMemory.BankMap);
  for (int page = 0; page < kPcePageCount; ++page) {
    PceCpu.PagePointer[page] = PceCpu.writePointer[page] = nullptr;
    PceCpu.readPointer[page] = nullptr;
  }
}

// Large cards switch the 64 banks behind bank numbers 0x40..0x7F by a write to 0xFFF0 + k.
// A card with fewer banks than the scheme addresses sees its own banks mirrored there, so no
// entry of the bank map is ever left without storage.
void PceRomWrite(uint16_t address, uint8_t) {
  if (PceMemory.RomMultiplier < 2 || (address & 0xFFFC) != kSwitchAddress) return;
  int32_t first = kBanksPerMultiplier + kBanksPerMultiplier * (address & 3);
  for (int i = 0; i < kSwitchWindowSize; ++i) {
    PceMemory.BankMap[kSwitchWindowFirst + i] =
        PceMemory.RomBankList[(first + i) % PceMemory.banksRead];
  }
}

void PceMemorySerialize(StateIo& io) {
  io.Tag("PC-Engine Memory");
  io.Block(PceMemory.BatteryRam, kPceBankSize);
  io.Block(PceMemory.WorkRam, kPceWorkRamSize);
  io.Block(PceMemory.IoSpace, kPceBankSize);
  for (uint8_t& bank : PceCpu.Mpr) io.U8(bank);
  if (io.Loading() && io.Ok()) {
    for (int page = 0; page < kPcePageCount; ++page) PceSetMpr(page, PceCpu.Mpr[page]);
  }
}
