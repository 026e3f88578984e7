// Sound generator registers. Register 6 (sample data) is not stored: it feeds the waveform
// of the selected channel, or its direct-sample ring while the channel is in direct mode.
#include "pce/sound.h"

#include "driver/soundlog.h"
#include "pce/machine.h"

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

int Selected(PceMachine& m) { return m.sound.PsgRegisters[6 * kRegSelect] & 7; }

int8_t Sample(uint8_t value) { return static_cast<int8_t>((value & 0x1F) - 16); }

void WriteControl(PceMachine& m, int channel, uint8_t value) {
  uint8_t& control = m.sound.PsgRegisters[6 * kRegControl + channel];
  if (channel < kPsgChannels) {
    bool wasDirect = control & kControlDirect;
    bool isDirect = value & kControlDirect;
    if (wasDirect && !isDirect)
      m.sound.PsgDirectWrite[channel] = m.sound.PsgDirectRead[channel] = 0;
    if (wasDirect != isDirect) m.sound.PsgPhaseA[channel] = m.sound.PsgPhaseB[channel] = 0;
  }
  control = value;
}

void WriteSample(PceMachine& m, int channel, uint8_t value) {
  // Selects 6 and 7 name no channel with a waveform or ring; their samples go nowhere.
  if (channel >= kPsgChannels) return;
  int8_t sample = Sample(value);
  if (m.sound.PsgRegisters[6 * kRegControl + channel] & kControlDirect) {
    uint32_t& at = m.sound.PsgDirectWrite[channel];
    for (int i = 0; i < kDirectRepeat; ++i) {
      m.sound.PsgDirect[channel][at] = sample;
      at = (at + 1) % kPsgDirectLength;
    }
    m.sound.PsgDirect[channel][at] = 0;
    return;
  }
  m.sound.PsgWave[channel][m.sound.PsgWaveIndex] = sample;
  m.sound.PsgWaveIndex = (m.sound.PsgWaveIndex + 1) % kPsgWaveLength;
}

}  // namespace

int32_t PsgInit(PceMachine& m) {
  m.sound = {};
  for (auto& wave : m.sound.PsgWave) {
    for (int i = 0; i < kPsgWaveLength; ++i) wave[i] = i < kPsgWaveLength / 2 ? -16 : 16;
  }
  return 0;
}

uint8_t PcePsgRead(uint16_t) { return 0; }

void PsgWrite(PceMachine& m, uint16_t reg, uint8_t value) {
  SoundLogWrite(m, reg, value);
  if (reg >= kRegisterCount) return;
  switch (reg) {
    case kRegSelect:
    case kRegBalance:
    case kRegModulation:
    case kRegModulationControl:
      m.sound.PsgRegisters[6 * reg] = value;
      break;
    case kRegControl:
      WriteControl(m, Selected(m), value);
      break;
    case kRegSample:
      WriteSample(m, Selected(m), value);
      break;
    default:
      m.sound.PsgRegisters[6 * reg + Selected(m)] = value;
      break;
  }
}

// Per channel: its 16 register bytes, 16 reserved bytes (written as 0, ignored when read), the
// four spare values and the waveform; then the shared wave index. The direct-sample rings are
// not stored: a loaded channel starts its ring and phases afresh.
void PcePsgSerialize(PceMachine& m, StateIo& io) {
  io.Tag("PC-Engine Sound");
  for (int c = 0; c < kPsgChannels; ++c) {
    for (int r = 0; r < kRegisterCount; ++r) io.U8(m.sound.PsgRegisters[6 * r + c]);
    uint8_t reserved[kReservedBytes] = {};
    io.Block(reserved, kReservedBytes);
    for (uint32_t& spare : m.sound.PsgSpare[c]) io.U32(spare);
    io.Block(m.sound.PsgWave[c], kPsgWaveLength);
  }
  io.U32(m.sound.PsgWaveIndex);
  if (io.Loading() && io.Ok()) {
    // The index addresses a 32-sample wave: a stored value past it is taken modulo its length.
    m.sound.PsgWaveIndex %= kPsgWaveLength;
    for (int c = 0; c < kPsgChannels; ++c) {
      m.sound.PsgDirectRead[c] = m.sound.PsgDirectWrite[c] = 0;
      m.sound.PsgPhaseA[c] = m.sound.PsgPhaseB[c] = 0;
    }
  }
}

int32_t PcePsgLoadState(PceMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kLoad, m, PcePsgSerialize);
}
