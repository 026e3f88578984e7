// The sound unit's registers, channel records, frame step and the "FAMICOM Sound" chunk.
// Nothing is synthesised: the waveforms exist so that a channel's record names one, as the
// state format expects.
#include "famicom/sound.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "driver/noise.h"
#include "driver/soundlog.h"
#include "driver/state.h"
#include "famicom/machine.h"
#include "famicom/bus.h"
#include "famicom/console.h"

namespace {

constexpr int kChannels = kFcSoundChannels;
constexpr int kPulse1 = 1;
constexpr int kTriangle = 2;
constexpr int kNoise = 3;
constexpr int kSample = 4;

// Waveform list: the index a channel record stores.
constexpr int32_t kWavePulse = 0;  // 0..3 by duty
constexpr int32_t kWaveTriangle = 4;
constexpr int32_t kWaveNoise = 5;
constexpr int32_t kWaveSample = 6;
constexpr int32_t kWaveCount = 7;

constexpr int32_t kFullVolume = 120;  // envelope volume x 8
constexpr int32_t kTriangleVolume = 160;
constexpr int32_t kModeConstant = 1;  // no decay
constexpr int32_t kModeHalt = 2;      // length counter halted, envelope loops
constexpr int32_t kMaxPeriod = 2047;
constexpr int32_t kMinSweptPeriod = 20;
constexpr uint16_t kStatusPort = 0x4015;
constexpr uint8_t kStatusBase = 0x60;
constexpr char kSoundTag[] = "FAMICOM Sound";

// Frames, indexed by register value >> 3.
constexpr int32_t kLengths[32] = {5, 120, 10, 1, 20, 2,  40, 3,  80, 4,  30, 5,  7, 6,  13, 7,
                                  6, 8,   12, 9, 24, 10, 48, 11, 96, 12, 36, 13, 8, 14, 16, 15};
constexpr int32_t kSampleRates[16] = {428, 380, 342, 320, 286, 256, 226, 214,
                                      190, 160, 140, 128, 106, 85,  72,  54};

// The waveform list; nothing is synthesised from it. Every machine shares the one copy, built
// by the first init and never changed.
struct Waveforms {
  int8_t pulse[4][32];
  int8_t triangle[32];
  int8_t noise[8192];
};

const Waveforms& BuiltWaveforms() {
  static const Waveforms waveforms = [] {
    Waveforms built{};
    const int highSamples[4] = {2, 4, 8, 12};
    for (int duty = 0; duty < 4; ++duty) {
      for (int i = 0; i < 32; ++i) built.pulse[duty][i] = (i % 16) < highSamples[duty] ? 16 : -16;
    }
    for (int i = 0; i < 32; ++i)
      built.triangle[i] = static_cast<int8_t>(i <= 16 ? -16 + 2 * i : 48 - 2 * i);
    EmuFillNoiseTable(built.noise, sizeof built.noise);
    return built;
  }();
  return waveforms;
}

int32_t EnvelopeVolume(const FcSoundChannel& channel) {
  return (channel.Mode & kModeConstant) != 0 ? channel.EnvParam * 8 : kFullVolume;
}

void WriteControl(FcSoundChannel& channel, uint8_t value) {
  channel.Mode = (value >> 4) & 3;
  channel.EnvParam = value & 15;
  channel.EnvDecay = 1 - (channel.Mode & kModeConstant);
  channel.EnvStep = (value & 15) + 1;
}

void WriteSweep(FcSoundChannel& channel, uint8_t value) {
  channel.SweepOn = value & 0x80;
  channel.SweepPeriod = ((value >> 4) & 7) + 1;
  channel.SweepDir = (value & 8) != 0 ? -1 : 1;
  channel.SweepShift = value & 7;
}

void RestartNote(FcSoundChannel& channel, int32_t length) {
  channel.LengthLoad = channel.Length = length;
  channel.Volume = EnvelopeVolume(channel);
  channel.EnvAcc = channel.SweepAcc = 0;
}

void SetTriangleLength(FcSoundChannel& channel) {
  channel.Length =
      channel.EnvParam == 0 ? 0 : std::min((channel.EnvParam + 4) / 4, channel.LengthLoad);
}

void WritePulse(FcSoundChannel& channel, int reg, uint8_t value, int32_t lengthExtra) {
  switch (reg) {
    case 0:
      WriteControl(channel, value);
      channel.Wave = kWavePulse + (value >> 6);
      channel.Volume = EnvelopeVolume(channel);
      break;
    case 1:
      WriteSweep(channel, value);
      break;
    case 2:
      channel.Period = (channel.Period & 0x700) | value;
      break;
    default:
      channel.Period = (channel.Period & 0xFF) | (value & 7) << 8;
      RestartNote(channel, kLengths[value >> 3] + lengthExtra);
      break;
  }
}

void WriteTriangle(FcSoundChannel& channel, int reg, uint8_t value) {
  switch (reg) {
    case 0:
      channel.EnvParam = value & 0x7F;
      channel.Mode = (value >> 6) | kModeConstant;
      SetTriangleLength(channel);
      break;
    case 2:
      channel.Period = (channel.Period & 0x700) | value;
      break;
    case 3:
      channel.Period = (channel.Period & 0xFF) | (value & 7) << 8;
      channel.LengthLoad = kLengths[value >> 3];
      SetTriangleLength(channel);
      break;
    default:
      break;
  }
}

void WriteNoise(FcSoundChannel& channel, int reg, uint8_t value) {
  switch (reg) {
    case 0:
      WriteControl(channel, value);
      if ((channel.Mode & kModeConstant) != 0) channel.Volume = (value & 15) * 8;
      break;
    case 2:
      channel.Period = (value & 15) * 32;
      break;
    case 3:
      RestartNote(channel, kLengths[value >> 3]);
      break;
    default:
      break;
  }
}

void WriteSample(FcSoundState& sound, FcSoundChannel& channel, int reg, uint8_t value) {
  switch (reg) {
    case 0:
      channel.Period = kSampleRates[value & 15];
      sound.DmcFlags = value & 0x80;
      break;
    case 2:
    case 3:
      channel.SamplePos = 0;
      (reg == 2 ? sound.DmcAddress : sound.DmcLength) = value;
      channel.Volume = kFullVolume;
      channel.Length = 1;
      break;
    default:
      break;
  }
}

// Envelope: 32 steps of the divider a frame; a decayed channel falls silent unless it loops.
// The arithmetic is wide so that values restored from a state file cannot overflow.
void StepEnvelope(FcSoundChannel& channel) {
  int64_t accumulator = int64_t{channel.EnvAcc} + 32;
  while (accumulator > 0 && channel.EnvStep > 0) {
    accumulator -= channel.EnvStep;
    if (channel.Volume > 1) {
      --channel.Volume;
    } else if ((channel.Mode & 3) == kModeHalt) {
      channel.Volume = kFullVolume;
    } else {
      channel.Volume = 0;
      channel.Length = 0;
    }
  }
  channel.EnvAcc = static_cast<int32_t>(accumulator);
}

// Halving by division, not shifting: a negative period rounds toward zero.
int32_t Halved(int32_t value, int32_t times) {
  for (int32_t i = 0; i < times && value != 0; ++i) value /= 2;
  return value;
}

void StepSweep(FcSoundChannel& channel) {
  int64_t accumulator = int64_t{channel.SweepAcc} + 3;
  while (accumulator > 0 && channel.SweepPeriod > 0) {
    accumulator -= 2 * int64_t{channel.SweepPeriod};
    int64_t change = int64_t{Halved(channel.Period, channel.SweepShift)} + 1;
    int64_t period = channel.Period + int64_t{channel.SweepDir} * change;
    if (period < kMinSweptPeriod || period > kMaxPeriod) {
      channel.Period = 0;
      channel.Length = 0;
    } else {
      channel.Period = static_cast<int32_t>(period);
    }
  }
  channel.SweepAcc = static_cast<int32_t>(accumulator);
}

}  // namespace

int32_t FcSoundInit(FcSoundState& sound) {
  BuiltWaveforms();
  std::memset(sound.sampleBuffer, 0, sizeof sound.sampleBuffer);
  for (int k = 0; k < kChannels; ++k) {
    FcSoundChannel& channel = sound.channels[k];
    channel = {};
    channel.Wave = k <= kPulse1     ? kWavePulse
                   : k == kTriangle ? kWaveTriangle
                   : k == kNoise    ? kWaveNoise
                                    : kWaveSample;
    channel.Length = 1;
    channel.Mode = kModeConstant | kModeHalt;
  }
  sound.channels[kTriangle].Volume = kTriangleVolume;
  sound.DmcAddress = sound.DmcLevel = sound.DmcIrq = sound.DmcFlags = 0;
  sound.DmcLength = 256;
  return 0;
}

void FcSoundWrite(FcMachine& m, uint16_t address, uint8_t value) {
  FcSoundState& sound = m.sound;
  SoundLogWrite(m, address, value);
  sound.soundRegs[address & 63] = value;
  if (address == kStatusPort) {
    sound.DmcIrq = 0;
    for (int k = 0; k < kChannels; ++k) sound.channels[k].Enabled = (value >> k) & 1;
    return;
  }
  if (address < kFcSoundFirst || address >= kFcSoundFirst + 4 * kChannels) return;
  int k = (address - kFcSoundFirst) / 4;
  int reg = address & 3;
  FcSoundChannel& channel = sound.channels[k];
  if (k <= kPulse1)
    WritePulse(channel, reg, value, k);  // pulse 1 holds its note one frame longer
  else if (k == kTriangle)
    WriteTriangle(channel, reg, value);
  else if (k == kNoise)
    WriteNoise(channel, reg, value);
  else
    WriteSample(sound, channel, reg, value);
}

uint8_t FcSoundRead(FcSoundState& sound, uint16_t address) {
  if (address != kStatusPort) return sound.soundRegs[address & 63];
  uint8_t status = kStatusBase;
  for (int k = 0; k < kChannels; ++k) {
    if (sound.channels[k].Length != 0 && sound.channels[k].Enabled != 0)
      status |= static_cast<uint8_t>(1 << k);
  }
  return status;
}

void FcSoundFrame(FcSoundState& sound) {
  for (FcSoundChannel& channel : sound.channels) {
    if ((channel.Mode & kModeHalt) == 0 && channel.Length > 0) --channel.Length;
    if (channel.EnvDecay != 0) StepEnvelope(channel);
    if (channel.SweepOn != 0 && channel.SweepPeriod != 0 && channel.SweepShift != 0 &&
        channel.Period != 0) {
      StepSweep(channel);
    }
    if (channel.Period < 0 || channel.Period > kMaxPeriod) channel.Period = 0;
  }
  sound.DmcLevel = 64 + sound.sampleBuffer[sound.channels[kSample].SamplePos & 0xFFFF];
}

void FcSoundSetOption(FcMachine& m, int32_t id, uint32_t value) {
  if (id >= 16 && id <= 20) m.options.FcSoundSwitch[id - 16] = static_cast<int32_t>(value);
}

void FcSoundSerialize(FcSoundState& sound, StateIo& io) {
  io.Tag(kSoundTag);
  for (FcSoundChannel& channel : sound.channels) {
    for (int32_t* field :
         {&channel.Wave,    &channel.SamplePos,   &channel.Reserved3,  &channel.Reserved4,
          &channel.Length,  &channel.Volume,      &channel.Reserved7,  &channel.Reserved8,
          &channel.EnvAcc,  &channel.SweepAcc,    &channel.Reserved11, &channel.Enabled,
          &channel.Mode,    &channel.EnvParam,    &channel.EnvDecay,   &channel.EnvStep,
          &channel.SweepOn, &channel.SweepPeriod, &channel.SweepDir,   &channel.SweepShift,
          &channel.Period,  &channel.LengthLoad}) {
      io.U32(*field);
    }
    if (!io.Loading()) continue;
    // The waveform is an index into the list; one outside it names the first waveform, as a
    // save of an unknown one would.
    if (channel.Wave < 0 || channel.Wave >= kWaveCount) channel.Wave = 0;
    // Every frame step spends the divider accumulators down to 0 or below, so a running unit
    // never saves one above 0; one restored far above would make the next frame step take
    // billions of divider steps.
    channel.EnvAcc = std::min(channel.EnvAcc, 0);
    channel.SweepAcc = std::min(channel.SweepAcc, 0);
    // The registers give the envelope parameter 7 bits at most (the triangle's linear counter);
    // a wider one would overflow the volume worked out from it.
    channel.EnvParam &= 0x7F;
  }
  io.U32(sound.DmcAddress);
  io.U32(sound.DmcLength);
  io.U32(sound.DmcLevel);
}

int32_t FcSoundLoadState(FcSoundState& sound, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kLoad, sound, FcSoundSerialize);
}

int32_t FcSoundSaveState(FcSoundState& sound, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kSave, sound, FcSoundSerialize);
}
