// The GAMEBOY row of the driver's console table, and the console-level operations that call
// the devices in a fixed order: load, reset, unload, options and the state file.
#include <cstring>

#include "driver/consoles.h"
#include "driver/state.h"
#include "gameboy/bus.h"
#include "gameboy/cartridge.h"
#include "gameboy/cpu.h"
#include "gameboy/lcd.h"
#include "gameboy/pad.h"
#include "gameboy/render.h"
#include "gameboy/sound.h"

namespace {

constexpr char kStateTag[] = "GAMEBOY State File";
constexpr int32_t kOptionModeBits = 24, kOptionSuperFrame = 25;
constexpr int32_t kOptionClockFirst = 26, kOptionClockLast = 29;

void GbUnload() {
  GbLcdFree();
  GbFreeMemory();
}

int32_t GbLoad(const char* path) {
  std::memset(GbIoRegs, 0, sizeof GbIoRegs);
  GbCartFlags = 0;
  GbSpeedFactor = 1;
  if (GbLoadCartridge(path) != 0 || GbLcdInit() != 0 || GbSoundInit() != 0 || GbPadInit() != 0) {
    GbUnload();
    return -1;
  }
  GbCpuReset();
  return 0;
}

void GbReset() {
  GbMapReset();
  GbLcdReset();
  GbSoundInit();
  GbPadReset();
  GbCpuReset();
}

void GbSetOption(int32_t id, uint32_t value) {
  if (id == kOptionModeBits) {
    GbModeOptions = (GbModeOptions & ~3) | static_cast<int32_t>(value & 3);
  } else if (id == kOptionSuperFrame) {
    GbModeOptions = (GbModeOptions & ~kGbCartSuperFrame) | (value != 0 ? kGbCartSuperFrame : 0);
  } else if (id >= kOptionClockFirst && id <= kOptionClockLast) {
    GbClockSetOption(id, value);
  }
  // Ids 30 to 35 (sound) are accepted and change nothing.
}

int32_t GbSaveState() {
  if (StateWriteTag(kStateTag) != 0) return -1;
  StateWrite32(static_cast<uint32_t>(GbCartFlags));
  StateWrite32(static_cast<uint32_t>(GbSpeedFactor));
  StateWriteBlock(GbIoRegs, sizeof GbIoRegs);
  if (GbCpuSaveState() != 0 || GbMemorySaveState() != 0 || GbLcdSaveState() != 0 ||
      GbSoundSaveChunk() != 0 || GbPadSaveState() != 0) {
    return -1;
  }
  return 0;
}

int32_t GbLoadState() {
  if (StateReadTag(kStateTag) != 0) return -1;
  GbCartFlags = static_cast<int32_t>(StateRead32());
  auto speed = static_cast<int32_t>(StateRead32());
  // Only the two speeds exist; any other factor would stall or overflow the tick budget.
  if (speed != 1 && speed != 2) return -1;
  GbSpeedFactor = speed;
  if (StateReadBlock(GbIoRegs, sizeof GbIoRegs) != 0 || GbCpuLoadState() != 0 ||
      GbMemoryLoadState() != 0 || GbLcdLoadState() != 0 || GbSoundLoadChunk() != 0 ||
      GbPadLoadState() != 0) {
    return -1;
  }
  CPUMode = kGbClocksPerTick * GbSpeedFactor;
  return 0;
}

void GbSoundEndOfRecords() { GbSoundInit(); }

}  // namespace

const ConsoleOps GbConsoleOps = {
    GbLoad,
    GbRun,
    GbReset,
    GbUnload,
    GbLoadState,
    GbSaveState,
    GbSoundSaveChunk,
    "GB",
    GbRender,
    GbUpdatePad,
    GbSetOption,
    24,
    35,
    {GbSoundInit, GbSoundLoadChunk, GbSoundWrite, GbSoundEndOfRecords, GbSoundFrame},
};
