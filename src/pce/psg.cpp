// Sound generator registers. Register 6 (sample data) is not stored: it feeds the waveform
// of the selected channel, or its direct-sample ring while the channel is in direct mode.
#include "pce/psg.h"

#include <cstring>

#include "driver/soundlog.h"
#include "driver/state.h"

// Turns port writes into per-channel register, waveform and direct-sample state, all held in this
// one global. A select write picks the channel that later control, sample and other per-channel
// writes land on, so it has to come first. Registers sit in a flat array at 6 * register +
// channel, those without a channel in the channel 0 slot. Saving and loading walk that array
// channel by channel in the same field order.
PsgState Psg;

namespace {

constexpr uint16_t kRegisterCount = 16;
constexpr uint16_t kRegSelect = 0;
constexpr uint16_t kRegBalance = 1;
constexpr uint16_t kRegControl = 4;
constexpr uint16_t kRegSample = 6;
constexpr uint16_t kRegModulation = 8;
constexpr uint16_t kRegModulationControl = 9;
constexpr uint8_t kControlDirect = 0x40;
constexpr int kDirectRepeat = 4;  // each direct sample is held for four ring positions
constexpr int kReservedBytes = 16;

int Selected() { return Psg.PsgRegisters[6 * kRegSelect] & 7; }

// Recentres the low five bits from 0..31 to -16..15: 0x00 gives -16, 0x10 gives 0, 0x1F gives 15.
int8_t Sample(uint8_t value) { return static_cast<int8_t>((value & 0x1F) - 16); }

// Compares the old direct bit with the new one, so the register is stored last. Either change
// restarts both phases; only leaving direct mode also rewinds the ring.
void WriteControl(int channel, uint8_t value) {
  uint8_t& control = Psg.PsgRegisters[6 * kRegControl + channel];
  if (channel < kPsgChannels) {
    bool wasDirect = control & kControlDirect;
    bool isDirect = value & kControlDirect;
    if (wasDirect && !isDirect) Psg.PsgDirectWrite[channel] = Psg.PsgDirectRead[channel] = 0;
    if (wasDirect != isDirect) Psg.PsgPhaseA[channel] = Psg.PsgPhaseB[channel] = 0;
  }
  control = value;
}

void WriteSample(int channel, uint8_t value) {
  // Selects 6 and 7 name no channel with a waveform or ring; their samples go nowhere.
  if (channel >= kPsgChannels) return;
  int8_t sample = Sample(value);
  if (Psg.PsgRegisters[6 * kRegControl + channel] & kControlDirect) {
    uint32_t& at = Psg.PsgDirectWrite[channel];
    for (int i = 0; i < kDirectRepeat; ++i) {
      Psg.PsgDirect[channel][at] = sample;
      at = (at + 1) % kPsgDirectLength;
    }
    // A zero follows the newest sample without advancing: from position 0 the sample fills 0..3,
    // the zero goes to 4, and the next write replaces it.
    Psg.PsgDirect[channel][at] = 0;
    return;
  }
  Psg.PsgWave[channel][Psg.PsgWaveIndex] = sample;
  // One position serves all channels, and selecting another does not rewind it.
  Psg.PsgWaveIndex = (Psg.PsgWaveIndex + 1) % kPsgWaveLength;
}

}  // namespace

int32_t PsgInit() {
  std::memset(Psg.PsgRegisters, 0, sizeof Psg.PsgRegisters);
  for (int c = 0; c < kPsgChannels; ++c) {
    for (int i = 0; i < kPsgWaveLength; ++i) Psg.PsgWave[c][i] = i < kPsgWaveLength / 2 ? -16 : 16;
    Psg.PsgDirectWrite[c] = Psg.PsgDirectRead[c] = Psg.PsgPhaseA[c] = Psg.PsgPhaseB[c] = 0;
    for (uint32_t& spare : Psg.PsgSpare[c]) spare = 0;
  }
  Psg.PsgWaveIndex = 0;
  return 0;
}

uint8_t PsgRead(uint16_t) { return 0; }

void PsgWrite(uint16_t reg, uint8_t value) {
  // Logged before the range check, so dropped writes reach the log too.
  SoundLogWrite(reg, value);
  if (reg >= kRegisterCount) return;
  switch (reg) {
    case kRegSelect:
    case kRegBalance:
    case kRegModulation:
    case kRegModulationControl:
      Psg.PsgRegisters[6 * reg] = value;
      break;
    case kRegControl:
      WriteControl(Selected(), value);
      break;
    case kRegSample:
      WriteSample(Selected(), value);
      break;
    default:
      Psg.PsgRegisters[6 * reg + Selected()] = value;
      break;
  }
}

void PsgSetChannelOption(int channel, uint32_t value) {
  if (channel >= 0 && channel < kPsgChannels) Psg.channelOption[channel] = value;
}

// PceStartSoundLog emits this same chunk, so a layout change affects it as well as state files.
// After a failed write the rest are still attempted.
int32_t PsgSaveState() {
  int32_t failed = StateWriteTag("PC-Engine Sound");
  const uint8_t reserved[kReservedBytes] = {};
  for (int c = 0; c < kPsgChannels; ++c) {
    for (int r = 0; r < kRegisterCount; ++r) failed |= StateWrite8(Psg.PsgRegisters[6 * r + c]);
    failed |= StateWriteBlock(reserved, kReservedBytes);
    for (uint32_t spare : Psg.PsgSpare[c]) failed |= StateWrite32(spare);
    failed |= StateWriteBlock(Psg.PsgWave[c], kPsgWaveLength);
  }
  failed |= StateWrite32(Psg.PsgWaveIndex);
  return failed;
}

int32_t PsgLoadState() {
  if (StateReadTag("PC-Engine Sound") != 0) return -1;
  for (int c = 0; c < kPsgChannels; ++c) {
    for (int r = 0; r < kRegisterCount; ++r) Psg.PsgRegisters[6 * r + c] = StateRead8();
    uint8_t reserved[kReservedBytes];
    if (StateReadBlock(reserved, kReservedBytes) != 0) return -1;
    for (uint32_t& spare : Psg.PsgSpare[c]) spare = StateRead32();
    if (StateReadBlock(Psg.PsgWave[c], kPsgWaveLength) != 0) return -1;
  }
  // The index addresses a 32-sample wave: a stored value past it is taken modulo its length.
  Psg.PsgWaveIndex = StateRead32() % kPsgWaveLength;
  // The chunk holds no ring positions or phases, so they restart from 0 instead of keeping values
  // from before the load.
  for (int c = 0; c < kPsgChannels; ++c) {
    Psg.PsgDirectRead[c] = Psg.PsgPhaseA[c] = Psg.PsgPhaseB[c] = Psg.PsgDirectWrite[c] = 0;
  }
  return 0;
}
