// Test cards for the PC-Engine.
#include "pce_card.h"

#include "fixtures/temp_file.h"
#include "pce/bus.h"
#include "pce/console.h"
#include "pce/cpu.h"

// Builds card images in memory, loads them through a temporary file into a machine the test owns,
// and gives tests short ways to step and inspect it. A program card is filled with NOPs, then the
// program, then the vectors, so a program has to end below the vectors or they overwrite it.
std::vector<uint8_t> PceTestCard(int banks) {
  std::vector<uint8_t> card(static_cast<std::size_t>(banks) * kPceBankSize, 0);
  for (int i = 0; i < banks; ++i) {
    card[static_cast<std::size_t>(i) * kPceBankSize] = static_cast<uint8_t>(i);
    card[static_cast<std::size_t>(i) * kPceBankSize + 1] = static_cast<uint8_t>(i >> 8);
  }
  return card;
}

std::vector<uint8_t> PceProgramCard(const std::vector<uint8_t>& program) {
  std::vector<uint8_t> card(kPceBankSize, 0xEA);
  std::copy(program.begin(), program.end(), card.begin());
  // Turns a logical vector address into an offset in the bank, 0xFFFE becoming 0x1FFE, and stores
  // the target low byte first.
  auto vector = [&](uint16_t at, uint16_t target) {
    card[at - 0xE000] = static_cast<uint8_t>(target);
    card[at - 0xE000 + 1] = static_cast<uint8_t>(target >> 8);
  };
  vector(kPceVectorIrq2, 0xF000);
  vector(kPceVectorIrq1, 0xF100);
  vector(kPceVectorTimer, 0xF200);
  vector(kPceVectorReset, 0xE000);
  return card;
}

PceTestMachine::PceTestMachine() : machine_(std::make_unique<PceMachine>()) {}

PceTestMachine::~PceTestMachine() { PceUnload(*machine_); }

int32_t PceTestMachine::LoadCard(const std::string& name, const std::vector<uint8_t>& card) {
  std::string path = TestWriteFile(name, card);
  // Must precede the replacement, which would otherwise drop the old machine without releasing
  // what its load allocated.
  PceUnload(*machine_);
  machine_ = std::make_unique<PceMachine>();
  LogCapture log;
  return PceLoad(*machine_, path.c_str());
}

int32_t PceTestMachine::LoadProgram(const std::vector<uint8_t>& program) {
  return LoadCard("program.pce", PceProgramCard(program));
}

PceRegisters PceTakeRegisters(PceMachine& m) {
  return {m.cpu.A, m.cpu.X, m.cpu.Y, m.cpu.S, PceCpuPackStatus(m, false), m.cpu.PC};
}

int32_t PceStepCycles(PceMachine& m) {
  // The budget counts down, so the charge is before minus after.
  int32_t before = m.cpu.CycleBudget;
  PceCpuStep(m);
  return before - m.cpu.CycleBudget;
}

uint8_t& PceZp(PceMachine& m, uint8_t offset) { return m.memory.WorkRam[offset]; }
