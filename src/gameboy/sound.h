// The GAMEBOY's sound registers (0xFF10..0xFF3F) as a register model: no audio is produced.
// Writes are logged to an open sound log and decoded into a five-channel model (two pulse
// channels, the wave channel, noise, and samples taken from the master-volume register) that a
// once-per-frame step advances and the "GAMEBOY Sound" chunk carries.
#pragma once

#include <array>
#include <cstdint>

#include "driver/state.h"

struct GbMachine;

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

// Constant tables: the duty patterns (a sample of +16 for the first kDutyHigh of every 16, -16
// for the rest), and noise from the driver's own generator, the same in every process.
constexpr std::array<std::array<int8_t, 32>, 4> kGbDutyTables = [] {
  constexpr int kDutyHigh[4] = {2, 4, 8, 12};
  std::array<std::array<int8_t, 32>, 4> tables{};
  for (int d = 0; d < 4; ++d) {
    for (int i = 0; i < 32; ++i) tables[d][i] = (i % 16) < kDutyHigh[d] ? 16 : -16;
  }
  return tables;
}();
const std::array<int8_t, kGbNoiseSamples>& GbNoiseTable();

struct GbSoundState {
  uint8_t soundRegs[64] = {};
  int8_t waveTable[32] = {};
  int8_t volumeSamples[kGbVolumeSamples] = {};
  int32_t volumeIndex = 0;
  GbSoundChannelState soundChannel[kGbSoundChannels] = {};
  int32_t so1Volume = 0, so2Volume = 0, soundReservedH = 0, soundReservedI = 0;
};

int32_t GbSoundInit(GbSoundState& sound);
uint8_t GbSoundRead(const GbSoundState& sound, uint16_t address);
void GbSoundWrite(GbMachine& m, uint16_t address, uint8_t value);
void GbSoundFrame(GbSoundState& sound);
// The "GAMEBOY Sound" chunk; also the chunk of a sound log's start, on its own.
void GbSoundSerialize(GbSoundState& sound, StateIo& io);
