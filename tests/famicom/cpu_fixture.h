// A fake 64 KB bus for the 6502 core: every page and the RAM pointer address one flat array,
// and the core's call-outs are recorded as (kind, address, value) while reading and writing the
// same array, so a test sees both what happened and where it went.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "famicom/cpu.h"
#include "famicom/machine.h"

struct FcBusCall {
  char kind;  // 'r' I/O read, 'w' I/O write, 'm' mapper write
  uint16_t address;
  uint8_t value;
  bool operator==(const FcBusCall&) const = default;
};

class FcCpuFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  // Clears the flat memory, the recorded calls and the registers for the next program.
  void Restart();
  // Writes bytes starting at an address.
  void Poke(uint16_t address, const std::vector<uint8_t>& bytes);
  // Runs one instruction at PC and returns the cycles it charged.
  int32_t Step();

  // A machine of its own for each test, its pages and RAM pointed into `memory`.
  std::unique_ptr<FcMachine> machine_ = std::make_unique<FcMachine>();
  FcMachine& m = *machine_;

 public:  // the recorders of the call-outs reach these
  static std::vector<uint8_t> memory;
  static std::vector<FcBusCall> calls;
  // Consulted at every slice end; default: no interrupt requests.
  static std::function<int32_t()> lineStep;
  static std::function<int32_t()> irqPoll;
};
