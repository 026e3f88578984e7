// Card loading: the card's 8 KB banks from the image (after an optional copier header), and the
// battery RAM from the ".sav" file beside it, which is never written back. The bank map that
// shows them to the processor is bus.cpp's.
#include "pce/cartridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/log.h"
#include "pce/bus.h"
#include "platform/files.h"

namespace {

constexpr long kHeaderSize = 512;
constexpr uint8_t kHeaderValidCount = 0x80;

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
  FileCloser card{PlatformOpenFile(path, "rb")};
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

  int32_t banks = kPceBanksPerMultiplier * (PceMemory.RomMultiplier - 1) + PceMemory.RomBankCount;
  if (banks > kPceRomBankListSize) return -1;  // a plain 8 KB-multiple file this large
  LogPrintf("  Allocate %d x 8k Bank Memory ", banks);
  for (int32_t i = 0; i < banks; ++i) {
    uint8_t* bank = PceMemoryAllocate(kPceBankSize);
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
  FileCloser save{PlatformOpenFile(PceMemory.SaveFileName, "rb")};
  if (save.file == nullptr) return 0;
  LogPrintf("  Reading %s\n", PceMemory.SaveFileName);
  if (std::fread(PceMemory.BatteryRam, 1, kPceBankSize, save.file) != kPceBankSize) return -1;
  return 0;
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
  FileCloser save{PlatformOpenFile(PceMemory.SaveFileName, "wb")};
  if (save.file == nullptr) return;
  LogPrintf("  Writing %s\n", PceMemory.SaveFileName);
  std::fwrite(PceMemory.BatteryRam, 1, kPceBankSize, save.file);
}

}  // namespace

int32_t PceCartridgeRead(const char* path) {
  if (ReadCard(path) != 0) return -1;
  return ReadBatteryRam(path);
}

void PceCartridgeRelease() {
  WriteBatteryRam();
  std::free(PceMemory.BatteryRam);
  PceMemory.BatteryRam = nullptr;
  for (uint8_t*& bank : PceMemory.RomBankList) {
    std::free(bank);
    bank = nullptr;
  }
  PceMemory.banksRead = 0;
}
