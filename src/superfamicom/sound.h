// The ports 0x2140-0x217F to the sound processor, which is not emulated. Reads answer from a
// small generator that walks through what a game's start-up handshake waits for; writes are
// dropped. Also the console's (inert) numbered options.
#pragma once

#include <cstdint>
#include <cstdio>

class StateIo;
struct SfcMachine;

constexpr int32_t kSfcFirstStoredOption = 40;
constexpr int kSfcStoredOptions = 8;

// The generator behind the ports.
struct SfcSoundState {
  uint8_t portState = 0;
  uint8_t portCounter = 0;
};

// Host settings, applied when the machine is built; nothing reads them.
struct SfcOptionsState {
  uint32_t stored[kSfcStoredOptions] = {1, 1, 1, 1, 1, 1, 1, 1};
};

uint8_t SfcSoundPortRead(SfcMachine& m, uint32_t address);
void SfcSoundPortReset(SfcMachine& m);
void SfcSetOption(SfcMachine& m, int32_t id, uint32_t value);
// The "SUPER FAMICOM Sound" state chunk: its tag alone.
void SfcSoundSerialize(SfcMachine& m, StateIo& io);
// Writes that chunk (into a new sound log): 0, or -1 when the write fails.
int32_t SfcSoundSaveChunk(SfcMachine& m, std::FILE* stream);
