// Bank switching: the primitives every mapper is written with. Program primitives point
// processor pages at pieces of program banks; character primitives point the two 4 KB pattern
// pages at VROM (or character RAM) after letting the renderer catch up, so that lines already
// shown keep the old patterns. A bank the cartridge lacks changes nothing (program) or falls
// back to character RAM (character), and the primitive returns -1.
#pragma once

#include <cstdint>

struct FcMachine;
struct FcMemoryState;

int32_t FcMapPrg16(FcMachine& m, int32_t slot, int32_t bank);  // slot 0: 0x8000, 1: 0xC000
int32_t FcMapPrg32(FcMachine& m, int32_t bank);                // banks 2 x bank and 2 x bank + 1
int32_t FcMapPrg8(FcMachine& m, int32_t slot,
                  int32_t bank);  // slot 0..3: 0x8000, 0xA000, 0xC000, 0xE000
int32_t FcMapChr8(FcMachine& m, int32_t bank);
int32_t FcMapChr4(FcMachine& m, int32_t half, int32_t bank);
int32_t FcMapChr1(FcMachine& m, int32_t slot, int32_t bank);  // slot 0..7: PPU 0x0000 + slot x 1 KB
int32_t FcMapChrRam8(FcMachine& m, int32_t bank);             // a quarter of character RAM

// Whether writes through the PPU reach the memory a pattern page shows: character RAM takes
// them; VROM, and VROM pieces staged in the 1 KB buffer, are ROM.
bool FcPatternPageWritable(const FcMemoryState& memory, const uint8_t* page);

// The processor page or pattern page a state-file index designates, or null when the index
// designates nothing that exists (page indices come from outside and are checked here).
uint8_t* FcPrgPageOfIndex(FcMemoryState& memory, uint32_t index);
uint8_t* FcPatternPageOfIndex(FcMemoryState& memory, uint32_t index);
// The first index designating the page (0 when none does).
uint32_t FcPrgIndexOfPage(FcMemoryState& memory, const uint8_t* page);
uint32_t FcPatternIndexOfPage(const FcMemoryState& memory, const uint8_t* page);

constexpr uint32_t kFcPrgPageIndices = 2072;     // 259 slots x 8 pieces
constexpr uint32_t kFcPatternPageIndices = 522;  // 261 slots x 2 halves
