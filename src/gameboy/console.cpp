// The GAMEBOY row of the driver's console table, and the console-level operations that call
// the devices in a fixed order: load, reset, unload, options and the state file.
#include "gameboy/console.h"

#include <cstdio>

#include "driver/consoles.h"
#include "driver/state.h"
#include "gameboy/boot_state.h"
#include "gameboy/machine.h"

int32_t GbLoad(GbMachine& m, const char* path) {
  if (GbLoadCartridge(m, path) != 0 || GbLcdInit(m) != 0 || GbSoundInit(m.sound) != 0 ||
      GbPadInit(m.pad) != 0) {
    GbUnload(m);
    return -1;
  }
  GbCpuReset(m);
  if (m.fullPicture) GbFullPostBoot(m);
  return 0;
}

void GbReset(GbMachine& m) {
  GbMapReset(m);
  GbLcdReset(m);
  GbSoundInit(m.sound);
  GbPadReset(m.pad);
  GbCpuReset(m);
  if (m.fullPicture) GbFullPostBoot(m);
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
  // The file holds the plug-in model's state only. The full model takes what it can from it:
  // it resumes at the start of the saved line, with DIV's lower counter bits at 0; where the
  // line had got to and the timer's finer phase are lost.
  if (io.Loading() && io.Ok() && m.fullPicture) {
    GbFullLcdPlace(m, m.lcd.lcdRegs[kGbLy] % kGbFullLinesPerFrame, 0);
    GbFullTimerPlace(m, static_cast<uint16_t>(m.bus.ioRegs[kGbRegDiv & (kGbIoRegsSize - 1)] << 8));
  }
}

int32_t GbSaveState(GbMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kSave, m, GbSerialize);
}

int32_t GbLoadState(GbMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kLoad, m, GbSerialize);
}

namespace {

constexpr int32_t kOptionModeBits = 24, kOptionSuperFrame = 25;
constexpr int32_t kOptionClockFirst = 26, kOptionClockLast = 29;
constexpr int32_t kOptionSoundLast = 35;

// The mode bits are host settings; the clock's registers belong to the loaded cartridge, if
// there is one (options reach a machine before its load, so they find none).
void SetOption(GbMachine& m, int32_t id, uint32_t value) {
  GbOptionsState& options = m.options;
  if (id == kOptionModeBits) {
    options.GbModeOptions = (options.GbModeOptions & ~3) | static_cast<int32_t>(value & 3);
  } else if (id == kOptionSuperFrame) {
    options.GbModeOptions =
        (options.GbModeOptions & ~kGbCartSuperFrame) | (value != 0 ? kGbCartSuperFrame : 0);
  } else if (id >= kOptionClockFirst && id <= kOptionClockLast) {
    GbClockSetOption(m.cartridge, id, value);
  }
  // Ids 30 to 35 (sound) are accepted and change nothing.
}

// The sound chunk on its own: a sound log's start, and the sound-log player's state load.
void SerializeSound(GbMachine& m, StateIo& io) { GbSoundSerialize(m.sound, io); }
int32_t SaveSoundChunk(GbMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kSave, m, SerializeSound);
}
int32_t LoadSoundChunk(GbMachine& m, std::FILE* stream) {
  return StatePass(stream, StateIo::Direction::kLoad, m, SerializeSound);
}

int32_t SoundLogStart(GbMachine& m) { return GbSoundInit(m.sound); }
void SoundEndOfRecords(GbMachine& m) { GbSoundInit(m.sound); }
void SoundFrame(GbMachine& m) { GbSoundFrame(m.sound); }
void UpdatePad(GbMachine& m, PadState* pads) { GbUpdatePad(m.pad, pads); }
bool FullPicture(GbMachine& m, EmuFullFrame* frame) { return GbFullPicture(m, frame); }

}  // namespace

const ConsoleOps GbConsoleOps = {
    .create = ConsoleCreate<GbMachine>,
    .destroy = ConsoleDestroy<GbMachine>,
    .load = ConsoleCall<GbLoad>,
    .run = ConsoleCall<GbRun>,
    .reset = ConsoleCall<GbReset>,
    .unload = ConsoleCall<GbUnload>,
    .loadState = ConsoleCall<GbLoadState>,
    .saveState = ConsoleCall<GbSaveState>,
    .startSoundLog = ConsoleCall<SaveSoundChunk>,
    .soundCode = "GB",
    .render = ConsoleCall<GbRender>,
    .updatePad = ConsoleCall<UpdatePad>,
    .setOption = ConsoleCall<SetOption>,
    .firstOption = kOptionModeBits,
    .lastOption = kOptionSoundLast,
    .sound = {.init = ConsoleCall<SoundLogStart>,
              .loadState = ConsoleCall<LoadSoundChunk>,
              .write = ConsoleCall<GbSoundWrite>,
              .endOfRecords = ConsoleCall<SoundEndOfRecords>,
              .afterFrame = ConsoleCall<SoundFrame>},
    .fullPicture = ConsoleCall<FullPicture>,
};
