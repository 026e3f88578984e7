// The eight DMA channels (0x4300-0x437F). A transfer runs whole, in no processor time, when
// the game writes the high byte of a channel's byte count; the enable registers start nothing.
// While the full picture is wanted, transfers start as on the console instead: by writing
// 0x420B, and they leave the byte count at 0. HDMA (hdma.h) uses the same channels.
#pragma once

#include <cstdint>

constexpr int kSfcDmaChannels = 8;
constexpr uint32_t kSfcRegDmaStart = 0x420B;  // MDMAEN: one bit per channel

struct SfcDmaChannel {
  uint8_t DMAP = 0;  // bit 7 direction (1: register to memory), bit 3 fixed, bit 4 decrement,
                     // bits 0-2 mode
  uint8_t BBAD = 0;  // register 0x2100 + BBAD
  uint32_t A1T = 0;  // 24-bit memory address
  uint16_t DAS = 0;  // byte count, 0 meaning 65,536
  uint8_t NLTR = 0;  // stored and read back only
};

struct SfcDmaState {
  SfcDmaChannel channels[kSfcDmaChannels] = {};
  // Set while a transfer runs: a start from inside a transfer is ignored (see SfcDmaRun).
  bool transferring = false;
};

extern SfcDmaState SfcDma;

void SfcDmaReset();
uint8_t SfcDmaRead(uint32_t address);
void SfcDmaWrite(uint32_t address, uint8_t value);
void SfcDmaRun(int channel);
// A write to 0x420B in the full picture's mode: the channels of its set bits, from channel 0.
void SfcDmaStart(uint8_t channels);
