// Mapper dispatch. Each supported iNES mapper number is one `FcMapperOps` row, defined in its
// own file (mapper_*.cpp) over the bank primitives of banks.h; a new mapper is one file and
// one entry in the table of mappers.cpp. The rows are constant; the boards' registers live
// together in the machine's `mapper`: a machine holds one cartridge, and a board uses only its
// own.
#pragma once

#include <cstdint>

#include "driver/state.h"

struct FcMachine;
struct FcMapperState;

struct FcMapperOps {
  int32_t number = 0;
  void (*setup)(FcMachine& m) = nullptr;  // initial banks (registers start at 0)
  // 0x8000-0xFFFF; null ignores writes.
  void (*write)(FcMachine& m, uint16_t address, uint8_t value) = nullptr;
  // 0x2008-0x7FFF, writes and reads; null: battery RAM.
  void (*writeLow)(FcMachine& m, uint16_t address, uint8_t value) = nullptr;
  uint8_t (*read)(FcMachine& m, uint16_t address) = nullptr;
  int32_t (*irq)(FcMachine& m) = nullptr;  // counter step; -1 requests an IRQ
  // In the full picture, a counter clocked by the PPU's A12 rising edges instead of `irq`;
  // -1 when it raised the board's IRQ line (`IrqLine`).
  int32_t (*countA12)(FcMachine& m) = nullptr;
  // The board's fields of the memory chunk; null: none.
  void (*serialize)(FcMapperState& mapper, StateIo& io) = nullptr;
};

struct FcMapperState {
  const FcMapperOps* Loaded = nullptr;  // the row of the cartridge's mapper number

  // MMC1 (1), in the order of its state fields.
  int32_t Mmc1PrgSlot = 0;  // 16 KB mode: the slot the selectable bank goes to
  int32_t Mmc1Prg32 = 0;    // 1: 32 KB program mode
  int32_t Mmc1Chr4 = 0;     // 1: two 4 KB character pages
  int32_t Mmc1Shift = 0;
  int32_t Mmc1Count = 0;
  int32_t Mmc1PrgBank = 0;
  int32_t Mmc1PrgHigh = 0;
  int32_t Mmc1PrgHigh2 = 0;
  int64_t Mmc1LastWrite = -2;  // full picture: the processor cycle of the last serial write

  // MMC3 (4), in the order of its state fields.
  int32_t Mmc3Command = 0;
  int32_t Mmc3Prg0 = 0;
  int32_t Mmc3IrqEnable = 0;
  int32_t Mmc3IrqCounter = 0;
  int32_t Mmc3IrqLatch = 0;
  int32_t Mmc3IrqReload = 0;  // full picture: the next clock reloads the counter from the latch

  // Full picture: the board's IRQ output, held until the program acknowledges it.
  int32_t IrqLine = 0;

  // The boards that count processor cycles: FFE F4xxx (6), Bandai (16), Namco 106 (19).
  int32_t Ffe6IrqEnable = 0;
  int32_t Ffe6IrqCounter = 0;
  int32_t Bandai16IrqEnable = 0;
  int32_t Bandai16IrqCounter = 0;
  int32_t Namco19IrqEnable = 0;   // 0 or 0x80
  int32_t Namco19IrqCounter = 0;  // 15 bits

  // VRC2 and VRC4 (21, 22, 23, 25).
  uint8_t VrcChr[8] = {};  // the 1 KB character registers, written a nibble at a time
  int32_t VrcPrgMode = 0;  // bit 1: the selectable bank at 0xC000, the fixed one at 0x8000
  int32_t VrcPrg0 = 0;
  int32_t VrcIrqLatch = 0;
  int32_t VrcIrqCounter = 0;
  int32_t VrcIrqControl = 0;
};

// Null when the number is not supported.
const FcMapperOps* FcFindMapper(int32_t number);

int32_t FcMapperInit(FcMachine& m);
void FcMapperWrite(FcMachine& m, uint16_t address, uint8_t value);
void FcMapperWriteLow(FcMachine& m, uint16_t address, uint8_t value);
uint8_t FcMapperRead(FcMachine& m, uint16_t address);
int32_t FcMapperIrq(FcMachine& m);
int32_t FcIrqPoll(FcMachine& m);
int32_t FcIrqPollFrameLine(FcMachine& m);  // FcIrqPoll's line 250
// The loaded board's fields, at the end of the "FAMICOM Memory" chunk.
void FcMapperSerialize(FcMachine& m, StateIo& io);

// What a mapper without its own low handlers does: battery RAM (or trainer) through the page
// table from 0x6000 on, nothing below.
void FcMapperWriteBatteryRam(FcMachine& m, uint16_t address, uint8_t value);
uint8_t FcMapperReadBatteryRam(FcMachine& m, uint16_t address);

// Name-table changes made by a mapper: the renderer first draws the lines already passed.
void FcMirrorSync(FcMachine& m, int32_t mirroring);
void FcScreensSync(FcMachine& m, int32_t screens);

// The mapping most boards start with: the first 16 KB bank at 0x8000, the last at 0xC000.
void FcMapFirstAndLastPrg16(FcMachine& m);
// The fixed 32 KB window of the simplest boards: a 16 KB cartridge appears twice.
void FcMapFixedPrg32(FcMachine& m);
