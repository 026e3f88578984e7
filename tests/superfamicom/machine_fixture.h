// The whole SUPER FAMICOM loaded from a small LoROM cartridge built in code: the program at
// 00:8000, the NMI handler at 00:F000, an RTI at 00:F800 for IRQ, BRK and COP.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/temp_file.h"
#include "superfamicom/machine.h"

constexpr uint32_t kSfcTestNmiOffset = 0x7000;  // ROM offset of 00:F000

// A 32 KB LoROM image with the given program and NMI handler.
std::vector<uint8_t> SfcTestImage(const std::vector<uint8_t>& program,
                                  const std::vector<uint8_t>& nmi = {0x40});

class SfcMachineTest : public ::testing::Test {
 protected:
  void TearDown() override;
  // Writes the image under `name` and loads it into a fresh machine, as the console's row does;
  // the run's settings already set on `m` (full picture, frame skip, wait-loop skipping) carry
  // over. The load's log lines are kept in log_.
  void Load(const std::vector<uint8_t>& image, const std::string& name = "test.smc");
  // Runs the console in a run of its own until the frame hook stops it (`frameSkip` frames plus
  // the drawn one); returns the frames that run completed.
  int32_t RunFrames(int32_t frameSkip);

  std::unique_ptr<SfcMachine> machine_ = std::make_unique<SfcMachine>();
  SfcMachine& m = *machine_;
  std::string log_;
  int32_t loadResult_ = -1;
};
