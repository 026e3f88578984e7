// The full picture's console: the processor's call-outs while the full picture is drawn, the
// time base the devices share, and the slices. Time is counted in processor cycles since
// power-on: the running slice ends at cycle `sliceEnd`, so the processor stands at
// sliceEnd - CyclesLeft, and the PPU and sound unit catch up to that cycle when they are
// touched. A slice ends just after every point where a device may raise an interrupt (dot 1,
// where the vertical blank starts, and for a board that counts A12, dots 261 and 325, where it
// sees the sprite or background fetches from the upper pattern table), or sooner when the sound
// unit is due, so interrupts are taken after the instruction during which they rise. Interrupt entries
// take their 7 cycles, sprite DMA its 513 or 514.
//
// A state file of the full picture holds what the plug-in model saves: the full PPU's timing,
// scroll registers and pipelines, the sound unit's IRQ timing and an MMC3's pending IRQ are not
// in it, and a load keeps them as they were.
#pragma once

#include <cstdint>

#include "driver/emu.h"
#include "famicom/cpu.h"

struct FcFullTiming {
  int64_t sliceEnd = kFcCyclesPerLine;  // FcCpuRun starts the first slice with one line's cycles
  bool boardIrqLatched = false;  // a counter of the plug-in model fired and was not yet taken
};

extern const FcCpuBus kFcFullBus;

// Sets the full picture up after the cartridge is loaded: screen, palette, sound timing and the
// processor's call-outs. -1 when out of memory.
int32_t FcFullLoad(FcMachine& m);
void FcFullUnload(FcMachine& m);

// The processor cycle now.
int64_t FcFullNow(const FcMachine& m);
// Runs the PPU up to the processor's access in its current instruction.
void FcFullCatchUp(FcMachine& m);
// The slice end's last step (see cpu.cpp): the next slice's budget, less an interrupt entry's
// cycles.
void FcFullNextSlice(FcMachine& m, int32_t entryCycles);
// Ends the slice after the running instruction, for an interrupt raised within it.
void FcFullEndSliceNow(FcMachine& m);
void FcFullRaiseNmi(FcMachine& m);
void FcFullCancelNmi(FcMachine& m);
void FcFullRaiseIrq(FcMachine& m);
// Processor cycles taken by DMA.
void FcFullStall(FcMachine& m, int32_t cycles);
// Every line's start: the counters of boards without an A12 counter step as in the plug-in model.
void FcFullLineStart(FcMachine& m, int32_t line);
