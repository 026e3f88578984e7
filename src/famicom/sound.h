// The FAMICOM's sound unit, kept as a register model: no audio is produced. It holds what
// programs read back (the register image and the channel status at 0x4015), steps length
// counters, envelopes and sweeps once per frame, and hands every register write to the sound
// log. Channels: 0 and 1 pulse, 2 triangle, 3 noise, 4 sample (DMC).
#pragma once

#include <cstdint>
#include <cstdio>

struct FcMachine;

#include "driver/state.h"

constexpr uint16_t kFcSoundFirst = 0x4000;
constexpr int kFcSoundChannels = 5;

// One channel's record, its fields in the order of the state chunk.
struct FcSoundChannel {
  int32_t Wave = 0;  // index into the waveform list: 0-3 pulse, 4 triangle, 5 noise, 6 sample
  int32_t SamplePos = 0;
  int32_t Reserved3 = 0;
  int32_t Reserved4 = 0;
  int32_t Length = 0;  // frames left; the channel's bit at 0x4015
  int32_t Volume = 0;  // envelope volume x 8
  int32_t Reserved7 = 0;
  int32_t Reserved8 = 0;
  int32_t EnvAcc = 0;
  int32_t SweepAcc = 0;
  int32_t Reserved11 = 0;
  int32_t Enabled = 0;
  int32_t Mode = 0;      // bit 0: constant volume; bit 1: length counter halted (loop)
  int32_t EnvParam = 0;  // control register's low nibble (the triangle's 7-bit linear counter)
  int32_t EnvDecay = 0;
  int32_t EnvStep = 0;
  int32_t SweepOn = 0;
  int32_t SweepPeriod = 0;
  int32_t SweepDir = 0;
  int32_t SweepShift = 0;
  int32_t Period = 0;
  int32_t LengthLoad = 0;
};

struct FcSoundState {
  uint8_t soundRegs[64] = {};  // the last value written to each register
  FcSoundChannel channels[kFcSoundChannels];
  int32_t DmcAddress = 0;
  int32_t DmcLength = 256;
  int32_t DmcLevel = 0;
  int32_t DmcFlags = 0;
  int32_t DmcIrq = 0;
  // The sample memory the DMC plays from: nothing writes it, so its level stays at the middle.
  int8_t sampleBuffer[65536] = {};
};

int32_t FcSoundInit(FcSoundState& sound);
void FcSoundWrite(FcMachine& m, uint16_t address, uint8_t value);
uint8_t FcSoundRead(FcSoundState& sound, uint16_t address);
void FcSoundFrame(FcSoundState& sound);
void FcSoundSetOption(FcMachine& m, int32_t id, uint32_t value);
// The "FAMICOM Sound" chunk; the two wrappers read and write it on StateStream for the state
// file and the sound log.
void FcSoundSerialize(FcSoundState& sound, StateIo& io);
int32_t FcSoundLoadState(FcSoundState& sound, std::FILE* stream);
int32_t FcSoundSaveState(FcSoundState& sound, std::FILE* stream);
