// The "GAMEBOY Memory" state chunk: RAM contents, the page table as slot numbers and the bank
// registers. A slot number names one 4 KB page the map can point at:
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
#include <initializer_list>

#include "driver/state.h"
#include "gameboy/bus.h"
#include "gameboy/cartridge.h"

namespace {

constexpr char kMemoryTag[] = "GAMEBOY Memory";
constexpr int32_t kRamSlots = 1024, kClockSlots = 1032, kVramSlots = 1536, kWramSlots = 1540;
constexpr int32_t kHighRomSlots = 1548, kSlotEnd = 2572;
constexpr int32_t kLowRomBanks = 256;

bool Inside(const uint8_t* page, const uint8_t* base, std::size_t size) {
  return base != nullptr && page >= base && page < base + size;
}

int32_t SlotOfPage(const uint8_t* page) {
  if (Inside(page, GbClockPages, kGbClockRegisters * kGbPageSize)) {
    return kClockSlots + static_cast<int32_t>((page - GbClockPages) / kGbPageSize);
  }
  if (Inside(page, GbRom, static_cast<std::size_t>(GbRomBankCount) * kGbRomBankSize)) {
    auto index = static_cast<int32_t>((page - GbRom) / kGbPageSize);  // 4 per bank
    return index < 4 * kLowRomBanks ? index : kHighRomSlots + index - 4 * kLowRomBanks;
  }
  if (Inside(page, GbRam, static_cast<std::size_t>(GbRamBankCount) * kGbRamBankSize)) {
    return kRamSlots + static_cast<int32_t>((page - GbRam) / kGbPageSize);
  }
  if (Inside(page, GbVram, 2 * kGbVramBankSize)) {
    return kVramSlots + static_cast<int32_t>((page - GbVram) / kGbPageSize);
  }
  if (Inside(page, GbWram, kGbWramSize)) {
    return kWramSlots + static_cast<int32_t>((page - GbWram) / kGbPageSize);
  }
  return 0;
}

uint8_t* PageOfSlot(uint32_t slot) {
  auto page = [](uint8_t* base, uint32_t index, uint32_t count) -> uint8_t* {
    return base != nullptr && index < count ? base + static_cast<std::size_t>(index) * kGbPageSize
                                            : nullptr;
  };
  if (slot >= kSlotEnd) return nullptr;
  if (GbHasClock && slot >= kClockSlots && slot < kClockSlots + kGbClockRegisters) {
    return page(GbClockPages, slot - kClockSlots, kGbClockRegisters);
  }
  if (slot < kRamSlots) return page(GbRom, slot, static_cast<uint32_t>(GbRomBankCount) * 4);
  if (slot < kVramSlots) {
    return page(GbRam, slot - kRamSlots, static_cast<uint32_t>(GbRamBankCount) * 2);
  }
  if (slot < kWramSlots) return page(GbVram, slot - kVramSlots, 4);
  if (slot < kHighRomSlots) return page(GbWram, slot - kWramSlots, 8);
  return page(GbRom, slot - kHighRomSlots + 4 * kLowRomBanks,
              static_cast<uint32_t>(GbRomBankCount) * 4);
}

}  // namespace

int32_t GbMemorySaveState() {
  if (StateWriteTag(kMemoryTag) != 0) return -1;
  StateWriteBlock(GbRam, static_cast<std::size_t>(GbRamBankCount) * kGbRamBankSize);
  StateWriteBlock(GbVram, 2 * kGbVramBankSize);
  StateWriteBlock(GbWram, kGbWramSize);
  for (const uint8_t* page : GbPageTable) StateWrite32(static_cast<uint32_t>(SlotOfPage(page)));
  for (int32_t value : {GbMbcMode, GbRomBankHigh, GbRomBankLow, GbWramBank, GbClockSelect}) {
    StateWrite32(static_cast<uint32_t>(value));
  }
  if (GbHasClock) {
    for (int reg = 0; reg < kGbClockRegisters; ++reg) StateWrite8(GbClockRead(reg));
  }
  return 0;
}

int32_t GbMemoryLoadState() {
  if (StateReadTag(kMemoryTag) != 0) return -1;
  if (StateReadBlock(GbRam, static_cast<std::size_t>(GbRamBankCount) * kGbRamBankSize) != 0 ||
      StateReadBlock(GbVram, 2 * kGbVramBankSize) != 0 ||
      StateReadBlock(GbWram, kGbWramSize) != 0) {
    return -1;
  }
  uint8_t* pages[16];
  for (uint8_t*& page : pages) {
    page = PageOfSlot(StateRead32());
    if (page == nullptr) return -1;
  }
  for (int i = 0; i < 16; ++i) GbPageTable[i] = pages[i];
  for (int32_t* field : {&GbMbcMode, &GbRomBankHigh, &GbRomBankLow, &GbWramBank}) {
    *field = static_cast<int32_t>(StateRead32());
  }
  // The clock register that cartridge-RAM writes fill: only a register that exists.
  auto clockSelect = static_cast<int32_t>(StateRead32());
  if (clockSelect != 0 && (!GbHasClock || clockSelect < 8 || clockSelect >= 8 + kGbClockRegisters)) {
    return -1;
  }
  GbClockSelect = clockSelect;
  if (GbHasClock) {
    for (int reg = 0; reg < kGbClockRegisters; ++reg) GbClockWrite(reg, StateRead8());
  }
  return 0;
}
