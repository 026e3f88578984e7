// The programmable sound generator, kept as register state only: six channels, each with a
// 32-sample waveform or a ring of direct samples. Every write is passed to the sound log.
#pragma once

#include <cstdint>
#include <cstdio>

#include "driver/state.h"

struct PceMachine;

constexpr int kPsgChannels = 6;
constexpr int kPsgWaveLength = 32;
constexpr int kPsgDirectLength = 8192;

struct PcePsgState {
  // Register r of channel c at 6r + c; the global registers 0, 1, 8, 9 at 6r. Channel selects
  // 6 and 7 are kept as written, so their writes land on the next register's first channels.
  uint8_t PsgRegisters[98] = {};
  int8_t PsgWave[kPsgChannels][kPsgWaveLength] = {};
  uint32_t PsgWaveIndex = 0;  // one index for all channels
  int8_t PsgDirect[kPsgChannels][kPsgDirectLength] = {};
  uint32_t PsgDirectWrite[kPsgChannels] = {};
  uint32_t PsgDirectRead[kPsgChannels] = {};
  uint32_t PsgPhaseA[kPsgChannels] = {};
  uint32_t PsgPhaseB[kPsgChannels] = {};
  uint32_t PsgSpare[kPsgChannels][4] = {};
};

// The sound set-up of a load, and of sound-log playback before the recorded chunk is read.
int32_t PsgInit(PceMachine& m);
uint8_t PcePsgRead(uint16_t reg);
void PsgWrite(PceMachine& m, uint16_t reg, uint8_t value);

// The "PC-Engine Sound" chunk, shared by the state file and sound logs.
void PcePsgSerialize(PceMachine& m, StateIo& io);
// Reads the chunk from `stream`, for sound-log playback.
int32_t PcePsgLoadState(PceMachine& m, std::FILE* stream);
