// The noise samples of the sound chips' register models. Nothing is ever played, so any fixed
// table of the right form serves; a generator of our own with a fixed seed gives every load,
// every console and both builds the same table, and leaves the host's `rand()` alone.
#pragma once

#include <cstddef>
#include <cstdint>

// Fills `count` samples in -16..16: (r div 1023) - 16 for pseudo-random r in 0..32767.
void EmuFillNoiseTable(int8_t* table, std::size_t count);
