// The processor's multiplier and divider (0x4202-0x4206 in, 0x4214-0x4217 out), in the full
// picture's mode only: the plug-in's model keeps those registers as plain stored bytes.
#pragma once

#include <cstdint>

struct SfcMachine;

constexpr uint32_t kSfcRegMultiplyB = 0x4203;  // WRMPYB: starts a multiplication
constexpr uint32_t kSfcRegDivisor = 0x4206;    // WRDIVB: starts a division

// A write to WRMPYB or WRDIVB (already stored): the result is there at once, where the console
// takes 8 or 16 processor cycles that a game waits out before it reads.
void SfcMultiplierStart(SfcMachine& m, uint32_t address);
