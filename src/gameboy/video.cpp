// LCD timing and registers. A line is 12 ticks: mode 2 for ticks 0..3, mode 3 for 4..6,
// mode 0 for 7..11; 154 lines make a frame. Drawing is lazy: the lines whose mode 3 has begun
// are drawn, with the registers still in force, just before a register that shapes the
// picture changes, and whatever is left at the start of the vertical blank. Only the frame
// that the renderer will hand out is drawn at all.
#include "gameboy/video.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/emu.h"
#include "driver/frame.h"
#include "driver/state.h"
#include "gameboy/bus.h"
#include "gameboy/cartridge.h"
#include "gameboy/cpu.h"
#include "gameboy/render.h"
#include "gameboy/sound.h"

GbLcdState GbLcd;

namespace {

constexpr char kVideoTag[] = "GAMEBOY Video";

constexpr int kTicksPerLine = kGbTicksPerLine;
constexpr int kLinesPerFrame = 154;
constexpr int kOamSize = 160;
constexpr std::size_t kLineBufferBytes =
    static_cast<std::size_t>(kGbLineBufferWidth) * kGbLineBufferHeight;
constexpr int kFirstDynamicSlot = 64;

constexpr uint8_t kStatModeMask = 0x03, kStatCoincidence = 0x04, kStatHBlankIrq = 0x08;
constexpr uint8_t kStatVBlankIrq = 0x10, kStatOamIrq = 0x20, kStatLycIrq = 0x40;
constexpr uint8_t kModeHBlank = 0, kModeVBlank = 1, kModeOam = 2, kModeDrawing = 3;
constexpr uint8_t kPaletteAutoIncrement = 0x80;
constexpr uint8_t kHdmaArmed = 0x80;
// Four grey levels, white to black, in every palette after initialisation.
constexpr uint16_t kInitialPalette[4] = {0x7FFF, 0x6318, 0x4210, 0x2108};

uint8_t& Reg(int index) { return GbLcd.GbLcdRegs[index]; }

void SetMode(uint8_t mode) {
  Reg(kGbStat) = static_cast<uint8_t>((Reg(kGbStat) & ~kStatModeMask) | mode);
}

void ResetFramePalette() {
  for (int slot = 0; slot < 256; ++slot) GbLcd.GbFramePalette[slot] = GbLcd.GbPaletteRam[slot & 63];
  for (int entry = 0; entry < 64; ++entry) GbLcd.GbPaletteSlot[entry] = entry;
  GbLcd.GbNextSlot = kFirstDynamicSlot;
}

void OamDma(uint8_t page) {
  for (int i = 0; i < kOamSize; ++i) {
    GbLcd.GbOam[i] = GbBusRead(static_cast<uint16_t>(page << 8 | i));
  }
}

// A palette byte written through BCPD or OCPD (the lines before it are drawn already). Colours
// change only when the high byte is written; a changed colour takes a fresh slot of the frame
// palette, so lines drawn before keep the colour they were drawn with.
void WritePalette(int indexRegister, int firstEntry, uint8_t value) {
  uint8_t& index = Reg(indexRegister);
  int entry = firstEntry + ((index >> 1) & 31);
  uint16_t old = GbLcd.GbPaletteRam[entry];
  if ((index & 1) == 0) {
    GbLcd.GbPaletteRam[entry] = static_cast<uint16_t>((old & 0xFF00) | value);
  } else {
    auto colour = static_cast<uint16_t>(value << 8 | (old & 0x00FF));
    GbLcd.GbPaletteRam[entry] = colour;
    if (colour != GbLcd.GbFramePalette[GbLcd.GbPaletteSlot[entry]]) {
      GbLcd.GbPaletteSlot[entry] = GbLcd.GbNextSlot;
      GbLcd.GbFramePalette[GbLcd.GbNextSlot] = colour;
      GbLcd.GbNextSlot = GbLcd.GbNextSlot == 255 ? kFirstDynamicSlot : GbLcd.GbNextSlot + 1;
    }
  }
  if ((index & kPaletteAutoIncrement) != 0) {
    index = static_cast<uint8_t>((index & 0xC0) | ((index + 1) & 0x3F));
  }
}

uint8_t PaletteByte(int indexRegister, int firstEntry) {
  uint8_t index = Reg(indexRegister);
  uint16_t colour = GbLcd.GbPaletteRam[firstEntry + ((index >> 1) & 31)];
  return static_cast<uint8_t>((index & 1) != 0 ? colour >> 8 : colour);
}

void WriteHdma5(uint8_t value) {
  bool store = (Reg(kGbHdma5) & kHdmaArmed) != 0 || (value & kHdmaArmed) != 0;
  Reg(kGbHdma5) = value;
  if (!store) GbHdmaTransfer();
}

void SetInitialRegisters() {
  GbLcd.GbLatchedLine = 0;
  GbLcd.GbLineTick = 0;
  GbLcd.GbLcdQuietLeft = 0;
  GbLcd.GbFrameRestarted = 0;
  Reg(kGbLcdc) = 0x91;
  Reg(kGbStat) = 0;
  Reg(kGbScy) = Reg(kGbScx) = Reg(kGbLy) = Reg(kGbLyc) = 0;
  Reg(kGbBgp) = 0xFC;
  Reg(kGbObp0) = Reg(kGbObp1) = 0xFF;
  Reg(kGbWy) = Reg(kGbWx) = 0;
  for (int entry = 0; entry < 64; ++entry) GbLcd.GbPaletteRam[entry] = kInitialPalette[entry & 3];
  ResetFramePalette();
}

}  // namespace

namespace {

// For each tick position of a visible line, how many quiet ticks follow it in a row.
constexpr std::array<int32_t, kTicksPerLine> kQuietRun = [] {
  std::array<int32_t, kTicksPerLine> run{};
  for (int tick = 0; tick < kTicksPerLine; ++tick) {
    int next = tick + 1;
    while (next < kTicksPerLine && ((kGbLcdQuietTicks >> next) & 1) != 0) ++next;
    run[tick] = next - tick - 1;
  }
  return run;
}();

// A tick that is not a quiet one; non-zero when a status interrupt is due. The interrupt
// sources are gathered first and looked up in STAT once at the end: nothing in the tick
// changes STAT's enable bits or LCDC.
inline int32_t EventTick() {
  int32_t tick = GbLcd.GbLineTick + 1;
  if (tick == kTicksPerLine) {
    tick = 0;
    Reg(kGbLy) = static_cast<uint8_t>(Reg(kGbLy) + 1 == kLinesPerFrame ? 0 : Reg(kGbLy) + 1);
  }
  GbLcd.GbLineTick = tick;
  int ly = Reg(kGbLy);
  GbLcd.GbLcdQuietLeft = ly < kGbScreenHeight ? kQuietRun[tick] : 0;
  uint8_t sources = 0;
  if (ly >= kGbScreenHeight) {
    SetMode(kModeVBlank);
    if (ly == kGbScreenHeight && tick == 0) sources = kStatVBlankIrq;
  } else if (tick == 0) {
    if ((Reg(kGbHdma5) & kHdmaArmed) != 0) {
      GbHdmaTransfer();
      Reg(kGbHdma5) &= static_cast<uint8_t>(~kHdmaArmed);
    }
    SetMode(kModeOam);
    sources = kStatOamIrq;
  } else if (tick == 4) {
    GbLcd.GbLatchedLine = ly;
    SetMode(kModeDrawing);
  } else if (tick == 7) {
    SetMode(kModeHBlank);
    sources = kStatHBlankIrq;
  }
  if (tick == 2) {
    Reg(kGbStat) &= static_cast<uint8_t>(~kStatCoincidence);
    if (ly == Reg(kGbLyc)) {
      Reg(kGbStat) |= kStatCoincidence;
      sources |= kStatLycIrq;
    }
  }
  if (tick == 0 && ly == 0) {
    ResetFramePalette();
    GbLcd.GbLatchedLine = -1;
    GbLcd.GbFirstPendingLine = 0;
    GbLcd.GbWindowOffset = Reg(kGbWy);
  } else if (tick == 0 && ly == kGbScreenHeight) {
    GbLcd.GbLatchedLine = kGbScreenHeight - 1;
    GbRenderUpTo();
    GbLcd.GbFirstPendingLine = kLinesPerFrame;
  }
  return (Reg(kGbStat) & sources) != 0 && (Reg(kGbLcdc) & kGbLcdcOn) != 0;
}

}  // namespace

int32_t GbLcdEventTick() { return EventTick(); }

namespace {

constexpr uint32_t kEveryTick = (1u << kTicksPerLine) - 1;

// The ticks of a line that may request an interrupt, start or end a frame, draw, or run an
// HBlank DMA; the LYC comparison counts whenever its interrupt is enabled.
uint32_t EventfulTicks(int32_t ly) {
  if (ly >= kLinesPerFrame) return kEveryTick;  // a line number only a state file can set
  uint8_t stat = Reg(kGbStat);
  uint32_t ticks = (stat & kStatLycIrq) != 0 ? 1u << 2 : 0;
  if (ly == 0 || ly == kGbScreenHeight) ticks |= 1u << 0 | 1u << 2;
  if (ly < kGbScreenHeight) {
    if ((stat & kStatOamIrq) != 0 || (Reg(kGbHdma5) & kHdmaArmed) != 0) ticks |= 1u << 0;
    if ((stat & kStatHBlankIrq) != 0) ticks |= 1u << 7;
  }
  return ticks;
}

}  // namespace

int32_t GbLcdQuietTicks(int32_t most) {
  int32_t ly = Reg(kGbLy);
  int32_t tick = GbLcd.GbLineTick;
  constexpr uint32_t kLineEnd = 1u << kTicksPerLine;  // stops a count at the end of a line
  auto quiet = static_cast<int32_t>(std::countr_zero((EventfulTicks(ly) | kLineEnd) >> (tick + 1)));
  if (tick + 1 + quiet < kTicksPerLine) return std::min(quiet, most);
  // On through whole lines while they have no eventful tick. Lines 0 and 144 have their own
  // rule; the lines between two of them are alike, so a quiet one means a quiet stretch.
  for (int32_t line = ly + 1; quiet < most;) {
    if (line >= kLinesPerFrame) line = 0;
    uint32_t eventful = EventfulTicks(line);
    if (eventful != 0) {
      quiet += static_cast<int32_t>(std::countr_zero(eventful));
      break;
    }
    int32_t stretchEnd = line < kGbScreenHeight ? kGbScreenHeight : kLinesPerFrame;
    quiet += (stretchEnd - line) * kTicksPerLine;
    line = stretchEnd;
  }
  return std::min(quiet, most);
}

// Quiet ticks never cross into or out of the vertical blank, nor into a new frame (line 0
// and line 144 have eventful first ticks), and every line does the same at the same ticks:
// the registers end as the last line start, LYC comparison, drawing start and HBlank start
// among the skipped ticks left them.
int32_t GbLcdTicksToLyOrStatChange() {
  int32_t tick = GbLcd.GbLineTick;
  bool drawn = Reg(kGbLy) < kGbScreenHeight;
  for (int32_t change : {2, 4, 7}) {
    if (tick < change && (drawn || change == 2)) return change - tick;
  }
  return kTicksPerLine - tick;
}

void GbLcdSkip(int32_t ticks) {
  int32_t ly = Reg(kGbLy);
  int32_t firstTick = GbLcd.GbLineTick;
  int32_t end = firstTick + ticks;  // counted from the start of line ly
  int32_t lastLy = ly + end / kTicksPerLine;
  int32_t lastTick = end % kTicksPerLine;
  // Whether the skipped ticks passed the given tick of a line, and on which line they last did.
  auto lastLine = [&](int32_t tick) { return tick <= lastTick ? lastLy : lastLy - 1; };
  auto passed = [&](int32_t tick) {
    int32_t line = lastLine(tick);
    return line > ly || (line == ly && tick > firstTick);
  };
  Reg(kGbLy) = static_cast<uint8_t>(lastLy);
  GbLcd.GbLineTick = lastTick;
  GbLcd.GbLcdQuietLeft = lastLy < kGbScreenHeight ? kQuietRun[lastTick] : 0;
  if (passed(2)) {
    Reg(kGbStat) &= static_cast<uint8_t>(~kStatCoincidence);
    if (lastLine(2) == Reg(kGbLyc)) Reg(kGbStat) |= kStatCoincidence;
  }
  if (ly >= kGbScreenHeight) {
    SetMode(kModeVBlank);
    return;
  }
  if (passed(4)) GbLcd.GbLatchedLine = lastLine(4);
  // The last mode switch at or before the last tick, if the skipped ticks passed it.
  int32_t modeTick = lastTick >= 7 ? 7 : lastTick >= 4 ? 4 : 0;
  if (passed(modeTick)) {
    SetMode(modeTick == 7 ? kModeHBlank : modeTick == 4 ? kModeDrawing : kModeOam);
  }
}

uint8_t GbLcdEventRequests() {
  uint8_t raised = EventTick() != 0 ? kGbIrqLcdStat : 0;
  if (GbVBlankCheck() != 0) raised |= kGbIrqVBlank;
  return raised;
}

// Frame end: the frame hook, the sound frame step and the cartridge clock.
void GbFrameEnd() {
  if ((GbCartridge.GbCartFlags & kGbCartSuperFrame) != 0)
    FrameHook(256, 224);
  else
    FrameHook(160, 144);
  GbSoundFrame();
  GbClockStep();
}

// The frame ends every 1848 ticks whether the LCD is on or off; only the interrupt needs it on.
int32_t GbVBlankFrameEnd() {
  GbLcd.GbFrameRestarted = 0;
  GbFrameEnd();
  return Reg(kGbLcdc) & kGbLcdcOn;
}

void GbRenderUpTo() {
  if (GbRenderer.GbSkipCounter < FrameSkip) return;
  if (GbLcd.GbFirstPendingLine <= GbLcd.GbLatchedLine) {
    GbDrawLines(GbLcd.GbFirstPendingLine, GbLcd.GbLatchedLine);
  }
  GbLcd.GbFirstPendingLine = GbLcd.GbLatchedLine + 1;
}

uint8_t GbLcdRead(uint16_t address) {
  if (address < 0xFF00) return GbLcd.GbOam[address - 0xFE00];
  int index = address & 63;
  if (index == kGbBcpd) return PaletteByte(kGbBcps, 0);
  if (index == kGbOcpd) return PaletteByte(kGbOcps, 32);
  return Reg(index);
}

void GbLcdWrite(uint16_t address, uint8_t value) {
  if (address < 0xFF00) {  // OAM: objects are drawn with the OAM of the frame's end
    GbLcd.GbOam[address - 0xFE00] = value;
    return;
  }
  int index = address & 63;
  switch (index) {
    case kGbLy:  // restarts the frame at the next tick; the value is not kept
      // Once between two frame ends: a program that kept writing LY would otherwise never
      // reach one, and the run, which counts frames, would never end.
      if (GbLcd.GbFrameRestarted != 0) return;
      GbLcd.GbFrameRestarted = 1;
      Reg(kGbLy) = kLinesPerFrame - 1;
      GbLcd.GbLineTick = kTicksPerLine - 1;
      GbLcd.GbLcdQuietLeft = 0;
      return;
    case kGbDma:
      OamDma(value);
      return;
    case kGbHdma5:
      WriteHdma5(value);
      return;
    default:
      break;
  }
  GbRenderUpTo();
  switch (index) {
    case kGbStat:
      Reg(kGbStat) = static_cast<uint8_t>((Reg(kGbStat) & 0x07) | (value & 0xF8));
      break;
    case kGbWy:
      Reg(kGbWy) = value;
      GbLcd.GbWindowOffset = value;
      break;
    case kGbVbk:
      GbVramBankSelect(value);
      Reg(kGbVbk) = value & 1;
      break;
    case kGbBcpd:
      WritePalette(kGbBcps, 0, value);
      break;
    case kGbOcpd:
      WritePalette(kGbOcps, 32, value);
      break;
    default:
      Reg(index) = value;
      break;
  }
}

void GbHdmaTransfer() {
  if ((GbCartridge.GbCartFlags & kGbCartColour) == 0) return;
  GbRenderUpTo();
  int length = ((Reg(kGbHdma5) & 0x7F) + 1) * 16;
  auto source = static_cast<uint16_t>(Reg(kGbHdma1) << 8 | (Reg(kGbHdma2) & 0xF0));
  int destination = (Reg(kGbHdma3) & 0x1F) << 8 | (Reg(kGbHdma4) & 0xF0);
  for (int i = 0; i < length; ++i) {
    int offset = destination & 0x1FFF;
    GbBus.GbPageTable[0x8 + (offset >> 12)][offset & 0xFFF] = GbBusRead(source);
    source = static_cast<uint16_t>(source + 1);
    ++destination;
  }
  Reg(kGbHdma1) = static_cast<uint8_t>(source >> 8);
  Reg(kGbHdma2) = static_cast<uint8_t>(source & 0xF0);
  Reg(kGbHdma3) = static_cast<uint8_t>(destination >> 8);
  Reg(kGbHdma4) = static_cast<uint8_t>(destination & 0xF0);
}

int32_t GbLcdInit() {
  std::memset(GbCartridge.GbVram, 0, 2 * kGbVramBankSize);
  GbLcdFree();
  GbLcd.GbLineBuffer = static_cast<uint8_t*>(std::calloc(kLineBufferBytes, 1));
  GbLcd.GbLineAttr = static_cast<uint8_t*>(std::calloc(kLineBufferBytes, 1));
  if (GbLcd.GbLineBuffer == nullptr || GbLcd.GbLineAttr == nullptr) return -1;
  Reg(kGbBcps) = Reg(kGbOcps) = 0;
  SetInitialRegisters();
  return 0;
}

void GbLcdReset() {
  std::memset(GbCartridge.GbVram, 0, 2 * kGbVramBankSize);
  SetInitialRegisters();
}

void GbLcdFree() {
  std::free(GbLcd.GbLineBuffer);
  std::free(GbLcd.GbLineAttr);
  GbLcd.GbLineBuffer = nullptr;
  GbLcd.GbLineAttr = nullptr;
}

void GbLcdSerialize(StateIo& io) {
  io.Tag(kVideoTag);
  int32_t latchedLine = GbLcd.GbLatchedLine;  // a load restarts it at 0
  io.U32(latchedLine);
  int32_t lineTick = GbLcd.GbLineTick;
  io.U32(lineTick);
  for (uint8_t& value : GbLcd.GbOam) io.U8(value);
  for (uint8_t& value : GbLcd.GbLcdRegs) io.U8(value);
  for (uint16_t& colour : GbLcd.GbPaletteRam) io.U16(colour);
  if (io.Loading() && io.Ok()) {
    GbLcd.GbLatchedLine = 0;
    // A tick position past the end of a line would never start the next one, and the frame
    // would never end: keep it in its range.
    GbLcd.GbLineTick = static_cast<int32_t>(static_cast<uint32_t>(lineTick) % kTicksPerLine);
    GbLcd.GbLcdQuietLeft = 0;
    ResetFramePalette();
  }
}
