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
#include "gameboy/machine.h"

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
// Four grey levels, white to black, in every palette after initialisation.
constexpr uint16_t kInitialPalette[4] = {0x7FFF, 0x6318, 0x4210, 0x2108};

uint8_t& Reg(GbMachine& m, int index) { return m.lcd.lcdRegs[index]; }

void SetMode(GbMachine& m, uint8_t mode) {
  Reg(m, kGbStat) = static_cast<uint8_t>((Reg(m, kGbStat) & ~kStatModeMask) | mode);
}

void ResetFramePalette(GbLcdState& lcd) {
  for (int slot = 0; slot < 256; ++slot) lcd.framePalette[slot] = lcd.paletteRam[slot & 63];
  for (int entry = 0; entry < 64; ++entry) lcd.paletteSlot[entry] = entry;
  lcd.nextSlot = kFirstDynamicSlot;
}

void OamDma(GbMachine& m, uint8_t page) {
  if (m.fullPicture) GbFullLcdSync(m);  // the line being drawn keeps the objects it had
  for (int i = 0; i < kOamSize; ++i) {
    m.lcd.oam[i] = GbBusRead(m, static_cast<uint16_t>(page << 8 | i));
  }
}

// A palette byte written through BCPD or OCPD (the lines before it are drawn already). Colours
// change only when the high byte is written; a changed colour takes a fresh slot of the frame
// palette, so lines drawn before keep the colour they were drawn with.
void WritePalette(GbMachine& m, int indexRegister, int firstEntry, uint8_t value) {
  uint8_t& index = Reg(m, indexRegister);
  int entry = firstEntry + ((index >> 1) & 31);
  uint16_t old = m.lcd.paletteRam[entry];
  if ((index & 1) == 0) {
    m.lcd.paletteRam[entry] = static_cast<uint16_t>((old & 0xFF00) | value);
  } else {
    auto colour = static_cast<uint16_t>(value << 8 | (old & 0x00FF));
    m.lcd.paletteRam[entry] = colour;
    if (colour != m.lcd.framePalette[m.lcd.paletteSlot[entry]]) {
      m.lcd.paletteSlot[entry] = m.lcd.nextSlot;
      m.lcd.framePalette[m.lcd.nextSlot] = colour;
      m.lcd.nextSlot = m.lcd.nextSlot == 255 ? kFirstDynamicSlot : m.lcd.nextSlot + 1;
    }
  }
  if ((index & kPaletteAutoIncrement) != 0) {
    index = static_cast<uint8_t>((index & 0xC0) | ((index + 1) & 0x3F));
  }
}

uint8_t PaletteByte(GbMachine& m, int indexRegister, int firstEntry) {
  uint8_t index = Reg(m, indexRegister);
  uint16_t colour = m.lcd.paletteRam[firstEntry + ((index >> 1) & 31)];
  return static_cast<uint8_t>((index & 1) != 0 ? colour >> 8 : colour);
}

void WriteHdma5(GbMachine& m, uint8_t value) {
  bool store = (Reg(m, kGbHdma5) & kGbHdmaArmed) != 0 || (value & kGbHdmaArmed) != 0;
  Reg(m, kGbHdma5) = value;
  if (!store) GbHdmaTransfer(m);
}

void SetInitialRegisters(GbMachine& m) {
  m.lcd.latchedLine = 0;
  m.lcd.lineTick = 0;
  m.lcd.lcdQuietLeft = 0;
  m.lcd.frameRestarted = 0;
  Reg(m, kGbLcdc) = 0x91;
  Reg(m, kGbStat) = 0;
  Reg(m, kGbScy) = Reg(m, kGbScx) = Reg(m, kGbLy) = Reg(m, kGbLyc) = 0;
  Reg(m, kGbBgp) = 0xFC;
  Reg(m, kGbObp0) = Reg(m, kGbObp1) = 0xFF;
  Reg(m, kGbWy) = Reg(m, kGbWx) = 0;
  for (int entry = 0; entry < 64; ++entry) m.lcd.paletteRam[entry] = kInitialPalette[entry & 3];
  ResetFramePalette(m.lcd);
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
inline int32_t EventTick(GbMachine& m) {
  int32_t tick = m.lcd.lineTick + 1;
  if (tick == kTicksPerLine) {
    tick = 0;
    Reg(m, kGbLy) =
        static_cast<uint8_t>(Reg(m, kGbLy) + 1 == kLinesPerFrame ? 0 : Reg(m, kGbLy) + 1);
  }
  m.lcd.lineTick = tick;
  int ly = Reg(m, kGbLy);
  m.lcd.lcdQuietLeft = ly < kGbScreenHeight ? kQuietRun[tick] : 0;
  uint8_t sources = 0;
  if (ly >= kGbScreenHeight) {
    SetMode(m, kModeVBlank);
    if (ly == kGbScreenHeight && tick == 0) sources = kStatVBlankIrq;
  } else if (tick == 0) {
    GbHdmaLineStart(m);
    SetMode(m, kModeOam);
    sources = kStatOamIrq;
  } else if (tick == 4) {
    m.lcd.latchedLine = ly;
    SetMode(m, kModeDrawing);
  } else if (tick == 7) {
    SetMode(m, kModeHBlank);
    sources = kStatHBlankIrq;
  }
  if (tick == 2) {
    Reg(m, kGbStat) &= static_cast<uint8_t>(~kStatCoincidence);
    if (ly == Reg(m, kGbLyc)) {
      Reg(m, kGbStat) |= kStatCoincidence;
      sources |= kStatLycIrq;
    }
  }
  if (tick == 0 && ly == 0) {
    ResetFramePalette(m.lcd);
    m.lcd.latchedLine = -1;
    m.lcd.firstPendingLine = 0;
    m.lcd.windowOffset = Reg(m, kGbWy);
  } else if (tick == 0 && ly == kGbScreenHeight) {
    m.lcd.latchedLine = kGbScreenHeight - 1;
    GbRenderUpTo(m);
    m.lcd.firstPendingLine = kLinesPerFrame;
  }
  return (Reg(m, kGbStat) & sources) != 0 && (Reg(m, kGbLcdc) & kGbLcdcOn) != 0;
}

}  // namespace

int32_t GbLcdEventTick(GbMachine& m) { return EventTick(m); }

namespace {

constexpr uint32_t kEveryTick = (1u << kTicksPerLine) - 1;

// The ticks of a line that may request an interrupt, start or end a frame, draw, or run an
// HBlank DMA; the LYC comparison counts whenever its interrupt is enabled.
uint32_t EventfulTicks(GbMachine& m, int32_t ly) {
  if (ly >= kLinesPerFrame) return kEveryTick;  // a line number only a state file can set
  uint8_t stat = Reg(m, kGbStat);
  uint32_t ticks = (stat & kStatLycIrq) != 0 ? 1u << 2 : 0;
  if (ly == 0 || ly == kGbScreenHeight) ticks |= 1u << 0 | 1u << 2;
  if (ly < kGbScreenHeight) {
    if ((stat & kStatOamIrq) != 0 || (Reg(m, kGbHdma5) & kGbHdmaArmed) != 0) ticks |= 1u << 0;
    if ((stat & kStatHBlankIrq) != 0) ticks |= 1u << 7;
  }
  return ticks;
}

}  // namespace

int32_t GbLcdQuietTicks(GbMachine& m, int32_t most) {
  if (m.fullPicture) return GbFullLcdQuietTicks(m, most);
  int32_t ly = Reg(m, kGbLy);
  int32_t tick = m.lcd.lineTick;
  constexpr uint32_t kLineEnd = 1u << kTicksPerLine;  // stops a count at the end of a line
  auto quiet =
      static_cast<int32_t>(std::countr_zero((EventfulTicks(m, ly) | kLineEnd) >> (tick + 1)));
  if (tick + 1 + quiet < kTicksPerLine) return std::min(quiet, most);
  // On through whole lines while they have no eventful tick. Lines 0 and 144 have their own
  // rule; the lines between two of them are alike, so a quiet one means a quiet stretch.
  for (int32_t line = ly + 1; quiet < most;) {
    if (line >= kLinesPerFrame) line = 0;
    uint32_t eventful = EventfulTicks(m, line);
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
int32_t GbLcdTicksToLyOrStatChange(GbMachine& m) {
  if (m.fullPicture) return GbFullLcdTicksToLyOrStatChange(m);
  int32_t tick = m.lcd.lineTick;
  bool drawn = Reg(m, kGbLy) < kGbScreenHeight;
  for (int32_t change : {2, 4, 7}) {
    if (tick < change && (drawn || change == 2)) return change - tick;
  }
  return kTicksPerLine - tick;
}

void GbLcdSkip(GbMachine& m, int32_t ticks) {
  if (m.fullPicture) {
    GbFullLcdSkip(m, ticks);
    return;
  }
  int32_t ly = Reg(m, kGbLy);
  int32_t firstTick = m.lcd.lineTick;
  int32_t end = firstTick + ticks;  // counted from the start of line ly
  int32_t lastLy = ly + end / kTicksPerLine;
  int32_t lastTick = end % kTicksPerLine;
  // Whether the skipped ticks passed the given tick of a line, and on which line they last did.
  auto lastLine = [&](int32_t tick) { return tick <= lastTick ? lastLy : lastLy - 1; };
  auto passed = [&](int32_t tick) {
    int32_t line = lastLine(tick);
    return line > ly || (line == ly && tick > firstTick);
  };
  Reg(m, kGbLy) = static_cast<uint8_t>(lastLy);
  m.lcd.lineTick = lastTick;
  m.lcd.lcdQuietLeft = lastLy < kGbScreenHeight ? kQuietRun[lastTick] : 0;
  if (passed(2)) {
    Reg(m, kGbStat) &= static_cast<uint8_t>(~kStatCoincidence);
    if (lastLine(2) == Reg(m, kGbLyc)) Reg(m, kGbStat) |= kStatCoincidence;
  }
  if (ly >= kGbScreenHeight) {
    SetMode(m, kModeVBlank);
    return;
  }
  if (passed(4)) m.lcd.latchedLine = lastLine(4);
  // The last mode switch at or before the last tick, if the skipped ticks passed it.
  int32_t modeTick = lastTick >= 7 ? 7 : lastTick >= 4 ? 4 : 0;
  if (passed(modeTick)) {
    SetMode(m, modeTick == 7 ? kModeHBlank : modeTick == 4 ? kModeDrawing : kModeOam);
  }
}

uint8_t GbLcdEventRequests(GbMachine& m) {
  if (m.fullPicture) return GbFullLcdTick(m);
  uint8_t raised = EventTick(m) != 0 ? kGbIrqLcdStat : 0;
  if (GbVBlankCheck(m) != 0) raised |= kGbIrqVBlank;
  return raised;
}

// Frame end: the frame hook, the sound frame step and the cartridge clock.
void GbFrameEnd(GbMachine& m) {
  if ((m.cartridge.cartFlags & kGbCartSuperFrame) != 0)
    FrameHook(m, 256, 224);
  else
    FrameHook(m, 160, 144);
  GbSoundFrame(m.sound);
  GbClockStep(m.cartridge);
}

// The frame ends every 1848 ticks whether the LCD is on or off; only the interrupt needs it on.
int32_t GbVBlankFrameEnd(GbMachine& m) {
  m.lcd.frameRestarted = 0;
  GbFrameEnd(m);
  return Reg(m, kGbLcdc) & kGbLcdcOn;
}

void GbRenderUpTo(GbMachine& m) {
  if (m.fullPicture) {
    GbFullLcdSync(m);
    return;
  }
  if (m.renderer.skipCounter < m.frameSkip) return;
  if (m.lcd.firstPendingLine <= m.lcd.latchedLine) {
    GbDrawLines(m, m.lcd.firstPendingLine, m.lcd.latchedLine);
  }
  m.lcd.firstPendingLine = m.lcd.latchedLine + 1;
}

uint8_t GbLcdRead(GbMachine& m, uint16_t address) {
  if (address < 0xFF00) return m.lcd.oam[address - 0xFE00];
  int index = address & 63;
  uint8_t value = 0;
  if (m.fullPicture && GbFullLcdRead(m, index, value)) return value;
  if (index == kGbBcpd) return PaletteByte(m, kGbBcps, 0);
  if (index == kGbOcpd) return PaletteByte(m, kGbOcps, 32);
  return Reg(m, index);
}

void GbLcdWrite(GbMachine& m, uint16_t address, uint8_t value) {
  if (address < 0xFF00) {  // OAM: objects are drawn with the OAM of the frame's end
    if (m.fullPicture) GbFullLcdSync(m);
    m.lcd.oam[address - 0xFE00] = value;
    return;
  }
  int index = address & 63;
  if (m.fullPicture) {
    GbFullLcdSync(m);
    if (GbFullLcdWrite(m, index, value)) return;
  }
  switch (index) {
    case kGbLy:  // restarts the frame at the next tick; the value is not kept
      // Once between two frame ends: a program that kept writing LY would otherwise never
      // reach one, and the run, which counts frames, would never end.
      if (m.lcd.frameRestarted != 0) return;
      m.lcd.frameRestarted = 1;
      Reg(m, kGbLy) = kLinesPerFrame - 1;
      m.lcd.lineTick = kTicksPerLine - 1;
      m.lcd.lcdQuietLeft = 0;
      return;
    case kGbDma:
      OamDma(m, value);
      return;
    case kGbHdma5:
      WriteHdma5(m, value);
      return;
    default:
      break;
  }
  GbRenderUpTo(m);
  switch (index) {
    case kGbStat:
      Reg(m, kGbStat) = static_cast<uint8_t>((Reg(m, kGbStat) & 0x07) | (value & 0xF8));
      break;
    case kGbWy:
      Reg(m, kGbWy) = value;
      m.lcd.windowOffset = value;
      break;
    case kGbVbk:
      GbVramBankSelect(m, value);
      Reg(m, kGbVbk) = value & 1;
      break;
    case kGbBcpd:
      WritePalette(m, kGbBcps, 0, value);
      break;
    case kGbOcpd:
      WritePalette(m, kGbOcps, 32, value);
      break;
    default:
      Reg(m, index) = value;
      break;
  }
}

void GbHdmaLineStart(GbMachine& m) {
  if ((Reg(m, kGbHdma5) & kGbHdmaArmed) == 0) return;
  GbHdmaTransfer(m);
  Reg(m, kGbHdma5) &= static_cast<uint8_t>(~kGbHdmaArmed);
}

void GbHdmaTransfer(GbMachine& m) {
  if ((m.cartridge.cartFlags & kGbCartColour) == 0) return;
  GbRenderUpTo(m);
  int length = ((Reg(m, kGbHdma5) & 0x7F) + 1) * 16;
  auto source = static_cast<uint16_t>(Reg(m, kGbHdma1) << 8 | (Reg(m, kGbHdma2) & 0xF0));
  int destination = (Reg(m, kGbHdma3) & 0x1F) << 8 | (Reg(m, kGbHdma4) & 0xF0);
  for (int i = 0; i < length; ++i) {
    int offset = destination & 0x1FFF;
    m.bus.pageTable[0x8 + (offset >> 12)][offset & 0xFFF] = GbBusRead(m, source);
    source = static_cast<uint16_t>(source + 1);
    ++destination;
  }
  Reg(m, kGbHdma1) = static_cast<uint8_t>(source >> 8);
  Reg(m, kGbHdma2) = static_cast<uint8_t>(source & 0xF0);
  Reg(m, kGbHdma3) = static_cast<uint8_t>(destination >> 8);
  Reg(m, kGbHdma4) = static_cast<uint8_t>(destination & 0xF0);
}

int32_t GbLcdInit(GbMachine& m) {
  std::memset(m.cartridge.vram, 0, 2 * kGbVramBankSize);
  GbLcdFree(m.lcd);
  m.lcd.lineBuffer = static_cast<uint8_t*>(std::calloc(kLineBufferBytes, 1));
  m.lcd.lineAttr = static_cast<uint8_t*>(std::calloc(kLineBufferBytes, 1));
  if (m.lcd.lineBuffer == nullptr || m.lcd.lineAttr == nullptr) return -1;
  Reg(m, kGbBcps) = Reg(m, kGbOcps) = 0;
  SetInitialRegisters(m);
  return 0;
}

void GbLcdReset(GbMachine& m) {
  std::memset(m.cartridge.vram, 0, 2 * kGbVramBankSize);
  SetInitialRegisters(m);
}

void GbLcdFree(GbLcdState& lcd) {
  std::free(lcd.lineBuffer);
  std::free(lcd.lineAttr);
  lcd.lineBuffer = nullptr;
  lcd.lineAttr = nullptr;
}

void GbLcdSerialize(GbLcdState& lcd, StateIo& io) {
  io.Tag(kVideoTag);
  int32_t latchedLine = lcd.latchedLine;  // a load restarts it at 0
  io.U32(latchedLine);
  int32_t lineTick = lcd.lineTick;
  io.U32(lineTick);
  for (uint8_t& value : lcd.oam) io.U8(value);
  for (uint8_t& value : lcd.lcdRegs) io.U8(value);
  for (uint16_t& colour : lcd.paletteRam) io.U16(colour);
  if (io.Loading() && io.Ok()) {
    lcd.latchedLine = 0;
    // A tick position past the end of a line would never start the next one, and the frame
    // would never end: keep it in its range.
    lcd.lineTick = static_cast<int32_t>(static_cast<uint32_t>(lineTick) % kTicksPerLine);
    lcd.lcdQuietLeft = 0;
    ResetFramePalette(lcd);
  }
}
