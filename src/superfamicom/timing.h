// Frame timing: 321 lines of one 400-cycle slice each, vertical blank from line 256, where the
// frame is drawn, the frame hook runs and the NMI is requested.
#pragma once

#include <cstdint>

struct SfcMachine;

constexpr uint32_t kSfcRegNmiEnable = 0x4200;   // bit 7: NMI at vertical blank; 4-5 timer IRQs
constexpr uint32_t kSfcRegNmiFlag = 0x4210;     // bit 7: set at vertical blank, cleared by a read
constexpr uint32_t kSfcRegVblankFlag = 0x4212;  // bit 7: set during vertical blank; 6 H-blank
constexpr uint8_t kSfcFlagBit7 = 0x80;
constexpr int32_t kSfcLastLine = 320;
constexpr int32_t kSfcVblankLine = 256;
constexpr int32_t kSfcScreenWidth = 256;
constexpr int32_t kSfcScreenHeight = 240;

struct SfcTimingState {
  int32_t lineCounter = 0;
  int32_t renderFirstLine = 0;  // first line not yet drawn this frame
  int32_t renderLastLine = 0;   // the last line that may be drawn
};

// Steps the line counter; non-zero requests an IRQ, which only the full picture's mode does.
int32_t SfcLineAdvance(SfcMachine& m);
// At line 256: draws, calls the frame hook, raises the flags; -1 requests the NMI.
int32_t SfcVblankCheck(SfcMachine& m);
// Reads 0x4210 and clears its NMI flag.
uint8_t SfcReadNmiFlag(SfcMachine& m);
