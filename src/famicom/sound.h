// The FAMICOM's sound unit, kept as a register model: no audio is produced. It holds what
// programs read back (the register image and the channel status at 0x4015), steps length
// counters, envelopes and sweeps once per frame, and hands every register write to the sound
// log. Channels: 0 and 1 pulse, 2 triangle, 3 noise, 4 sample (DMC).
#pragma once

#include <cstdint>

constexpr uint16_t kFcSoundFirst = 0x4000;

int32_t FcSoundInit();
void FcSoundWrite(uint16_t address, uint8_t value);
uint8_t FcSoundRead(uint16_t address);
void FcSoundFrame();
void FcSoundSetOption(int32_t id, uint32_t value);
int32_t FcSoundLoadState();
int32_t FcSoundSaveState();
