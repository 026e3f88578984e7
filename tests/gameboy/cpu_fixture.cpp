/*
 * Gives each processor test a cleared machine. The page table and bank writer are set after the
 * machine is replaced, which would wipe them, and before the processor starts.
 */
#include "cpu_fixture.h"

#include <cstring>

namespace {
void StoreInPage(GbMachine& m, uint16_t address, uint8_t value) {
  GbPageByte(m.bus, address) = value;
}
}  // namespace

void GbCpuTest::SetUp() {
  m = GbMachine{};
  std::memset(memory, 0, sizeof memory);
  for (int page = 0; page < 16; ++page) m.bus.pageTable[page] = memory + page * 0x1000;
  m.cartridge.mbcWriter = StoreInPage;
  GbCpuReset(m);
  GbCpuBegin(m);
}

void GbCpuTest::Load(const std::vector<uint8_t>& program, uint16_t at) {
  std::memcpy(memory + at, program.data(), program.size());
}
