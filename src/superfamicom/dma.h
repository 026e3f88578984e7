// The eight DMA channels (0x4300-0x437F). A transfer runs whole, in no processor time, when
// the game writes the high byte of a channel's byte count; the enable registers start nothing.
// While the full picture is wanted, transfers start as on the console instead: by writing
// 0x420B, and they leave the byte count at 0. HDMA (hdma.h) uses the same channels.
#pragma once

#include <cstdint>

struct SfcMachine;

constexpr int kSfcDmaChannels = 8;
constexpr uint32_t kSfcRegDmaStart = 0x420B;    // MDMAEN: one bit per channel
constexpr uint32_t kSfcRegHdmaEnable = 0x420C;  // HDMAEN: one bit per channel

// A channel's registers, 0x43n0 onwards. 0x43n7-0x43n9 are stored bytes, which HDMA keeps its
// working values in.
enum SfcDmaField : uint32_t {
  kSfcDmaFieldControl = 0x0,
  kSfcDmaFieldRegister = 0x1,
  kSfcDmaFieldAddressLow = 0x2,
  kSfcDmaFieldAddressHigh = 0x3,
  kSfcDmaFieldAddressBank = 0x4,
  kSfcDmaFieldCountLow = 0x5,
  kSfcDmaFieldCountHigh = 0x6,
  kSfcDmaFieldIndirectBank = 0x7,
  kSfcDmaFieldTableLow = 0x8,
  kSfcDmaFieldTableHigh = 0x9,
  kSfcDmaFieldLineCounter = 0xA,
};
constexpr uint32_t kSfcDmaRegisters = 0x4300;
constexpr uint32_t kSfcDmaChannelStride = 0x10;
constexpr uint32_t kSfcDmaRegisterBase = 0x2100;  // the B bus: 0x2100 + BBAD

// DMAP (0x43n0)
constexpr uint8_t kSfcDmaToMemory = 0x80;
constexpr uint8_t kSfcDmaIndirect = 0x40;  // HDMA only
constexpr uint8_t kSfcDmaDecrement = 0x10;
constexpr uint8_t kSfcDmaFixed = 0x08;
constexpr uint8_t kSfcDmaModeMask = 0x07;

// One unit of a transfer pattern (0x43n0 bits 0-2): its bytes, and the offset each one's
// register takes from BBAD.
struct SfcDmaPattern {
  uint8_t length;
  uint8_t offsets[4];
};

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

void SfcDmaReset(SfcMachine& m);
uint8_t SfcDmaRead(SfcMachine& m, uint32_t address);
void SfcDmaWrite(SfcMachine& m, uint32_t address, uint8_t value);
void SfcDmaRun(SfcMachine& m, int channel);
// A write to 0x420B in the full picture's mode: the channels of its set bits, from channel 0.
void SfcDmaStart(SfcMachine& m, uint8_t channels);
