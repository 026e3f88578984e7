// The sound unit's register image; channel behaviour is not modelled yet.
#include "famicom/sound.h"

#include "driver/soundlog.h"

namespace {
uint8_t FcSoundRegs[64] = {};
}  // namespace

int32_t FcSoundInit() { return 0; }
void FcSoundWrite(uint16_t address, uint8_t value) {
  SoundLogWrite(address, value);
  FcSoundRegs[address & 63] = value;
}
uint8_t FcSoundRead(uint16_t address) { return FcSoundRegs[address & 63]; }
void FcSoundFrame() {}
void FcSoundSetOption(int32_t, uint32_t) {}
int32_t FcSoundLoadState() { return 0; }
int32_t FcSoundSaveState() { return 0; }
