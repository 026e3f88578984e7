// A fake bus for processor tests: every page of the map points into one 64 KB array, and
// writes below 0x8000, which a cartridge would send to its bank controller, land in the
// array too. The LCD is off and at line 0, so a test that runs a few ticks meets no frame end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gameboy/machine.h"

class GbCpuTest : public testing::Test {
 protected:
  // A fresh machine on the fake bus; tests that run several cases call it again for each.
  void SetUp() override;
  // Copies a program to 0x0100, where the processor starts.
  void Load(const std::vector<uint8_t>& program, uint16_t at = 0x0100);
  // Runs one instruction with the loop's tail (ticks, EI delay, interrupts).
  void Step() { GbCpuRunStep(m); }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) GbCpuRunStep(m);
  }
  uint16_t StackWord() const {
    return static_cast<uint16_t>(memory[m.cpu.SP] | memory[(m.cpu.SP + 1) & 0xFFFF] << 8);
  }

  GbMachine m;
  uint8_t memory[0x10000];
};
