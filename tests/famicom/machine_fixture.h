// A test's own FAMICOM machine, loaded through FcTestLoad; the blocks its last load allocated
// are released after the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "famicom/console.h"
#include "famicom/machine.h"

class FcMachineFixture : public ::testing::Test {
 protected:
  void TearDown() override { FcUnload(m); }

  std::unique_ptr<FcMachine> machine_ = std::make_unique<FcMachine>();
  FcMachine& m = *machine_;
};
