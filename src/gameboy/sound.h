// The GAMEBOY's sound registers (0xFF10..0xFF3F) as a register model: no audio is produced.
// Writes are logged to an open sound log and decoded into a five-channel model (two pulse
// channels, the wave channel, noise, and samples taken from the master-volume register) that a
// once-per-frame step advances and the "GAMEBOY Sound" chunk carries.
#pragma once

#include <cstdint>

#include "driver/state.h"

constexpr int kGbSoundChannels = 5;
constexpr int kGbNoiseSamples = 8192;
constexpr int kGbVolumeSamples = 8192;

// The 24 fields of a channel, in the chunk's order. `waveform` is the source number 0..6:
// duty tables 0..3, the wave table, the noise table, the volume samples.
struct GbSoundChannelState {
  int32_t waveform;
  int32_t reservedA, reservedB, reservedC;
  int32_t lengthCounter;
  int32_t volume;
  int32_t reservedD, reservedE, reservedF, reservedG;
  int32_t envelopeCounter;  // in 1/64 frame units
  int32_t sweepCounter;
  int32_t on;
  int32_t so1Output, so2Output;
  int32_t initialVolume;
  int32_t frequency;  // 11 bits
  int32_t lengthLoad;
  int32_t lengthOff;
  int32_t envelopePeriod;
  int32_t envelopeDirection;
  int32_t sweepPeriod;
  int32_t sweepDirection;
  int32_t sweepShift;
};

constexpr int kGbWaveDuty0 = 0, kGbWaveTableSource = 4, kGbNoiseSource = 5;
constexpr int kGbVolumeSource = 6;

// Constant tables: the duty patterns, and noise drawn from the C library's generator from its
// initial seed, the same at every initialisation.
extern int8_t GbDutyTables[4][32];
extern int8_t GbNoiseTable[kGbNoiseSamples];

struct GbSoundState {
  uint8_t GbSoundRegs[64];
  int8_t GbWaveTable[32];
  int8_t GbVolumeSamples[kGbVolumeSamples];
  int32_t GbVolumeIndex;
  GbSoundChannelState GbSoundChannel[kGbSoundChannels];
  int32_t GbSo1Volume, GbSo2Volume, GbSoundReservedH, GbSoundReservedI;
};

extern GbSoundState GbSound;

int32_t GbSoundInit();
uint8_t GbSoundRead(uint16_t address);
void GbSoundWrite(uint16_t address, uint8_t value);
void GbSoundFrame();
// The "GAMEBOY Sound" chunk, and the same chunk on its own through StateStream: the console's
// sound-log start and the sound-log player's state load.
void GbSoundSerialize(StateIo& io);
int32_t GbSoundSaveChunk();
int32_t GbSoundLoadChunk();
