// A fake bus for processor tests: every page of the map points into one 64 KB array, and
// writes below 0x8000, which a cartridge would send to its bank controller, land in the
// array too. The LCD is off and at line 0, so a test that runs a few ticks meets no frame end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gameboy/bus.h"
#include "gameboy/cartridge.h"
#include "gameboy/cpu.h"
#include "gameboy/video.h"

extern uint8_t GbTestMemory[0x10000];

class GbCpuTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Copies a program to 0x0100, where the processor starts.
  void Load(const std::vector<uint8_t>& program, uint16_t at = 0x0100);
  // Runs one instruction with the loop's tail (ticks, EI delay, interrupts).
  void Step() { GbCpuRunStep(); }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) GbCpuRunStep();
  }
  uint16_t StackWord() const {
    return static_cast<uint16_t>(GbTestMemory[GbCpu.SP] | GbTestMemory[(GbCpu.SP + 1) & 0xFFFF]
                                                              << 8);
  }

 private:
  void (*savedWriter_)(uint16_t, uint8_t) = nullptr;
  int32_t savedFlags_ = 0;
};
