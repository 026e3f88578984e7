// The FAMICOM's memory: the blocks a cartridge load allocates, the bank tables that state
// files index into, the routing of the processor's I/O window, and the console operations
// Load, Reset, Unload, LoadState, SaveState and SetOption.
//
// Processor map (2 KB pages):
//   0x0000-0x1FFF  internal RAM, repeated every 2 KB (pages 0-3; pages 4-11 too, for fetches)
//   0x2000-0x5FFF  I/O: video registers, sound, pads, mapper registers (FcIoRead / FcIoWrite)
//   0x6000-0x7FFF  battery RAM; 0x7000-0x77FF is the trainer when the cartridge has one
//   0x8000-0xFFFF  program ROM, as the mapper maps it
#pragma once

#include <cstdint>

#include "driver/emu.h"

constexpr int32_t kFcRamSize = 0x800;
constexpr int32_t kFcVramSize = 0x8000;
constexpr int32_t kFcChr1kBufferSize = 0x2000;
constexpr int32_t kFcSramSize = 0x2000;
constexpr int32_t kFcTrainerSize = 512;
constexpr int32_t kFcPrgBankSize = 0x4000;
constexpr int32_t kFcChrBankSize = 0x2000;
constexpr int32_t kFcPatternPageSize = 0x1000;

// Bank-table slots beyond the cartridge's own banks.
constexpr int kFcMaxBanks = 256;
constexpr int kFcPrgSlotRam = 256;
constexpr int kFcPrgSlotSram = 257;
constexpr int kFcPrgSlotTrainer = 258;
constexpr int kFcPrgSlots = 259;
constexpr int kFcChrSlotVram = 256;  // four 8 KB quarters: 256..259
constexpr int kFcChrSlot1kBuffer = 260;
constexpr int kFcChrSlots = 261;

extern uint8_t* FcVram;
extern uint8_t* FcChr1kBuffer;
extern uint8_t* FcSram;
extern uint8_t* FcTrainer;
extern uint8_t* FcPrgBanks[kFcPrgSlots];
extern uint8_t* FcChrBanks[kFcChrSlots];
// Stands in for program memory that the cartridge does not provide: reads as zeros, and
// nothing writes to it (processor writes to 0x8000-0xFFFF go to the mapper).
extern uint8_t FcAbsentPage[0x800];

extern int32_t FcPrgBankCount;  // 16 KB banks
extern int32_t FcChrBankCount;  // 8 KB VROM banks
extern int32_t FcMapperNumber;
extern int32_t FcHasBattery;
extern char FcSavName[kEmuPathSize];
extern int32_t FcSavWriteDisabled;
extern uint32_t FcFrameIrqSetting;  // option 14: an IRQ at line 250 of every frame

int32_t FcLoad(const char* path);
int32_t FcLoadCartridge(const char* path);
void FcReset();
void FcUnload();
int32_t FcLoadState();
int32_t FcSaveState();
void FcSetOption(int32_t id, uint32_t value);

uint8_t FcIoRead(uint16_t address);
void FcIoWrite(uint16_t address, uint8_t value);

// The "FAMICOM Memory" chunk (RAM blocks, page indices, the mapper's fields).
int32_t FcMemoryLoadState();
int32_t FcMemorySaveState();
