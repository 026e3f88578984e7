#include "driver/wait_loop.h"

bool WaitLoopSkipping = true;

int32_t WaitLoopVisit(WaitLoop& loop, const uint8_t* branch, uint64_t registers, int32_t period,
                      int32_t budget) {
  bool repeated = loop.branch == branch && loop.registers == registers &&
                  loop.budget - budget == period && period > 0;
  if (repeated && budget >= period) {
    int32_t passes = budget / period;
    budget -= passes * period;
    loop.skipped += static_cast<uint32_t>(passes);
  }
  loop.branch = branch;
  loop.registers = registers;
  loop.budget = budget;
  return budget;
}
