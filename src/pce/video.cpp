// Video display controller registers and timing.
//
// A frame is 321 line steps (lines 1..320 and the step that wraps to 0); the picture starts at
// line 63. Lines are rendered lazily: the catch-up renders every line up to the current one
// just before the program touches a register that may change them, so a scroll or control
// write takes effect from the next line. Register 8 counts down the lines already shown, so a
// Y scroll written mid-frame shows its map row from the next line on.
#include "pce/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/frame.h"
#include "driver/log.h"
#include "pce/machine.h"
#include "pce/render.h"
#include "pce/vce.h"

namespace {

constexpr uint16_t kRasterMask = 0x3FF;
constexpr uint8_t kRegisterSelectMask = 31;
constexpr int32_t kDefaultWidth = 256;
constexpr int32_t kDefaultHeight = 240;
constexpr int32_t kBufferLeft = 32;
// Display heights and widths a program can write, and what the line buffers can show.
constexpr int32_t kMaxDisplayWidth = 1024;
constexpr int32_t kMaxPictureLines = kPceLineCount - kPcePictureFirstLine;

uint16_t& Reg(PceMachine& m, int n) { return m.vdc.VdcRegisters[n]; }

void SetLow(uint16_t& reg, uint8_t value) { reg = static_cast<uint16_t>((reg & 0xFF00) | value); }
void SetHigh(uint16_t& reg, uint8_t value) {
  reg = static_cast<uint16_t>((reg & 0x00FF) | value << 8);
}

// The size the frame hook gets. The height is kept within what the line buffers can show
// (at least one line), so an absurd value written by a program still gives a valid bitmap.
void UpdateFrameSize(PceMachine& m) {
  m.vdc.frameWidth = m.vdc.DisplayWidth;
  m.vdc.frameHeight = std::clamp(m.vdc.DisplayHeight, 1, kMaxPictureLines);
}

void SetDefaultGeometry(PceMachine& m) {
  m.vdc.MapWidthTiles = 64;
  m.vdc.MapHeightPixels = 256;
  m.vdc.LineBufferLeft = kBufferLeft;
  m.vdc.PictureTopOffset = 0;
  m.vdc.DisplayWidth = kDefaultWidth;
  m.vdc.DisplayHeight = kDefaultHeight;
}

bool GeometryValid(PceMachine& m) {
  bool mapOk = m.vdc.MapWidthTiles == 32 || m.vdc.MapWidthTiles == 64 || m.vdc.MapWidthTiles == 128;
  mapOk &= m.vdc.MapHeightPixels == 256 || m.vdc.MapHeightPixels == 512;
  bool layoutOk = m.vdc.LineBufferLeft == kBufferLeft && m.vdc.PictureTopOffset == 0;
  bool sizeOk = m.vdc.DisplayWidth >= 8 && m.vdc.DisplayWidth <= kMaxDisplayWidth &&
                m.vdc.DisplayWidth % 8 == 0 && m.vdc.DisplayHeight >= 0 &&
                m.vdc.DisplayHeight <= 0xFFFF;
  return mapOk && layoutOk && sizeOk;
}

void RunCopy(PceMachine& m) {
  uint16_t source = Reg(m, kVdcCopySource);
  uint16_t destination = Reg(m, kVdcCopyDestination);
  int sourceStep = Reg(m, kVdcCopyControl) & kVdcCopySourceDown ? -1 : 1;
  int destinationStep = Reg(m, kVdcCopyControl) & kVdcCopyDestinationDown ? -1 : 1;
  for (uint32_t i = 0; i <= Reg(m, kVdcCopyLength); ++i) {
    m.vdc.Vram[destination] = m.vdc.Vram[source];
    PceRenderMarkTileStale(m, destination);
    source = static_cast<uint16_t>(source + sourceStep);
    destination = static_cast<uint16_t>(destination + destinationStep);
  }
  m.vdc.VdcStatus |= kVdcStatusCopyDone;
}

void WriteVram(PceMachine& m, bool high, uint8_t value) {
  uint16_t address = Reg(m, kVdcWriteAddress);
  uint16_t& word = m.vdc.Vram[address];
  if (high) {
    SetHigh(word, value);
    Reg(m, kVdcWriteAddress) = static_cast<uint16_t>(address + m.vdc.VramIncrement);
  } else {
    SetLow(word, value);
  }
  PceRenderMarkTileStale(m, address);
}

void WriteLow(PceMachine& m, int reg, uint8_t value) {
  switch (reg) {
    case kVdcVramData:
      WriteVram(m, false, value);
      break;
    case kVdcScrollY:
      SetLow(Reg(m, reg), value);
      m.vdc.BgYLatch = Reg(m, reg);
      break;
    case kVdcMemoryWidth: {
      static constexpr int32_t kWidths[4] = {32, 64, 128, 128};
      m.vdc.MapWidthTiles = kWidths[(value >> 4) & 3];
      m.vdc.MapHeightPixels = value & 0x40 ? 512 : 256;
      break;
    }
    case kVdcHorizontalSync:
      m.vdc.LineBufferLeft = kBufferLeft;
      break;
    case kVdcHorizontalDisplay:
      m.vdc.DisplayWidth = (value & 0x7F) * 8 + 8;
      UpdateFrameSize(m);
      break;
    case kVdcVerticalSync:
      break;
    case kVdcVerticalDisplay:
      m.vdc.DisplayHeight = (m.vdc.DisplayHeight & ~0xFF) | value;
      m.vdc.VcrValue = value - 1;
      break;
    case kVdcVerticalDisplayEnd:
      m.vdc.VcrValue = value - 1;
      break;
    default:
      SetLow(Reg(m, reg), value);
      break;
  }
}

void WriteHigh(PceMachine& m, int reg, uint8_t value) {
  switch (reg) {
    case kVdcVramData:
      WriteVram(m, true, value);
      break;
    case kVdcControl: {
      static constexpr uint16_t kIncrements[4] = {1, 32, 64, 128};
      m.vdc.VramIncrement = kIncrements[(value >> 3) & 3];
      break;
    }
    case kVdcScrollY:
      SetHigh(Reg(m, reg), value);
      m.vdc.BgYLatch = Reg(m, reg);
      break;
    case kVdcHorizontalSync:
    case kVdcHorizontalDisplay:
      break;
    case kVdcVerticalSync:
      m.vdc.VdsValue = value;
      break;
    case kVdcVerticalDisplay:
      m.vdc.DisplayHeight = (m.vdc.DisplayHeight & 0xFF) | value << 8;
      UpdateFrameSize(m);
      break;
    case kVdcCopyLength:
      SetHigh(Reg(m, reg), value);
      RunCopy(m);
      break;
    case kVdcSpriteTable:
      SetHigh(Reg(m, reg), value);
      m.vdc.VdcStatus &= static_cast<uint8_t>(~kVdcStatusTableDone);
      break;
    default:
      SetHigh(Reg(m, reg), value);
      break;
  }
}

bool LineEvents(PceMachine& m, uint16_t line) {
  m.vdc.CurrentLine = line;
  if (line == kPcePictureFirstLine) {
    // The first picture line shows the map row of register 8 as the program wrote it.
    --Reg(m, kVdcScrollY);
    m.vdc.NextLineToRender = kPcePictureFirstLine;
  }
  if (line == kPceLastRenderLine) {
    PceVdcCatchUp(m);
    m.vdc.NextLineToRender = kPceRenderClosed;
  }
  bool irq = false;
  if (line + 1 == (Reg(m, kVdcRasterCompare) & kRasterMask)) {
    m.vdc.VdcStatus |= kVdcStatusRaster;
    irq |= (Reg(m, kVdcControl) & kVdcControlRasterIrq) != 0;
  }
  if (line == kPceTableLine) {
    m.vdc.VdcStatus |= kVdcStatusTableDone;
    irq |= (Reg(m, kVdcCopyControl) & kVdcCopyTableIrq) != 0;
  }
  return irq;
}

bool EndOfFrameEvents(PceMachine& m) {
  if (PceRenderThisFrame(m)) PceBuildSpriteLists(m);
  Reg(m, kVdcScrollY) = m.vdc.BgYLatch;
  m.vdc.VdcStatus = (m.vdc.VdcStatus & 0xF3) | kVdcStatusVblank;
  return (Reg(m, kVdcControl) & kVdcControlVblankIrq) != 0;
}

// The file keeps the line counter but not where the line and the lazy rendering stood. A
// state is taken when a run returns, at a slice end: it resumes at the first half of a line,
// and outside the picture lines (where a save in the borders restores exactly) the catch-up
// is closed and the Y scroll equals the value last written.
void RestoreLinePhase(PceMachine& m) {
  uint16_t line = m.vdc.LineCounter;
  m.vdc.lineToggle = false;
  m.vdc.CurrentLine = line >= 1 && line <= kPceLastRenderLine ? line : kPceLastRenderLine;
  bool inPicture = line >= kPcePictureFirstLine && line < kPceLastRenderLine;
  m.vdc.NextLineToRender = inPicture ? static_cast<uint16_t>(line + 1) : kPceRenderClosed;
  m.vdc.BgYLatch = Reg(m, kVdcScrollY);
}

}  // namespace

int32_t PceVdcPictureLines(PceMachine& m) {
  int32_t available = kPceLineCount - kPcePictureFirstLine - m.vdc.PictureTopOffset;
  return std::clamp(m.vdc.DisplayHeight, 0, available);
}

void PceVdcCatchUp(PceMachine& m) {
  if (m.vdc.NextLineToRender > m.vdc.CurrentLine) return;
  if (PceRenderThisFrame(m)) {
    PceRenderBackground(m, m.vdc.NextLineToRender, m.vdc.CurrentLine);
    PceRenderSprites(m, m.vdc.NextLineToRender, m.vdc.CurrentLine);
  }
  // The Y scroll steps one line for every line drawn (modulo 16 bits, as the register holds it).
  Reg(m, kVdcScrollY) =
      static_cast<uint16_t>(Reg(m, kVdcScrollY) + m.vdc.CurrentLine - m.vdc.NextLineToRender + 1);
  m.vdc.NextLineToRender = m.vdc.CurrentLine + 1;
}

bool PceLineStep(PceMachine& m) {
  m.vdc.lineToggle = !m.vdc.lineToggle;
  if (m.vdc.lineToggle) return false;
  ++m.vdc.LineCounter;
  if (m.vdc.LineCounter < kPceFrameHookLine) return LineEvents(m, m.vdc.LineCounter);
  if (m.vdc.LineCounter == kPceFrameHookLine) {
    FrameHook(m, m.vdc.frameWidth, m.vdc.frameHeight);
    return EndOfFrameEvents(m);
  }
  m.vdc.LineCounter = 0;
  return false;
}

uint8_t PceVdcRead(PceMachine& m, int port) {
  switch (port) {
    case 0: {
      PceVdcCatchUp(m);
      uint8_t status = m.vdc.VdcStatus;
      m.vdc.VdcStatus = 0;
      return status;
    }
    case 1:
      PceVdcCatchUp(m);
      m.vdc.VdcStatus = 0;
      return 0;
    case 2:
      if (m.vdc.RegisterSelect == kVdcVramData)
        return static_cast<uint8_t>(m.vdc.Vram[Reg(m, kVdcReadAddress)]);
      LogPrintf("HuC6270 Read Error : [%02X - low]\n", m.vdc.RegisterSelect);
      return 0;
    default:
      if (m.vdc.RegisterSelect == kVdcVramData) {
        uint8_t high = static_cast<uint8_t>(m.vdc.Vram[Reg(m, kVdcReadAddress)] >> 8);
        Reg(m, kVdcReadAddress) =
            static_cast<uint16_t>(Reg(m, kVdcReadAddress) + m.vdc.VramIncrement);
        return high;
      }
      LogPrintf("HuC6270 Read Error : [%02X - high]\n", m.vdc.RegisterSelect);
      return 0;
  }
}

void PceVdcWrite(PceMachine& m, int port, uint8_t value) {
  switch (port) {
    case 0:
      m.vdc.RegisterSelect = value & kRegisterSelectMask;
      break;
    case 2:
    case 3:
      if (m.vdc.RegisterSelect != kVdcVramData) PceVdcCatchUp(m);
      if (port == 2)
        WriteLow(m, m.vdc.RegisterSelect, value);
      else
        WriteHigh(m, m.vdc.RegisterSelect, value);
      break;
    default:
      LogPrintf("HuC6270 Write Error : %02X <- %02X\n", port, value);
      break;
  }
}

int32_t PceVideoInit(PceMachine& m) {
  SetDefaultGeometry(m);
  m.vdc.VdsValue = m.vdc.VcrValue = 0;
  m.vdc.Vram = static_cast<uint16_t*>(std::calloc(kPceVramWords, sizeof(uint16_t)));
  if (m.vdc.Vram == nullptr || PceRenderAllocate(m) != 0) return -1;
  std::memset(m.vdc.VdcRegisters, 0, sizeof m.vdc.VdcRegisters);
  m.vdc.RegisterSelect = m.vdc.VdcStatus = 0;
  m.vdc.BgYLatch = 0;
  // A program may write colours without setting the address first: they start at entry 0.
  m.vce.VceControl = 0;
  m.vce.ColourAddress = 0;
  UpdateFrameSize(m);
  return 0;
}

void PceVideoRelease(PceMachine& m) {
  std::free(m.vdc.Vram);
  m.vdc.Vram = nullptr;
  PceRenderRelease(m);
}

// A state file is outside input: geometry that the registers could never produce would steer
// the renderer outside its buffers, so such a file is refused.
void PceVdcSerialize(PceMachine& m, StateIo& io) {
  // Until the chunk has set the real size, the frame is the load-time size.
  if (io.Loading() && io.Ok()) {
    m.vdc.frameWidth = kDefaultWidth;
    m.vdc.frameHeight = kDefaultHeight;
  }
  io.Tag("PC-Engine Video");
  for (int32_t* field : {&m.vdc.MapWidthTiles, &m.vdc.MapHeightPixels, &m.vdc.LineBufferLeft,
                         &m.vdc.PictureTopOffset, &m.vdc.DisplayWidth, &m.vdc.DisplayHeight,
                         &m.vdc.VdsValue, &m.vdc.VcrValue}) {
    io.U32(*field);
  }
  if (io.Loading() && io.Ok() && !GeometryValid(m)) {
    SetDefaultGeometry(m);
    io.Refuse();
  }
  for (uint32_t i = 0; i < kPceVramWords; ++i) io.U16(m.vdc.Vram[i]);
  PceRenderSerialize(m, io);
  PceVceSerialize(m, io);
  io.U8(m.vdc.RegisterSelect);
  io.U8(m.vdc.VdcStatus);
  for (uint16_t& reg : m.vdc.VdcRegisters) io.U16(reg);
  if (io.Loading() && io.Ok()) {
    m.vdc.RegisterSelect &= kRegisterSelectMask;
    PceRenderMarkAllTilesStale(m);
    UpdateFrameSize(m);
    RestoreLinePhase(m);
  }
}
