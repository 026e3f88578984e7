/*
 * Gives processor tests a small flat memory and a log of their I/O accesses. SetUp maps every page
 * onto one buffer, and Poke and Peek turn addresses into the same offsets, so they see what the
 * processor sees. MapIo, called after SetUp, sends a page's accesses to RecordRead and
 * RecordWrite; these are plain functions without a fixture pointer, hence the static log.
 */
#include "superfamicom/cpu_bus_fixture.h"

#include "superfamicom/bus.h"
#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus.h"

std::vector<SfcIoCall> SfcCpuBusTest::ioCalls_;
uint8_t SfcCpuBusTest::ioReadValue_ = 0;

namespace {

constexpr uint32_t kBankBytes = 0x10000;

uint8_t RecordRead(SfcMachine&, uint32_t address) {
  SfcCpuBusTest::ioCalls_.push_back({address, SfcCpuBusTest::ioReadValue_, false});
  return SfcCpuBusTest::ioReadValue_++;
}

void RecordWrite(SfcMachine&, uint32_t address, uint8_t value) {
  SfcCpuBusTest::ioCalls_.push_back({address, value, true});
}

}  // namespace

void SfcCpuBusTest::SetUp() {
  m.cpu = SfcCpuState{};  // a test may start over (see SfcRunLoopTest)
  memory_.assign(2 * kBankBytes + 1, 0);
  for (int page = 0; page < kSfcPageCount; ++page) {
    // Eight pages make a bank: page 9 is bank 1's second page, at buffer offset 0x12000.
    uint32_t bankParity = (static_cast<uint32_t>(page) >> 3) & 1;
    SfcSetPage(m, page, kSfcPageRam,
               memory_.data() + bankParity * kBankBytes + (page & 7) * kSfcPageSize);
  }
  m.cpu.ioRead = RecordRead;
  m.cpu.ioWrite = RecordWrite;
  ioCalls_.clear();
  ioReadValue_ = 0x10;
}

void SfcCpuBusTest::Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
  for (uint8_t byte : bytes) {
    memory_[((address >> 16) & 1) * kBankBytes + (address & 0xFFFF)] = byte;
    ++address;
  }
}

uint8_t SfcCpuBusTest::Peek(uint32_t address) const {
  return memory_[((address >> 16) & 1) * kBankBytes + (address & 0xFFFF)];
}

void SfcCpuBusTest::MapIo(uint32_t address) {
  SfcSetPage(m, static_cast<int>(address >> kSfcPageShift), kSfcPageIo, nullptr);
}
