// The frame counter's IRQ and the sample reader of the full picture. Times are processor cycles
// since power-on. The reader's fetches take their cycles from the processor at the slice end
// that finds them due (or at once when a 0x4015 write starts a sample): the cycles are right,
// their place in the slice is not.
#include "famicom/full_sound.h"

#include <limits>

#include "famicom/full_bus.h"
#include "famicom/machine.h"
#include "famicom/sound.h"

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// A 4-step sequence is 29830 cycles long and raises its IRQ at the end; the sequence restarts a
// few cycles after a 0x4017 write, and at power-on runs as if 0x4017 had been written with 0.
constexpr int64_t kFramePeriod = 29830;
constexpr int64_t kWriteDelay = 3;
constexpr int32_t kFetchCycles = 4;  // processor cycles a DMA fetch takes
constexpr uint16_t kSampleFirst = 0xC000;

constexpr uint8_t kStatusDmc = 0x10;
constexpr uint8_t kStatusFrameIrq = 0x40;
constexpr uint8_t kStatusDmcIrq = 0x80;
constexpr uint8_t kChannelBits = 0x0F;

// Output bit periods in processor cycles, indexed by 0x4010 & 15.
constexpr int32_t kDmcRates[16] = {428, 380, 340, 320, 286, 254, 226, 214,
                                   190, 160, 142, 128, 106, 84,  72,  54};

void Restart(FcFullSoundState& s) {
  s.dmcAddress = s.dmcStart;
  s.dmcRemaining = s.dmcStartLength;
}

// The byte itself feeds no output, so it is not read; only its cost and count matter.
void Fetch(FcMachine& m) {
  FcFullSoundState& s = m.fullSound;
  if (s.dmcBufferFull || s.dmcRemaining == 0) return;
  s.dmcBufferFull = true;
  FcFullStall(m, kFetchCycles);
  s.dmcAddress = s.dmcAddress == 0xFFFF ? 0x8000 : static_cast<uint16_t>(s.dmcAddress + 1);
  if (--s.dmcRemaining != 0) return;
  if (s.dmcLoop)
    Restart(s);
  else if (s.dmcIrqEnable)
    s.dmcIrq = true;
}

void RunDmc(FcMachine& m, int64_t now) {
  FcFullSoundState& s = m.fullSound;
  while (s.dmcNextClock <= now) {
    if (s.dmcRemaining == 0 && !s.dmcBufferFull) {
      // Idle: only the phase of the output cycle matters.
      int64_t clocks = (now - s.dmcNextClock) / s.dmcRate + 1;
      s.dmcBitsLeft = static_cast<int32_t>(((s.dmcBitsLeft - 1 - clocks) % 8 + 8) % 8) + 1;
      s.dmcNextClock += clocks * s.dmcRate;
      return;
    }
    if (--s.dmcBitsLeft == 0) {
      s.dmcBitsLeft = 8;
      s.dmcBufferFull = false;
      Fetch(m);
    }
    s.dmcNextClock += s.dmcRate;
  }
}

void RunFrameCounter(FcFullSoundState& s, int64_t now) {
  while (s.nextFrameIrq <= now) {
    if (!s.irqInhibit) s.frameIrq = true;
    s.nextFrameIrq += kFramePeriod;
  }
}

}  // namespace

void FcFullSoundInit(FcMachine& m) {
  m.fullSound = FcFullSoundState{};
  m.fullSound.nextFrameIrq = kFramePeriod;
  m.fullSound.dmcNextClock = m.fullSound.dmcRate;
}

void FcFullSoundRunTo(FcMachine& m, int64_t now) {
  RunFrameCounter(m.fullSound, now);
  RunDmc(m, now);
}

void FcFullSoundWrite(FcMachine& m, uint16_t address, uint8_t value) {
  FcFullSoundState& s = m.fullSound;
  int64_t now = FcFullNow(m);
  FcFullSoundRunTo(m, now);
  switch (address) {
    case 0x4010:
      s.dmcIrqEnable = (value & 0x80) != 0;
      s.dmcLoop = (value & 0x40) != 0;
      s.dmcRate = kDmcRates[value & 15];
      if (!s.dmcIrqEnable) s.dmcIrq = false;
      break;
    case 0x4012:
      s.dmcStart = static_cast<uint16_t>(kSampleFirst + value * 64);
      break;
    case 0x4013:
      s.dmcStartLength = value * 16 + 1;
      break;
    case 0x4015:
      s.dmcIrq = false;
      if ((value & kStatusDmc) == 0) {
        s.dmcRemaining = 0;
      } else if (s.dmcRemaining == 0) {
        Restart(s);
        Fetch(m);
      }
      break;
    case 0x4017:
      s.fiveStep = (value & 0x80) != 0;
      s.irqInhibit = (value & 0x40) != 0;
      if (s.irqInhibit) s.frameIrq = false;
      s.nextFrameIrq = s.fiveStep ? kNever : now + kWriteDelay + kFramePeriod;
      break;
    default:
      break;
  }
}

// Bit 5 is open bus: the 0x40 of the address just read leaves it clear.
uint8_t FcFullSoundStatus(FcMachine& m) {
  FcFullSoundState& s = m.fullSound;
  FcFullSoundRunTo(m, FcFullNow(m));
  uint8_t result = FcSoundRead(m.sound, 0x4015) & kChannelBits;
  if (s.dmcRemaining != 0) result |= kStatusDmc;
  if (s.frameIrq) result |= kStatusFrameIrq;
  if (s.dmcIrq) result |= kStatusDmcIrq;
  s.frameIrq = false;
  return result;
}

bool FcFullSoundIrq(const FcFullSoundState& sound) { return sound.frameIrq || sound.dmcIrq; }

int64_t FcFullSoundNextEvent(const FcFullSoundState& s) {
  int64_t next = s.irqInhibit || s.fiveStep ? kNever : s.nextFrameIrq;
  if (s.dmcRemaining != 0 || s.dmcBufferFull) {
    int64_t outputEnd = s.dmcNextClock + static_cast<int64_t>(s.dmcBitsLeft - 1) * s.dmcRate;
    if (outputEnd < next) next = outputEnd;
  }
  return next;
}
