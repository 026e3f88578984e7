// The sound unit's registers, channel records, frame step and the "FAMICOM Sound" chunk.
// Nothing is synthesised: the waveforms exist so that a channel's record names one, as the
// state format expects.
#include "famicom/sound.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/soundlog.h"
#include "driver/state.h"

namespace {

constexpr int kChannels = 5;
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

struct Channel {  // fields in the order of the state chunk
  int32_t Wave, SamplePos, Reserved3, Reserved4, Length, Volume, Reserved7, Reserved8, EnvAcc,
      SweepAcc, Reserved11, Enabled, Mode, EnvParam, EnvDecay, EnvStep, SweepOn, SweepPeriod,
      SweepDir, SweepShift, Period, LengthLoad;
};
constexpr int kChannelFields = 22;
static_assert(sizeof(Channel) == kChannelFields * sizeof(int32_t));

uint8_t FcSoundRegs[64] = {};
Channel FcChannels[kChannels] = {};
int32_t DmcAddress = 0, DmcLength = 256, DmcLevel = 0, DmcFlags = 0, DmcIrq = 0;
int32_t FcSoundSwitch[kChannels] = {1, 1, 1, 1, 1};

int8_t PulseWaves[4][32];
int8_t TriangleWave[32];
int8_t NoiseTable[8192];
int8_t SampleBuffer[65536];

void BuildWaveforms() {
  const int highSamples[4] = {2, 4, 8, 12};
  for (int duty = 0; duty < 4; ++duty) {
    for (int i = 0; i < 32; ++i) PulseWaves[duty][i] = (i % 16) < highSamples[duty] ? 16 : -16;
  }
  for (int i = 0; i < 32; ++i)
    TriangleWave[i] = static_cast<int8_t>(i <= 16 ? -16 + 2 * i : 48 - 2 * i);
  for (int8_t& noise : NoiseTable) noise = static_cast<int8_t>((std::rand() % 32768) / 1023 - 16);
  std::memset(SampleBuffer, 0, sizeof SampleBuffer);
}

int32_t EnvelopeVolume(const Channel& channel) {
  return (channel.Mode & kModeConstant) != 0 ? channel.EnvParam * 8 : kFullVolume;
}

void WriteControl(Channel& channel, uint8_t value) {
  channel.Mode = (value >> 4) & 3;
  channel.EnvParam = value & 15;
  channel.EnvDecay = 1 - (channel.Mode & kModeConstant);
  channel.EnvStep = (value & 15) + 1;
}

void WriteSweep(Channel& channel, uint8_t value) {
  channel.SweepOn = value & 0x80;
  channel.SweepPeriod = ((value >> 4) & 7) + 1;
  channel.SweepDir = (value & 8) != 0 ? -1 : 1;
  channel.SweepShift = value & 7;
}

void RestartNote(Channel& channel, int32_t length) {
  channel.LengthLoad = channel.Length = length;
  channel.Volume = EnvelopeVolume(channel);
  channel.EnvAcc = channel.SweepAcc = 0;
}

void SetTriangleLength(Channel& channel) {
  channel.Length =
      channel.EnvParam == 0 ? 0 : std::min((channel.EnvParam + 4) / 4, channel.LengthLoad);
}

void WritePulse(Channel& channel, int reg, uint8_t value, int32_t lengthExtra) {
  switch (reg) {
    case 0:
      WriteControl(channel, value);
      channel.Wave = kWavePulse + (value >> 6);
      channel.Volume = EnvelopeVolume(channel);
      break;
    case 1: WriteSweep(channel, value); break;
    case 2: channel.Period = (channel.Period & 0x700) | value; break;
    default:
      channel.Period = (channel.Period & 0xFF) | (value & 7) << 8;
      RestartNote(channel, kLengths[value >> 3] + lengthExtra);
      break;
  }
}

void WriteTriangle(Channel& channel, int reg, uint8_t value) {
  switch (reg) {
    case 0:
      channel.EnvParam = value & 0x7F;
      channel.Mode = (value >> 6) | kModeConstant;
      SetTriangleLength(channel);
      break;
    case 2: channel.Period = (channel.Period & 0x700) | value; break;
    case 3:
      channel.Period = (channel.Period & 0xFF) | (value & 7) << 8;
      channel.LengthLoad = kLengths[value >> 3];
      SetTriangleLength(channel);
      break;
    default: break;
  }
}

void WriteNoise(Channel& channel, int reg, uint8_t value) {
  switch (reg) {
    case 0:
      WriteControl(channel, value);
      if ((channel.Mode & kModeConstant) != 0) channel.Volume = (value & 15) * 8;
      break;
    case 2: channel.Period = (value & 15) * 32; break;
    case 3: RestartNote(channel, kLengths[value >> 3]); break;
    default: break;
  }
}

void WriteSample(Channel& channel, int reg, uint8_t value) {
  switch (reg) {
    case 0:
      channel.Period = kSampleRates[value & 15];
      DmcFlags = value & 0x80;
      break;
    case 2:
    case 3:
      channel.SamplePos = 0;
      (reg == 2 ? DmcAddress : DmcLength) = value;
      channel.Volume = kFullVolume;
      channel.Length = 1;
      break;
    default: break;
  }
}

// Envelope: 32 steps of the divider a frame; a decayed channel falls silent unless it loops.
// The arithmetic is wide so that values restored from a state file cannot overflow.
void StepEnvelope(Channel& channel) {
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

void StepSweep(Channel& channel) {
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

int32_t FcSoundInit() {
  BuildWaveforms();
  for (int k = 0; k < kChannels; ++k) {
    Channel& channel = FcChannels[k];
    channel = {};
    channel.Wave = k <= kPulse1     ? kWavePulse
                   : k == kTriangle ? kWaveTriangle
                   : k == kNoise    ? kWaveNoise
                                    : kWaveSample;
    channel.Length = 1;
    channel.Mode = kModeConstant | kModeHalt;
  }
  FcChannels[kTriangle].Volume = kTriangleVolume;
  DmcAddress = DmcLevel = DmcIrq = DmcFlags = 0;
  DmcLength = 256;
  return 0;
}

void FcSoundWrite(uint16_t address, uint8_t value) {
  SoundLogWrite(address, value);
  FcSoundRegs[address & 63] = value;
  if (address == kStatusPort) {
    DmcIrq = 0;
    for (int k = 0; k < kChannels; ++k) FcChannels[k].Enabled = (value >> k) & 1;
    return;
  }
  if (address < kFcSoundFirst || address >= kFcSoundFirst + 4 * kChannels) return;
  int k = (address - kFcSoundFirst) / 4;
  int reg = address & 3;
  Channel& channel = FcChannels[k];
  if (k <= kPulse1)
    WritePulse(channel, reg, value, k);  // pulse 1 holds its note one frame longer
  else if (k == kTriangle)
    WriteTriangle(channel, reg, value);
  else if (k == kNoise)
    WriteNoise(channel, reg, value);
  else
    WriteSample(channel, reg, value);
}

uint8_t FcSoundRead(uint16_t address) {
  if (address != kStatusPort) return FcSoundRegs[address & 63];
  uint8_t status = kStatusBase;
  for (int k = 0; k < kChannels; ++k) {
    if (FcChannels[k].Length != 0 && FcChannels[k].Enabled != 0)
      status |= static_cast<uint8_t>(1 << k);
  }
  return status;
}

void FcSoundFrame() {
  for (Channel& channel : FcChannels) {
    if ((channel.Mode & kModeHalt) == 0 && channel.Length > 0) --channel.Length;
    if (channel.EnvDecay != 0) StepEnvelope(channel);
    if (channel.SweepOn != 0 && channel.SweepPeriod != 0 && channel.SweepShift != 0 &&
        channel.Period != 0) {
      StepSweep(channel);
    }
    if (channel.Period < 0 || channel.Period > kMaxPeriod) channel.Period = 0;
  }
  DmcLevel = 64 + SampleBuffer[FcChannels[kSample].SamplePos & 0xFFFF];
}

void FcSoundSetOption(int32_t id, uint32_t value) {
  if (id >= 16 && id <= 20) FcSoundSwitch[id - 16] = static_cast<int32_t>(value);
}

int32_t FcSoundLoadState() {
  if (StateReadTag(kSoundTag) != 0) return -1;
  for (Channel& channel : FcChannels) {
    int32_t fields[kChannelFields];
    for (int32_t& field : fields) field = static_cast<int32_t>(StateRead32());
    std::memcpy(&channel, fields, sizeof channel);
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
  DmcAddress = static_cast<int32_t>(StateRead32());
  DmcLength = static_cast<int32_t>(StateRead32());
  DmcLevel = static_cast<int32_t>(StateRead32());
  return 0;
}

int32_t FcSoundSaveState() {
  if (StateWriteTag(kSoundTag) != 0) return -1;
  for (const Channel& channel : FcChannels) {
    int32_t fields[kChannelFields];
    std::memcpy(fields, &channel, sizeof channel);
    for (int32_t field : fields) StateWrite32(static_cast<uint32_t>(field));
  }
  for (int32_t value : {DmcAddress, DmcLength, DmcLevel})
    StateWrite32(static_cast<uint32_t>(value));
  return 0;
}
