// Card loading: the card's 8 KB banks from the image (after an optional copier header), and the
// battery RAM from the ".sav" file beside it, which is never written back. The bank map that
// shows them to the processor is bus.cpp's.
#include "pce/cartridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/log.h"
#include "pce/bus.h"
#include "pce/machine.h"
#include "platform/files.h"

namespace {

// Turns an image file into separately allocated 8 KB banks plus one block of battery RAM, all held
// in the machine's memory state. Reading takes the card first and the save second, and stops at
// the first failure without freeing anything. Release therefore has to cope with a partly filled
// state, and it offers battery RAM to the save file before freeing it.
constexpr long kHeaderSize = 512;
constexpr uint8_t kHeaderValidCount = 0x80;

struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

// Rewinds after measuring, so the caller's next read starts at byte 0; -1 means a seek or the size
// query failed.
long FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

int32_t ReadCard(PceMachine& m, const char* path) {
  LogPrintf("  Opening %s\n", path);
  FileCloser card{PlatformOpenFile(path, "rb")};
  if (card.file == nullptr) return -1;
  long size = FileSize(card.file);
  if (size < 0) return -1;

  m.memory.RomMultiplier = 1;
  // Any size that is not a multiple of 8192 counts as headered, and the bank count then comes from
  // the header instead of the size.
  if (size % kPceBankSize != 0) {
    LogLine("  Reading Header");
    uint8_t header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, card.file) != kHeaderSize) return -1;
    m.memory.RomBankCount = header[0];
    int32_t multiplier = header[1] >> 4;
    if (header[0] == kHeaderValidCount && multiplier >= 1 && multiplier <= 4) {
      m.memory.RomMultiplier = multiplier;
    }
  } else {
    m.memory.RomBankCount = static_cast<int32_t>(size / kPceBankSize);
  }

  // With count byte 0x80 and multiplier 3 this gives 64 * 2 + 128 = 256 banks.
  int32_t banks = kPceBanksPerMultiplier * (m.memory.RomMultiplier - 1) + m.memory.RomBankCount;
  if (banks > kPceRomBankListSize) return -1;  // a plain 8 KB-multiple file this large
  LogPrintf("  Allocate %d x 8k Bank Memory ", banks);
  for (int32_t i = 0; i < banks; ++i) {
    uint8_t* bank = PceMemoryAllocate(kPceBankSize);
    if (bank == nullptr) return -1;
    // Stored before the read, so a bank that comes up short is still freed by the release.
    m.memory.RomBankList[i] = bank;
    m.memory.banksRead = i + 1;
    if (std::fread(bank, 1, kPceBankSize, card.file) != kPceBankSize) return -1;
    // The previous bank's spare bytes repeat the start of this one, so a fetch running off its end
    // continues in file order.
    if (i > 0) std::memcpy(m.memory.RomBankList[i - 1] + kPceBankSize, bank, kPceBankSpare);
  }
  // An empty file gets here with no banks read.
  if (m.memory.RomBankCount == 0) return -1;
  LogLine(" Ok");
  LogPrintf("  Closing %s\n", path);
  return 0;
}

int32_t ReadBatteryRam(PceMachine& m, const char* path) {
  m.memory.SaveWriteDisabled = BuildSiblingName(m.memory.SaveFileName, path, ".sav");
  FileCloser save{PlatformOpenFile(m.memory.SaveFileName, "rb")};
  // A missing save is not an error, but one shorter than 8 KB fails the load.
  if (save.file == nullptr) return 0;
  LogPrintf("  Reading %s\n", m.memory.SaveFileName);
  if (std::fread(m.memory.BatteryRam, 1, kPceBankSize, save.file) != kPceBankSize) return -1;
  return 0;
}

bool AnyNonZero(const uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) return true;
  }
  return false;
}

void WriteBatteryRam(PceMachine& m) {
  if (m.memory.BatteryRam == nullptr || m.memory.SaveWriteDisabled != 0) return;
  // Tested before opening, because "wb" truncates an existing save.
  if (!AnyNonZero(m.memory.BatteryRam, kPceBankSize)) return;
  FileCloser save{PlatformOpenFile(m.memory.SaveFileName, "wb")};
  if (save.file == nullptr) return;
  LogPrintf("  Writing %s\n", m.memory.SaveFileName);
  std::fwrite(m.memory.BatteryRam, 1, kPceBankSize, save.file);
}

}  // namespace

int32_t PceCartridgeRead(PceMachine& m, const char* path) {
  if (ReadCard(m, path) != 0) return -1;
  return ReadBatteryRam(m, path);
}

void PceCartridgeRelease(PceMachine& m) {
  WriteBatteryRam(m);
  std::free(m.memory.BatteryRam);
  m.memory.BatteryRam = nullptr;
  // Walks the whole list, as freeing null does nothing; clearing each pointer makes a repeated
  // release harmless.
  for (uint8_t*& bank : m.memory.RomBankList) {
    std::free(bank);
    bank = nullptr;
  }
  m.memory.banksRead = 0;
}
