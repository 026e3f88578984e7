#include "cpu_fixture.h"

#include <cstring>

#include "driver/emu.h"

uint8_t GbTestMemory[0x10000];

namespace {
void StoreInTestMemory(uint16_t address, uint8_t value) { GbTestMemory[address] = value; }
}  // namespace

void GbCpuTest::SetUp() {
  std::memset(GbTestMemory, 0, sizeof GbTestMemory);
  for (int page = 0; page < 16; ++page) GbPageTable[page] = GbTestMemory + page * 0x1000;
  savedWriter_ = GbMbcWriter;
  savedFlags_ = GbCartFlags;
  GbMbcWriter = StoreInTestMemory;
  GbClockSelect = 0;
  GbCartFlags = 0;
  std::memset(GbIoRegs, 0, sizeof GbIoRegs);
  std::memset(GbLcdRegs, 0, sizeof GbLcdRegs);
  GbLineTick = 0;
  GbCpuReset();
  GbCpuBegin();
}

void GbCpuTest::TearDown() {
  GbMbcWriter = savedWriter_;
  GbCartFlags = savedFlags_;
  for (uint8_t*& page : GbPageTable) page = nullptr;
  EmuRunning = 0;
}

void GbCpuTest::Load(const std::vector<uint8_t>& program, uint16_t at) {
  std::memcpy(GbTestMemory + at, program.data(), program.size());
}
