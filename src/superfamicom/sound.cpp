// Sound-port generator. An 8-bit linear congruential sequence (x 5 + 7, full period 256)
// chooses each answer: zero, a counter (sometimes stepping it), the sound processor's ready
// signature 0xAA/0xBB, or an echo of the processor's A or X, so a game polling for a value it
// wrote itself (and still holds in A or X) sees it within a few reads. One generator serves all
// four ports; only bit 0 of the address matters.
#include "superfamicom/sound.h"

#include "driver/state.h"
#include "superfamicom/cpu.h"
#include "superfamicom/machine.h"

namespace {

constexpr char kSfcSoundChunk[] = "SUPER FAMICOM Sound";

uint8_t SfcPickByte(uint16_t word, bool odd) {
  return static_cast<uint8_t>(odd ? word >> 8 : word);
}

}  // namespace

uint8_t SfcSoundPortRead(SfcMachine& m, uint32_t address) {
  bool odd = (address & 1) != 0;
  m.sound.portState = static_cast<uint8_t>(m.sound.portState * 5 + 7);
  uint8_t s = m.sound.portState;
  if (s < 0x20) return 0;
  if (s < 0x40) return m.sound.portCounter;
  if (s < 0x80) return m.sound.portCounter++;
  if (s < 0xC0) return odd ? 0xBB : 0xAA;
  if (s < 0xE0) return SfcPickByte(m.cpu.A, odd);
  return SfcPickByte(m.cpu.X, odd);
}

void SfcSoundPortReset(SfcMachine& m) { m.sound = SfcSoundState{}; }

// Options 40-47 are kept in the machine; nothing reads them.
void SfcSetOption(SfcMachine& m, int32_t id, uint32_t value) {
  int32_t slot = id - kSfcFirstStoredOption;
  if (slot >= 0 && slot < kSfcStoredOptions) m.options.stored[slot] = value;
}

void SfcSoundSerialize(SfcMachine&, StateIo& io) { io.Tag(kSfcSoundChunk); }

int32_t SfcSoundSaveChunk(SfcMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kSave, m, SfcSoundSerialize);
}
