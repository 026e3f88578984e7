#include "cpu_fixture.h"

#include <cstring>

#include "driver/emu.h"

uint8_t GbTestMemory[0x10000];

namespace {
void StoreInTestMemory(uint16_t address, uint8_t value) { GbTestMemory[address] = value; }
}  // namespace

void GbCpuTest::SetUp() {
  std::memset(GbTestMemory, 0, sizeof GbTestMemory);
  for (int page = 0; page < 16; ++page) GbBus.GbPageTable[page] = GbTestMemory + page * 0x1000;
  savedWriter_ = GbCartridge.GbMbcWriter;
  savedFlags_ = GbCartridge.GbCartFlags;
  GbCartridge.GbMbcWriter = StoreInTestMemory;
  GbCartridge.GbClockSelect = 0;
  GbCartridge.GbCartFlags = 0;
  std::memset(GbBus.GbIoRegs, 0, sizeof GbBus.GbIoRegs);
  std::memset(GbLcd.GbLcdRegs, 0, sizeof GbLcd.GbLcdRegs);
  GbLcd.GbLineTick = 0;
  GbCpuReset();
  GbCpuBegin();
}

void GbCpuTest::TearDown() {
  GbCartridge.GbMbcWriter = savedWriter_;
  GbCartridge.GbCartFlags = savedFlags_;
  for (uint8_t*& page : GbBus.GbPageTable) page = nullptr;
  EmuRunning = 0;
}

void GbCpuTest::Load(const std::vector<uint8_t>& program, uint16_t at) {
  std::memcpy(GbTestMemory + at, program.data(), program.size());
}
