// The H/V IRQ timer (NMITIMEN bits 4-5, HTIME 0x4207/0x4208, VTIME 0x4209/0x420A, TIMEUP
// 0x4211) and the H-blank flag of 0x4212, in the full picture's mode only: the plug-in's model
// keeps all of them as plain stored bytes.
#pragma once

#include <cstdint>

struct SfcMachine;

constexpr uint32_t kSfcRegIrqFlag = 0x4211;  // TIMEUP; NMITIMEN and HVBJOY are in timing.h

// At the start of each line (`line` as the line counter now stands); non-zero while TIMEUP is
// set, so that the IRQ stays requested until the game reads 0x4211.
int32_t SfcTimerLineStart(SfcMachine& m, int32_t line);
// A write to NMITIMEN (already stored): turning both timer IRQs off also clears TIMEUP.
void SfcTimerControlWrite(SfcMachine& m, uint8_t value);
// Reads of TIMEUP (clears its flag) and of HVBJOY (0x4212).
uint8_t SfcTimerRead(SfcMachine& m, uint32_t address);
