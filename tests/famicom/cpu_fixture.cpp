/*
 * Stands in for the console's bus so the 6502 core can run alone. Restart points the machine's
 * pages and call-outs here; the recorders then log into static members, since they receive only
 * the machine and not the fixture.
 */
#include "cpu_fixture.h"

std::vector<uint8_t> FcCpuFixture::memory;
std::vector<FcBusCall> FcCpuFixture::calls;
std::function<int32_t()> FcCpuFixture::lineStep;
std::function<int32_t()> FcCpuFixture::irqPoll;

namespace {

uint8_t RecordRead(FcMachine&, uint16_t address) {
  uint8_t value = FcCpuFixture::memory[address];
  FcCpuFixture::calls.push_back({'r', address, value});
  return value;
}
void RecordWrite(FcMachine&, uint16_t address, uint8_t value) {
  FcCpuFixture::memory[address] = value;
  FcCpuFixture::calls.push_back({'w', address, value});
}
// Only logs the write: the array keeps its byte, as ROM would.
void RecordMapper(FcMachine&, uint16_t address, uint8_t value) {
  FcCpuFixture::calls.push_back({'m', address, value});
}
int32_t CallLineStep(FcMachine&) { return FcCpuFixture::lineStep ? FcCpuFixture::lineStep() : 0; }
int32_t CallIrqPoll(FcMachine&) { return FcCpuFixture::irqPoll ? FcCpuFixture::irqPoll() : 0; }

}  // namespace

void FcCpuFixture::SetUp() { Restart(); }

void FcCpuFixture::Restart() {
  memory.assign(0x10000, 0);
  calls.clear();
  lineStep = nullptr;
  irqPoll = nullptr;
  // Taken after assign, which may move the storage.
  m.memory.ram = memory.data();
  for (int page = 0; page < kFcCpuPageCount; ++page)
    m.memory.cpuPages[page] = memory.data() + page * 0x800;
  m.bus = {RecordRead, RecordWrite, RecordMapper, CallLineStep, CallIrqPoll};
  m.cpu = {};
  m.cpu.S = 0xFF;
  m.cpu.zeroByte = 1;
  m.cpu.PC = 0x8000;
}

void FcCpuFixture::Poke(uint16_t address, const std::vector<uint8_t>& bytes) {
  // The 16-bit address wraps from 0xFFFF to 0.
  for (uint8_t byte : bytes) memory[address++] = byte;
}

int32_t FcCpuFixture::Step() {
  // Starting from zero, a four-cycle instruction leaves -4, returned as 4.
  m.cpu.CyclesLeft = 0;
  FcCpuStep(m);
  return -m.cpu.CyclesLeft;
}
