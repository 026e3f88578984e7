// The sound register model. Registers read back exactly what was written; the channel model
// counts in frames: lengths in frames, envelopes in 1/64 frame units, sweeps in steps of 3.
#include "gameboy/sound.h"

#include <cstdlib>
#include <cstring>

#include "driver/noise.h"
#include "driver/soundlog.h"
#include "driver/state.h"
#include "gameboy/machine.h"

namespace {

// Stores the bytes written to the sound registers and decodes them into channel states that move
// once a frame. GbSoundWrite keeps the raw byte, logs it and then updates the decoded fields,
// while GbSoundRead looks at the raw bytes alone. A length written to a register waits in
// lengthLoad until a trigger write copies it into lengthCounter, and GbSoundFrame then runs the
// counters down through StepChannel. GbSoundSerialize passes the decoded model through one chunk
// for both saving and loading.
constexpr char kSoundTag[] = "GAMEBOY Sound";
constexpr int kFieldsPerChannel = 24;
// Indexed by bits 5..6 of 0xFF1C: mute, full, half and quarter volume, with 8 as full.
constexpr int kWaveVolumes[4] = {0, 8, 4, 2};

// The channel order is fixed: the loops for 0xFF25 take bit n for channel n, and the chunk stores
// the channels in this order.
GbSoundChannelState& Pulse1(GbSoundState& sound) { return sound.soundChannel[0]; }
GbSoundChannelState& Pulse2(GbSoundState& sound) { return sound.soundChannel[1]; }
GbSoundChannelState& Wave(GbSoundState& sound) { return sound.soundChannel[2]; }
GbSoundChannelState& Noise(GbSoundState& sound) { return sound.soundChannel[3]; }

// Turns a length in 1/256 second steps into frames at 60 a second. The added 1 keeps the result
// above zero: 0 gives 3840 / 256 + 1 = 16 frames, 63 gives 60 / 256 + 1 = 1.
int32_t LengthFrames(uint8_t value) { return ((64 - (value & 63)) * 60) / 256 + 1; }

// Maps a position in the chunk to a field, so one loop can save and load a channel. Reordering the
// list changes the chunk's layout, and a list shorter than kFieldsPerChannel would leave null
// pointers at its end.
int32_t* Field(GbSoundChannelState& channel, int index) {
  int32_t* fields[kFieldsPerChannel] = {&channel.waveform,
                                        &channel.reservedA,
                                        &channel.reservedB,
                                        &channel.reservedC,
                                        &channel.lengthCounter,
                                        &channel.volume,
                                        &channel.reservedD,
                                        &channel.reservedE,
                                        &channel.reservedF,
                                        &channel.reservedG,
                                        &channel.envelopeCounter,
                                        &channel.sweepCounter,
                                        &channel.on,
                                        &channel.so1Output,
                                        &channel.so2Output,
                                        &channel.initialVolume,
                                        &channel.frequency,
                                        &channel.lengthLoad,
                                        &channel.lengthOff,
                                        &channel.envelopePeriod,
                                        &channel.envelopeDirection,
                                        &channel.sweepPeriod,
                                        &channel.sweepDirection,
                                        &channel.sweepShift};
  return fields[index];
}

// Takes effect at once as well as at the next trigger, because the running volume is set along
// with the initial one. 0xA3 gives volume 10, direction -1 and period 3.
void SetEnvelope(GbSoundChannelState& channel, uint8_t v) {
  channel.initialVolume = channel.volume = v >> 4;
  channel.envelopeDirection = (v & 0x08) != 0 ? 1 : -1;
  channel.envelopePeriod = v & 7;
}

void SetFrequencyLow(GbSoundChannelState& channel, uint8_t v) {
  channel.frequency = (channel.frequency & 0x700) | v;
}

// The high-frequency registers: bits 0..2 frequency, bit 6 length enable, bit 7 trigger.
void SetFrequencyHigh(GbSoundChannelState& channel, uint8_t v, bool envelope) {
  // Replaces only bits 8..10, so the low byte from SetFrequencyLow survives: low byte 0x40 and
  // then 0x87 give 0x740.
  channel.frequency = (channel.frequency & 0xFF) | (v & 7) << 8;
  channel.lengthOff = (v & 0x40) == 0 ? 1 : 0;
  if ((v & 0x80) == 0) return;
  channel.volume = channel.initialVolume;
  channel.lengthCounter = channel.lengthLoad;
  // The wave channel passes false, as it has no envelope register to set a period.
  if (envelope) channel.envelopeCounter = channel.envelopePeriod;
}

void WriteVolumeSample(GbSoundState& sound, uint8_t v) {
  // Adds the two 3-bit output volumes and centres the sum, so samples run from -7 (0x00) to 7
  // (0x77).
  auto sample = static_cast<int8_t>((v & 7) + ((v >> 4) & 7) - 7);
  sound.volumeSamples[sound.volumeIndex] = sample;
  // Each write fills two samples, and the modulo wraps the pair when the index stands on the last
  // entry.
  sound.volumeSamples[(sound.volumeIndex + 1) % kGbVolumeSamples] = sample;
  sound.volumeIndex = (sound.volumeIndex + 2) % kGbVolumeSamples;
  // Clears the entry after the newest pair, which the next write will overwrite.
  sound.volumeSamples[sound.volumeIndex] = 0;
}

void StepChannel(GbSoundChannelState& channel) {
  if (channel.lengthOff == 0 && channel.lengthCounter > 0) --channel.lengthCounter;
  // A period of 0 switches the envelope off and must stay out of the loop below, which would add 0
  // for ever.
  if (channel.envelopePeriod != 0) {
    channel.envelopeCounter -= 64;
    while (channel.envelopeCounter < 0) {
      // A frame takes 64 and a volume step gives back 60 per period unit, so period 2 steps every
      // 120 / 64 = 1.875 frames on average.
      channel.envelopeCounter += channel.envelopePeriod * 60;
      channel.volume += channel.envelopeDirection;
    }
    channel.volume = channel.volume < 0 ? 0 : channel.volume > 15 ? 15 : channel.volume;
  }
  // A sweep period of 0 must be kept out too, since the loop would then never bring the counter
  // down to 0.
  if (channel.sweepPeriod != 0 && channel.sweepShift != 0 && channel.frequency != 0) {
    channel.sweepCounter += 3;
    while (channel.sweepCounter > 0) {
      // Each frame adds 3 and each step takes twice the period, so period 3 makes one step every 2
      // frames.
      channel.sweepCounter -= 2 * channel.sweepPeriod;
      int32_t step = channel.frequency;
      for (int i = 0; i < channel.sweepShift; ++i) step /= 2;
      // With frequency 1024 and shift 2, step is 256 and an upward sweep gives 1024 + 257 = 1281.
      channel.frequency += channel.sweepDirection * (step + 1);
    }
  }
  // Checked after the sweep, which may overshoot: 1800 with shift 1 rises by 901 to 2701, is held
  // at 2047, and the length ends.
  if (channel.frequency < 0 || channel.frequency > 2047) {
    channel.frequency = channel.frequency < 0 ? 0 : 2047;
    channel.lengthCounter = 0;
  }
}

bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// A chunk comes from a file. The fields that index a table, bound the loops of the frame step
// or feed its arithmetic must hold values the registers and the frame step can produce
// (the noise register can push the frequency far below 0 until the next frame clamps it),
// or a frame step could run for ever or overflow.
bool ChannelUsable(const GbSoundChannelState& channel) {
  // Wide enough for the lowest value 0xFF22 can give, 2048 - (14 << 15) = -456704.
  constexpr int32_t kFrequencyBound = 1 << 20;
  return Within(channel.waveform, 0, 6) && Within(channel.volume, 0, 15) &&
         Within(channel.envelopePeriod, 0, 7) && Within(channel.envelopeCounter, -64, 7 * 60) &&
         Within(channel.envelopeDirection, -1, 1) && Within(channel.sweepPeriod, 0, 7) &&
         Within(channel.sweepShift, 0, 7) && Within(channel.sweepCounter, -16, 16) &&
         Within(channel.sweepDirection, -1, 1) &&
         Within(channel.frequency, -kFrequencyBound, kFrequencyBound);
}

}  // namespace

int32_t GbSoundInit(GbSoundState& sound) {
  // A triangle: it climbs by 2 from -16 to 16 at entry 16, then falls to -14 at entry 31.
  for (int i = 0; i < 32; ++i)
    sound.waveTable[i] = static_cast<int8_t>(i < 16 ? (i - 8) * 2 : (24 - i) * 2);
  std::memset(sound.volumeSamples, 0, sizeof sound.volumeSamples);
  sound.volumeIndex = 0;
  const int32_t waveforms[kGbSoundChannels] = {kGbWaveDuty0, kGbWaveDuty0, kGbWaveTableSource,
                                               kGbNoiseSource, kGbVolumeSource};
  for (int n = 0; n < kGbSoundChannels; ++n) {
    sound.soundChannel[n] = GbSoundChannelState{};
    sound.soundChannel[n].waveform = waveforms[n];
    sound.soundChannel[n].lengthCounter = 1;
    sound.soundChannel[n].on = 1;
    sound.soundChannel[n].so1Output = 1;
    sound.soundChannel[n].so2Output = 1;
    // Any non-zero value stops the length countdown, so lengthCounter stays at 1 until a write
    // enables the length.
    sound.soundChannel[n].lengthOff = 3;
  }
  sound.so1Volume = sound.so2Volume = 7;
  sound.soundReservedH = 0;
  sound.soundReservedI = 256;
  return 0;
}

// Uses the same mask as GbSoundWrite, so 0xFF10 is entry 16 and 0xFF30 is entry 48.
uint8_t GbSoundRead(const GbSoundState& sound, uint16_t address) {
  return sound.soundRegs[address & 63];
}

void GbSoundWrite(GbMachine& m, uint16_t address, uint8_t v) {
  GbSoundState& sound = m.sound;
  sound.soundRegs[address & 63] = v;
  SoundLogWrite(m, address, v);
  if (address >= 0xFF30) {
    // One byte holds two samples, high nibble first: 0xF0 stores 14 and then -16.
    int k = address & 15;
    sound.waveTable[2 * k] = static_cast<int8_t>(((v >> 4) - 8) * 2);
    sound.waveTable[2 * k + 1] = static_cast<int8_t>(((v & 15) - 8) * 2);
    return;
  }
  switch (address) {
    case 0xFF10:
      Pulse1(sound).sweepPeriod = (v >> 4) & 7;
      Pulse1(sound).sweepDirection = (v & 0x08) == 0 ? 1 : -1;
      Pulse1(sound).sweepShift = v & 7;
      break;
    case 0xFF11:
      Pulse1(sound).envelopeCounter = Pulse1(sound).envelopePeriod;
      Pulse1(sound).waveform = kGbWaveDuty0 + (v >> 6);
      Pulse1(sound).lengthLoad = LengthFrames(v);
      Pulse1(sound).volume = Pulse1(sound).initialVolume;
      break;
    case 0xFF12:
      SetEnvelope(Pulse1(sound), v);
      break;
    case 0xFF17:
      SetEnvelope(Pulse2(sound), v);
      break;
    case 0xFF21:
      SetEnvelope(Noise(sound), v);
      break;
    case 0xFF13:
      SetFrequencyLow(Pulse1(sound), v);
      break;
    case 0xFF18:
      SetFrequencyLow(Pulse2(sound), v);
      break;
    case 0xFF1D:
      SetFrequencyLow(Wave(sound), v);
      break;
    case 0xFF14:
      SetFrequencyHigh(Pulse1(sound), v, true);
      break;
    case 0xFF19:
      SetFrequencyHigh(Pulse2(sound), v, true);
      break;
    case 0xFF1E:
      SetFrequencyHigh(Wave(sound), v, false);
      break;
    case 0xFF16:
      Pulse2(sound).waveform = kGbWaveDuty0 + (v >> 6);
      Pulse2(sound).lengthLoad = LengthFrames(v);
      break;
    case 0xFF1A:
      Wave(sound).on = (v & 0x80) != 0;
      break;
    case 0xFF1B:
      Wave(sound).lengthLoad = (256 - v) * 30;
      break;
    case 0xFF1C:
      Wave(sound).initialVolume = Wave(sound).volume = kWaveVolumes[(v >> 5) & 3];
      break;
    case 0xFF20:
      Noise(sound).lengthLoad = LengthFrames(v);
      break;
    case 0xFF22: {
      // The divisor is doubled so that code 0, which stands for one half, stays a whole number.
      // 0x23 gives d = 6 and 2048 - (6 << 2) = 2024.
      int d = (v & 7) == 0 ? 1 : (v & 7) * 2;
      Noise(sound).frequency = 2048 - (d << (v >> 4));
      break;
    }
    // Triggers as SetFrequencyHigh does but leaves the frequency alone, because noise takes it
    // from 0xFF22.
    case 0xFF23: {
      GbSoundChannelState& noise = Noise(sound);
      noise.lengthOff = (v & 0x40) == 0 ? 1 : 0;
      if ((v & 0x80) != 0) {
        noise.volume = noise.initialVolume;
        noise.lengthCounter = noise.lengthLoad;
        noise.envelopeCounter = noise.envelopePeriod;
      }
      break;
    }
    case 0xFF24:
      sound.so2Volume = (v >> 4) & 7;
      sound.so1Volume = v & 7;
      WriteVolumeSample(sound, v);
      break;
    case 0xFF25:
      // Bits 0..3 route to SO1 and bits 4..7 to SO2: 0x12 sends pulse 2 to SO1 and pulse 1 to SO2.
      // The volume channel has no bits here.
      for (int n = 0; n < 4; ++n) {
        sound.soundChannel[n].so1Output = (v >> n) & 1;
        sound.soundChannel[n].so2Output = (v >> (4 + n)) & 1;
      }
      break;
    case 0xFF26:
      // Only the flags change; StepChannel does not look at them, so the counters keep running
      // while sound is off.
      for (int n = 0; n < 4; ++n) sound.soundChannel[n].on = (v & 0x80) != 0;
      break;
    default:
      break;
  }
}

void GbSoundFrame(GbSoundState& sound) {
  for (GbSoundChannelState& channel : sound.soundChannel) StepChannel(channel);
}

void GbSoundSerialize(GbSoundState& sound, StateIo& io) {
  io.Tag(kSoundTag);
  // Read into copies, which replace the model only once every value is known to be usable.
  int8_t wave[32];
  // The copies start from the live values because the same calls write them out when saving.
  std::memcpy(wave, sound.waveTable, sizeof wave);
  io.Block(wave, sizeof wave);
  GbSoundChannelState channels[kGbSoundChannels];
  std::memcpy(channels, sound.soundChannel, sizeof channels);
  for (GbSoundChannelState& channel : channels) {
    for (int i = 0; i < kFieldsPerChannel; ++i) io.U32(*Field(channel, i));
    // Checked per channel and only on loading; a refused chunk leaves the live model untouched.
    if (io.Loading() && io.Ok() && !ChannelUsable(channel)) io.Refuse();
  }
  // The volume-sample position travels in the volume channel's first reserved field.
  int32_t volumeIndex = channels[4].reservedA;
  if (io.Loading() && io.Ok() && !Within(volumeIndex, 0, kGbVolumeSamples - 1)) io.Refuse();
  int32_t globals[4] = {sound.so1Volume, sound.so2Volume, sound.soundReservedH,
                        sound.soundReservedI};
  for (int32_t& value : globals) io.U32(value);
  if (io.Loading() && io.Ok()) {
    std::memcpy(sound.waveTable, wave, sizeof wave);
    std::memcpy(sound.soundChannel, channels, sizeof channels);
    sound.volumeIndex = volumeIndex;
    sound.so1Volume = globals[0];
    sound.so2Volume = globals[1];
    sound.soundReservedH = globals[2];
    sound.soundReservedI = globals[3];
  }
}

const std::array<int8_t, kGbNoiseSamples>& GbNoiseTable() {
  // Filled on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static const std::array<int8_t, kGbNoiseSamples> table = [] {
    std::array<int8_t, kGbNoiseSamples> samples{};
    EmuFillNoiseTable(samples.data(), samples.size());
    return samples;
  }();
  return table;
}
