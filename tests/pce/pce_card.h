// Test cards for the PC-Engine: an image built in memory, written to the test folder and
// loaded into a test's own machine, with helpers that run single instructions and read the
// machine's state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pce/machine.h"

// A headerless card of `banks` 8 KB banks; byte 0 and 1 of bank i hold i and i >> 8 unless a
// program is placed over them.
std::vector<uint8_t> PceTestCard(int banks);

// A one-bank card with `program` at logical 0xE000 (bank 0 is mapped at pages 2..7 after reset)
// and the reset vector pointing at it; NOP everywhere else. The interrupt vectors point at
// 0xF000 (IRQ2 and BRK), 0xF100 (video) and 0xF200 (timer).
std::vector<uint8_t> PceProgramCard(const std::vector<uint8_t>& program);

// A test's machine: every load starts from a fresh one, as the console's row does, and what a
// load allocated is released when the test ends.
class PceTestMachine {
 public:
  PceTestMachine();
  ~PceTestMachine();
  PceTestMachine(const PceTestMachine&) = delete;
  PceTestMachine& operator=(const PceTestMachine&) = delete;

  PceMachine& operator*() const { return *machine_; }
  PceMachine* operator->() const { return machine_.get(); }

  // Writes the card under `name` and loads it; the log is captured and dropped.
  int32_t LoadCard(const std::string& name, const std::vector<uint8_t>& card);
  // Loads PceProgramCard(program); returns the load result.
  int32_t LoadProgram(const std::vector<uint8_t>& program);

 private:
  std::unique_ptr<PceMachine> machine_;
};

// The processor's registers and packed status, for comparing two runs.
struct PceRegisters {
  uint8_t a, x, y, s, status;
  uint16_t pc;
  bool operator==(const PceRegisters&) const = default;
};
PceRegisters PceTakeRegisters(PceMachine& m);

// Executes one instruction; returns the cycles it was charged.
int32_t PceStepCycles(PceMachine& m);

// Zero page, the first RAM bank as the processor sees it at logical 0x2000.
uint8_t& PceZp(PceMachine& m, uint8_t offset);
