// Mapper dispatch. Each supported iNES mapper number is one `FcMapper` row, defined in its
// own file (mapper_*.cpp) over the bank primitives of banks.h; a new mapper is one file and
// one entry in the table of mappers.cpp.
#pragma once

#include <cstdint>

struct FcMapper {
  int32_t number;
  void (*setup)();                                    // initial banks and registers
  void (*write)(uint16_t address, uint8_t value);     // 0x8000-0xFFFF; null ignores writes
  void (*writeLow)(uint16_t address, uint8_t value);  // 0x2008-0x7FFF; null: battery RAM
  uint8_t (*read)(uint16_t address);                  // 0x2008-0x7FFF; null: battery RAM
  int32_t (*irq)();                                   // counter step; -1 requests an IRQ
  int32_t* const* state;                              // fields of the memory chunk, in order
  int32_t stateCount;
};

// The IRQ registers of the boards that count processor cycles (mappers 6, 16, 19), in the
// order their state fields are saved.
struct FcCycleCounter {
  int32_t IrqEnable;
  int32_t IrqCounter;
};

// Null when the number is not supported.
const FcMapper* FcFindMapper(int32_t number);

int32_t FcMapperInit();
void FcMapperWrite(uint16_t address, uint8_t value);
void FcMapperWriteLow(uint16_t address, uint8_t value);
uint8_t FcMapperRead(uint16_t address);
int32_t FcMapperIrq();
int32_t FcIrqPoll();
int32_t FcIrqPollFrameLine();  // FcIrqPoll's line 250
int32_t FcMapperLoadState();
int32_t FcMapperSaveState();

// What a mapper without its own low handlers does: battery RAM (or trainer) through the page
// table from 0x6000 on, nothing below.
void FcMapperWriteBatteryRam(uint16_t address, uint8_t value);
uint8_t FcMapperReadBatteryRam(uint16_t address);

// Name-table changes made by a mapper: the renderer first draws the lines already passed.
void FcMirrorSync(int32_t mirroring);
void FcScreensSync(int32_t screens);

// The mapping most boards start with: the first 16 KB bank at 0x8000, the last at 0xC000.
void FcMapFirstAndLastPrg16();
// The fixed 32 KB window of the simplest boards: a 16 KB cartridge appears twice.
void FcMapFixedPrg32();
