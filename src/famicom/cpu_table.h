// The 6502's 256-entry dispatch table: a handler and its fixed cycle count per opcode.
#pragma once

#include <array>
#include <cstdint>

struct FcCpuOp {
  void (*handler)();
  int32_t cycles;
};

extern const std::array<FcCpuOp, 256> kFcCpuOps;
