#include "driver/noise.h"

void EmuFillNoiseTable(int8_t* table, std::size_t count) {
  uint32_t seed = 1;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;  // the classic C library example's constants
    table[i] = static_cast<int8_t>(((seed >> 16) & 0x7FFF) / 1023 - 16);
  }
}
