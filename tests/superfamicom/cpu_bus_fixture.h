// A fake bus for the 65816: even banks share one 64 KB array and odd banks another (so a carry
// into the bank shows), all RAM, plus a spare byte after the end; pages can be turned into I/O
// pages whose accesses are recorded in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "superfamicom/machine.h"

struct SfcIoCall {
  uint32_t address;
  uint8_t value;
  bool write;
  bool operator==(const SfcIoCall&) const = default;
};

class SfcCpuBusTest : public ::testing::Test {
 public:
  static std::vector<SfcIoCall> ioCalls_;
  static uint8_t ioReadValue_;  // the next I/O read returns this, then it counts up

 protected:
  void SetUp() override;

  // Places bytes at a 24-bit address.
  void Poke(uint32_t address, const std::vector<uint8_t>& bytes);
  uint8_t Peek(uint32_t address) const;
  // Makes the 8 KB page holding `address` an I/O page.
  void MapIo(uint32_t address);

  std::unique_ptr<SfcMachine> machine_ = std::make_unique<SfcMachine>();
  SfcMachine& m = *machine_;
  std::vector<uint8_t> memory_;
};
