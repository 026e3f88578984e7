// The full picture's part of the sound unit: what programs see of its timing. The frame
// counter's IRQ (4-step mode, the inhibit bit, 0x4017), and the sample channel's (DMC) reader:
// bytes left, its IRQ, the 0x4015 bits they show, and the processor cycles its DMA takes. The
// register model of sound.cpp still keeps everything else, the length counters included.
#pragma once

#include <cstdint>

struct FcMachine;

struct FcFullSoundState {
  // Frame counter.
  bool fiveStep = false;
  bool irqInhibit = false;
  bool frameIrq = false;
  int64_t nextFrameIrq = 0;  // processor cycle of the next 4-step IRQ; set by the load

  // Sample channel: the reader fetches a byte whenever the one-byte buffer is empty.
  bool dmcIrqEnable = false;
  bool dmcLoop = false;
  bool dmcIrq = false;
  bool dmcBufferFull = false;
  int32_t dmcRate = 428;         // processor cycles an output bit
  uint16_t dmcStart = 0xC000;    // from 0x4012
  int32_t dmcStartLength = 1;    // from 0x4013
  uint16_t dmcAddress = 0xC000;  // of the next fetch
  int32_t dmcRemaining = 0;      // bytes still to fetch; bit 4 of 0x4015
  int32_t dmcBitsLeft = 8;       // of the output cycle; the buffer empties when it ends
  int64_t dmcNextClock = 0;      // processor cycle of the next output bit
};

void FcFullSoundInit(FcMachine& m);
// Brings the frame counter and the sample reader up to processor cycle `now`.
void FcFullSoundRunTo(FcMachine& m, int64_t now);
// 0x4010, 0x4012, 0x4013, 0x4015 and 0x4017 (the register model takes its own copy of the
// first four).
void FcFullSoundWrite(FcMachine& m, uint16_t address, uint8_t value);
uint8_t FcFullSoundStatus(FcMachine& m);
bool FcFullSoundIrq(const FcFullSoundState& sound);
// The next processor cycle at which the unit may raise an IRQ (a very late one when none is due).
int64_t FcFullSoundNextEvent(const FcFullSoundState& sound);
