// The GAMEBOY row of the driver's console table, and the console-level operations that call
// the devices in a fixed order: load, reset, unload, options and the state file.
#include "gameboy/console.h"

#include <new>

#include "driver/consoles.h"
#include "driver/state.h"
#include "gameboy/machine.h"

int32_t GbLoad(GbMachine& m, const char* path) {
  if (GbLoadCartridge(m, path) != 0 || GbLcdInit(m) != 0 || GbSoundInit(m.sound) != 0 ||
      GbPadInit(m.pad) != 0) {
    GbUnload(m);
    return -1;
  }
  GbCpuReset(m);
  return 0;
}

void GbReset(GbMachine& m) {
  GbMapReset(m);
  GbLcdReset(m);
  GbSoundInit(m.sound);
  GbPadReset(m.pad);
  GbCpuReset(m);
}

void GbUnload(GbMachine& m) {
  GbLcdFree(m.lcd);
  GbFreeMemory(m);
}

void GbSerialize(GbMachine& m, StateIo& io) {
  GbBusSerialize(m, io);
  GbCpuSerialize(m.cpu, io);
  GbMemorySerialize(m, io);
  GbLcdSerialize(m.lcd, io);
  GbSoundSerialize(m.sound, io);
  GbPadSerialize(m.pad, io);
}

int32_t GbSaveState(GbMachine& m) { return StatePass(StateIo::Direction::kSave, m, GbSerialize); }

int32_t GbLoadState(GbMachine& m) { return StatePass(StateIo::Direction::kLoad, m, GbSerialize); }

namespace {

constexpr int32_t kOptionModeBits = 24, kOptionSuperFrame = 25;
constexpr int32_t kOptionClockFirst = 26, kOptionClockLast = 29;
constexpr int32_t kOptionSoundLast = 35;

// Transitional, until the driver hands the machine in: the run's machine. A load or a
// sound-log start replaces it with a fresh one; an unload releases its memories but keeps it,
// so that what the tests, the tool and the full picture read after a run stays readable.
GbMachine* machine = nullptr;

// Null when the machine cannot be had; the one before is unloaded and gone either way.
GbMachine* FreshMachine() {
  if (machine != nullptr) GbUnload(*machine);
  delete machine;
  machine = new (std::nothrow) GbMachine();
  return machine;
}

int32_t Load(const char* path) { return FreshMachine() != nullptr ? GbLoad(*machine, path) : -1; }
void Run() { GbRun(*machine); }
void Reset() { GbReset(*machine); }
void Unload() { GbUnload(*machine); }
int32_t SaveState() { return GbSaveState(*machine); }
int32_t LoadState() { return GbLoadState(*machine); }
int32_t Render(SurfaceDesc* surface) { return GbRender(*machine, surface); }
void UpdatePad(PadState* pads) { GbUpdatePad(machine->pad, pads); }

// The mode bits are host settings, kept across loads; the clock's registers belong to the
// loaded cartridge, if there is one.
void SetOption(int32_t id, uint32_t value) {
  if (id == kOptionModeBits) {
    GbOptions.GbModeOptions = (GbOptions.GbModeOptions & ~3) | static_cast<int32_t>(value & 3);
  } else if (id == kOptionSuperFrame) {
    GbOptions.GbModeOptions =
        (GbOptions.GbModeOptions & ~kGbCartSuperFrame) | (value != 0 ? kGbCartSuperFrame : 0);
  } else if (id >= kOptionClockFirst && id <= kOptionClockLast && machine != nullptr) {
    GbClockSetOption(machine->cartridge, id, value);
  }
  // Ids 30 to 35 (sound) are accepted and change nothing.
}

// The sound chunk on its own: a sound log's start, and the sound-log player's state load.
int32_t SaveSoundChunk() {
  return StatePass(StateIo::Direction::kSave, machine->sound, GbSoundSerialize);
}
int32_t LoadSoundChunk() {
  return StatePass(StateIo::Direction::kLoad, machine->sound, GbSoundSerialize);
}

// A sound log's playback starts from the sound state of a fresh machine, registers included.
int32_t SoundLogStart() { return FreshMachine() != nullptr ? GbSoundInit(machine->sound) : -1; }
void SoundWrite(uint16_t address, uint8_t value) { GbSoundWrite(machine->sound, address, value); }
void SoundEndOfRecords() { GbSoundInit(machine->sound); }
void SoundFrame() { GbSoundFrame(machine->sound); }

}  // namespace

GbMachine& GbLoadedMachine() { return *machine; }

const ConsoleOps GbConsoleOps = {
    .load = Load,
    .run = Run,
    .reset = Reset,
    .unload = Unload,
    .loadState = LoadState,
    .saveState = SaveState,
    .startSoundLog = SaveSoundChunk,
    .soundCode = "GB",
    .render = Render,
    .updatePad = UpdatePad,
    .setOption = SetOption,
    .firstOption = kOptionModeBits,
    .lastOption = kOptionSoundLast,
    .sound = {.init = SoundLogStart,
              .loadState = LoadSoundChunk,
              .write = SoundWrite,
              .endOfRecords = SoundEndOfRecords,
              .afterFrame = SoundFrame},
};
