#include "cpu_fixture.h"

#include <cstring>

std::vector<uint8_t> FcCpuFixture::memory;
std::vector<FcBusCall> FcCpuFixture::calls;
std::function<int32_t()> FcCpuFixture::lineStep;
std::function<int32_t()> FcCpuFixture::irqPoll;

namespace {

uint8_t RecordRead(uint16_t address) {
  uint8_t value = FcCpuFixture::memory[address];
  FcCpuFixture::calls.push_back({'r', address, value});
  return value;
}
void RecordWrite(uint16_t address, uint8_t value) {
  FcCpuFixture::memory[address] = value;
  FcCpuFixture::calls.push_back({'w', address, value});
}
void RecordMapper(uint16_t address, uint8_t value) {
  FcCpuFixture::calls.push_back({'m', address, value});
}
int32_t CallLineStep() { return FcCpuFixture::lineStep ? FcCpuFixture::lineStep() : 0; }
int32_t CallIrqPoll() { return FcCpuFixture::irqPoll ? FcCpuFixture::irqPoll() : 0; }

}  // namespace

void FcCpuFixture::SetUp() {
  savedRam_ = FcMemory.FcRam;
  std::memcpy(savedPages_, FcMemory.FcCpuPages, sizeof savedPages_);
  Restart();
}

void FcCpuFixture::Restart() {
  memory.assign(0x10000, 0);
  calls.clear();
  lineStep = nullptr;
  irqPoll = nullptr;
  FcMemory.FcRam = memory.data();
  for (int page = 0; page < kFcCpuPageCount; ++page)
    FcMemory.FcCpuPages[page] = memory.data() + page * 0x800;
  FcBus = {RecordRead, RecordWrite, RecordMapper, CallLineStep, CallIrqPoll};
  FcCpu = {};
  FcCpu.S = 0xFF;
  FcCpu.FlagZ = 1;
  FcCpu.PC = 0x8000;
}

void FcCpuFixture::TearDown() {
  FcBus = kFcConsoleBus;
  FcMemory.FcRam = savedRam_;
  std::memcpy(FcMemory.FcCpuPages, savedPages_, sizeof savedPages_);
}

void FcCpuFixture::Poke(uint16_t address, const std::vector<uint8_t>& bytes) {
  for (uint8_t byte : bytes) memory[address++] = byte;
}

int32_t FcCpuFixture::Step() {
  FcCpu.CyclesLeft = 0;
  FcCpuStep();
  return -FcCpu.CyclesLeft;
}
