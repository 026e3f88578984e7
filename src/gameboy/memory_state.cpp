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
#include <algorithm>
#include <initializer_list>
#include <iterator>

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
    return page(GbCartridge.GbRomBanks, slot, static_cast<uint32_t>(GbCartridge.GbRomBankCount) * 4);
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
