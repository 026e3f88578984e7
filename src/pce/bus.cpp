// The PC-Engine's bus: the bank map behind the processor's eight mapping registers, the RAM
// blocks, the routing of data accesses that leave memory (the I/O page and writes to card
// banks), the bank switching of large cards, and the memory chunk of the state file. Reading
// the card itself is cartridge.cpp's job.
//
// Logical address: page = bits 13..15, chosen by MPR0..MPR7; offset = bits 0..12. Zero page and
// stack are always the first RAM bank, whatever MPR1 holds.
//
// Bank numbers the mapping registers select from:
//   0x00-0xF6, 0xFC-0xFE  card banks, mirrored (see MapBanks)
//   0xF7                  battery RAM (8 KB, read from the ".sav" file beside the card)
//   0xF8-0xFB             work RAM (32 KB; zero page and stack are its first 512 bytes)
//   0xFF                  the I/O page; its storage only serves instruction fetches
//
// The I/O page, split into 1 KB windows, one per chip:
//   0x0000-0x03FF  video display controller   read port = offset & 3, write port = offset & 15
//   0x0400-0x07FF  colour encoder             port = offset & 7
//   0x0800-0x0BFF  sound generator            reads 0, write register = offset & 15
//   0x0C00-0x0FFF  timer                      port = offset & 1
//   0x1000-0x13FF  pad port
//   0x1400-0x17FF  interrupt control          port = offset & 3
//   0x1800-0x1FFF  nothing: reads 0, writes are dropped
//
// Every block carries 4 spare bytes after its end: a card bank holds a copy of the next bank's
// first bytes there, so an instruction that runs past the end of a page reads on.
#include "pce/bus.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/log.h"
#include "pce/cartridge.h"
#include "pce/cpu.h"
#include "pce/interrupt_control.h"
#include "pce/pad.h"
#include "pce/sound.h"
#include "pce/timer.h"
#include "pce/vce.h"
#include "pce/video.h"

namespace {

constexpr int kSwitchWindowFirst = 0x40;  // bank numbers the switching scheme replaces
constexpr int kSwitchWindowSize = 64;
constexpr uint16_t kSwitchAddress = 0xFFF0;  // 0xFFF0..0xFFF3 select the window's banks

// Cards of these sizes mirror by groups of 16 banks: entry g gives the 16-bank group that
// bank numbers 16g..16g+15 show. 384 KB cards are built from a 256 KB and a 128 KB chip.
constexpr uint8_t kMirror48[16] = {0, 1, 0, 2, 2, 1, 0, 2, 0, 1, 0, 2, 2, 1, 0, 2};
constexpr uint8_t kMirror64[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
constexpr uint8_t kMirror128[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};

enum IoWindow { kVdc, kVce, kPsg, kTimer, kPad, kIrq };

int Window(uint16_t offset) { return offset >> 10; }

uint8_t* CardBankFor(PceMachine& m, int n) {
  int32_t count = m.memory.RomBankCount;
  const uint8_t* groups = count == 48    ? kMirror48
                          : count == 64  ? kMirror64
                          : count == 128 ? kMirror128
                                         : nullptr;
  if (groups != nullptr) return m.memory.RomBankList[16 * groups[n / 16] + n % 16];
  return m.memory.RomBankList[n % count];
}

void MapBanks(PceMachine& m) {
  LogLine("Mapping Memory");
  for (int n = 0; n < 256; ++n) m.memory.BankMap[n] = CardBankFor(m, n);
  m.memory.BankMap[kPceBankBattery] = m.memory.BatteryRam;
  for (int i = 0; i <= kPceBankRamLast - kPceBankRam; ++i) {
    m.memory.BankMap[kPceBankRam + i] = m.memory.WorkRam + i * kPceBankSize;
  }
  m.memory.BankMap[kPceBankIo] = m.memory.IoSpace;
}

}  // namespace

uint8_t* PceMemoryAllocate(std::size_t size) {
  return static_cast<uint8_t*>(std::calloc(size + kPceBankSpare, 1));
}

int32_t PceMemoryLoad(PceMachine& m, const char* path) {
  std::memset(m.memory.RomBankList, 0, sizeof m.memory.RomBankList);
  m.memory.banksRead = 0;
  LogLine("Allocating IO Space");
  m.memory.IoSpace = PceMemoryAllocate(kPceBankSize);
  if (m.memory.IoSpace == nullptr) {
    LogLine("failed");
    return -1;
  }
  LogLine("Allocating SRAM Space");
  m.memory.BatteryRam = PceMemoryAllocate(kPceBankSize);
  LogLine("Allocating RAM Space");
  m.memory.WorkRam = PceMemoryAllocate(kPceWorkRamSize);
  // The loader reads straight into the banks, so it needs no separate scratch block.
  LogLine("Allocating ROM Space");
  if (m.memory.BatteryRam == nullptr || m.memory.WorkRam == nullptr) return -1;

  if (PceCartridgeRead(m, path) != 0) return -1;
  MapBanks(m);
  PceSetMpr(m, 0, kPceBankIo);
  PceSetMpr(m, 1, kPceBankRam);
  for (int page = 2; page < kPcePageCount; ++page) PceSetMpr(m, page, 0x00);
  return 0;
}

void PceMemoryRelease(PceMachine& m) {
  PceCartridgeRelease(m);
  for (uint8_t** block : {&m.memory.IoSpace, &m.memory.WorkRam}) {
    std::free(*block);
    *block = nullptr;
  }
  std::memset(m.memory.BankMap, 0, sizeof m.memory.BankMap);
  for (int page = 0; page < kPcePageCount; ++page) {
    m.cpu.PagePointer[page] = nullptr;
    m.cpu.readOrigin[page] = m.cpu.writeOrigin[page] = 0;
  }
}

void PceSetMpr(PceMachine& m, int page, uint8_t bank) {
  m.cpu.Mpr[page] = bank;
  uint8_t* storage = m.memory.BankMap[bank];
  m.cpu.PagePointer[page] = storage;
  // Storage lies far above the 64 KB of logical addresses, so a real origin is never 0; a page
  // without storage gets 0 and calls out like the I/O page.
  uintptr_t origin = 0;
  if (storage != nullptr && bank != kPceBankIo) {
    origin = reinterpret_cast<uintptr_t>(storage) - static_cast<uintptr_t>(page) * kPcePageSize;
  }
  m.cpu.readOrigin[page] = origin;
  bool writable = bank >= kPceBankBattery && bank <= kPceBankRamLast;
  m.cpu.writeOrigin[page] = writable ? origin : 0;
}

uint8_t PceReadDataOutside(PceMachine& m, uint16_t address) {
  return PceIoRead(m, address & (kPcePageSize - 1));
}

void PceWriteDataOutside(PceMachine& m, uint16_t address, uint8_t value) {
  if (m.cpu.Mpr[address >> 13] == kPceBankIo) {
    PceIoWrite(m, address & (kPcePageSize - 1), value);
  } else {
    PceRomWrite(m, address, value);
  }
}

uint8_t PceIoRead(PceMachine& m, uint16_t offset) {
  switch (Window(offset)) {
    case kVdc:
      return PceVdcRead(m, offset & 3);
    case kVce:
      return PceVceRead(m, offset & 7);
    case kPsg:
      return PcePsgRead(offset & 15);
    case kTimer:
      return PceTimerRead(m, offset & 1);
    case kPad:
      return PcePadRead(m);
    case kIrq:
      return PceIrqControlRead(m, offset & 3);
    default:
      return 0;
  }
}

void PceIoWrite(PceMachine& m, uint16_t offset, uint8_t value) {
  switch (Window(offset)) {
    case kVdc:
      PceVdcWrite(m, offset & 15, value);
      break;
    case kVce:
      PceVceWrite(m, offset & 7, value);
      break;
    case kPsg:
      PsgWrite(m, offset & 15, value);
      break;
    case kTimer:
      PceTimerWrite(m, offset & 1, value);
      break;
    case kPad:
      PcePadWrite(m, value);
      break;
    case kIrq:
      PceIrqControlWrite(m, offset & 3, value);
      break;
    default:
      break;
  }
}

// Large cards switch the 64 banks behind bank numbers 0x40..0x7F by a write to 0xFFF0 + k.
// A card with fewer banks than the scheme addresses sees its own banks mirrored there, so no
// entry of the bank map is ever left without storage.
void PceRomWrite(PceMachine& m, uint16_t address, uint8_t) {
  if (m.memory.RomMultiplier < 2 || (address & 0xFFFC) != kSwitchAddress) return;
  int32_t first = kPceBanksPerMultiplier + kPceBanksPerMultiplier * (address & 3);
  for (int i = 0; i < kSwitchWindowSize; ++i) {
    m.memory.BankMap[kSwitchWindowFirst + i] =
        m.memory.RomBankList[(first + i) % m.memory.banksRead];
  }
}

void PceMemorySerialize(PceMachine& m, StateIo& io) {
  io.Tag("PC-Engine Memory");
  io.Block(m.memory.BatteryRam, kPceBankSize);
  io.Block(m.memory.WorkRam, kPceWorkRamSize);
  io.Block(m.memory.IoSpace, kPceBankSize);
  for (uint8_t& bank : m.cpu.Mpr) io.U8(bank);
  if (io.Loading() && io.Ok()) {
    for (int page = 0; page < kPcePageCount; ++page) PceSetMpr(m, page, m.cpu.Mpr[page]);
  }
}
