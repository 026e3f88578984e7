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
#include "pce/render.h"
#include "pce/vce.h"

PceVdcState PceVdc;

namespace {

constexpr uint16_t kRasterMask = 0x3FF;
constexpr uint8_t kRegisterSelectMask = 31;
constexpr int32_t kDefaultWidth = 256;
constexpr int32_t kDefaultHeight = 240;
constexpr int32_t kBufferLeft = 32;
// Display heights and widths a program can write, and what the line buffers can show.
constexpr int32_t kMaxDisplayWidth = 1024;
constexpr int32_t kMaxPictureLines = kPceLineCount - kPcePictureFirstLine;

uint16_t& Reg(int n) { return PceVdc.VdcRegisters[n]; }

void SetLow(uint16_t& reg, uint8_t value) { reg = static_cast<uint16_t>((reg & 0xFF00) | value); }
void SetHigh(uint16_t& reg, uint8_t value) {
  reg = static_cast<uint16_t>((reg & 0x00FF) | value << 8);
}

// The size the frame hook gets. The height is kept within what the line buffers can show
// (at least one line), so an absurd value written by a program still gives a valid bitmap.
void UpdateFrameSize() {
  PceVdc.frameWidth = PceVdc.DisplayWidth;
  PceVdc.frameHeight = std::clamp(PceVdc.DisplayHeight, 1, kMaxPictureLines);
}

void SetDefaultGeometry() {
  PceVdc.MapWidthTiles = 64;
  PceVdc.MapHeightPixels = 256;
  PceVdc.LineBufferLeft = kBufferLeft;
  PceVdc.PictureTopOffset = 0;
  PceVdc.DisplayWidth = kDefaultWidth;
  PceVdc.DisplayHeight = kDefaultHeight;
}

bool GeometryValid() {
  bool mapOk =
      PceVdc.MapWidthTiles == 32 || PceVdc.MapWidthTiles == 64 || PceVdc.MapWidthTiles == 128;
  mapOk &= PceVdc.MapHeightPixels == 256 || PceVdc.MapHeightPixels == 512;
  bool layoutOk = PceVdc.LineBufferLeft == kBufferLeft && PceVdc.PictureTopOffset == 0;
  bool sizeOk = PceVdc.DisplayWidth >= 8 && PceVdc.DisplayWidth <= kMaxDisplayWidth &&
                PceVdc.DisplayWidth % 8 == 0 && PceVdc.DisplayHeight >= 0 &&
                PceVdc.DisplayHeight <= 0xFFFF;
  return mapOk && layoutOk && sizeOk;
}

void RunCopy() {
  uint16_t source = Reg(kVdcCopySource);
  uint16_t destination = Reg(kVdcCopyDestination);
  int sourceStep = Reg(kVdcCopyControl) & kVdcCopySourceDown ? -1 : 1;
  int destinationStep = Reg(kVdcCopyControl) & kVdcCopyDestinationDown ? -1 : 1;
  for (uint32_t i = 0; i <= Reg(kVdcCopyLength); ++i) {
    PceVdc.Vram[destination] = PceVdc.Vram[source];
    PceRenderMarkTileStale(destination);
    source = static_cast<uint16_t>(source + sourceStep);
    destination = static_cast<uint16_t>(destination + destinationStep);
  }
  PceVdc.VdcStatus |= kVdcStatusCopyDone;
}

void WriteVram(bool high, uint8_t value) {
  uint16_t address = Reg(kVdcWriteAddress);
  uint16_t& word = PceVdc.Vram[address];
  if (high) {
    SetHigh(word, value);
    Reg(kVdcWriteAddress) = static_cast<uint16_t>(address + PceVdc.VramIncrement);
  } else {
    SetLow(word, value);
  }
  PceRenderMarkTileStale(address);
}

void WriteLow(int reg, uint8_t value) {
  switch (reg) {
    case kVdcVramData:
      WriteVram(false, value);
      break;
    case kVdcScrollY:
      SetLow(Reg(reg), value);
      PceVdc.BgYLatch = Reg(reg);
      break;
    case kVdcMemoryWidth: {
      static constexpr int32_t kWidths[4] = {32, 64, 128, 128};
      PceVdc.MapWidthTiles = kWidths[(value >> 4) & 3];
      PceVdc.MapHeightPixels = value & 0x40 ? 512 : 256;
      break;
    }
    case kVdcHorizontalSync:
      PceVdc.LineBufferLeft = kBufferLeft;
      break;
    case kVdcHorizontalDisplay:
      PceVdc.DisplayWidth = (value & 0x7F) * 8 + 8;
      UpdateFrameSize();
      break;
    case kVdcVerticalSync:
      break;
    case kVdcVerticalDisplay:
      PceVdc.DisplayHeight = (PceVdc.DisplayHeight & ~0xFF) | value;
      PceVdc.VcrValue = value - 1;
      break;
    case kVdcVerticalDisplayEnd:
      PceVdc.VcrValue = value - 1;
      break;
    default:
      SetLow(Reg(reg), value);
      break;
  }
}

void WriteHigh(int reg, uint8_t value) {
  switch (reg) {
    case kVdcVramData:
      WriteVram(true, value);
      break;
    case kVdcControl: {
      static constexpr uint16_t kIncrements[4] = {1, 32, 64, 128};
      PceVdc.VramIncrement = kIncrements[(value >> 3) & 3];
      break;
    }
    case kVdcScrollY:
      SetHigh(Reg(reg), value);
      PceVdc.BgYLatch = Reg(reg);
      break;
    case kVdcHorizontalSync:
    case kVdcHorizontalDisplay:
      break;
    case kVdcVerticalSync:
      PceVdc.VdsValue = value;
      break;
    case kVdcVerticalDisplay:
      PceVdc.DisplayHeight = (PceVdc.DisplayHeight & 0xFF) | value << 8;
      UpdateFrameSize();
      break;
    case kVdcCopyLength:
      SetHigh(Reg(reg), value);
      RunCopy();
      break;
    case kVdcSpriteTable:
      SetHigh(Reg(reg), value);
      PceVdc.VdcStatus &= static_cast<uint8_t>(~kVdcStatusTableDone);
      break;
    default:
      SetHigh(Reg(reg), value);
      break;
  }
}

bool LineEvents(uint16_t line) {
  PceVdc.CurrentLine = line;
  if (line == kPcePictureFirstLine) {
    // The first picture line shows the map row of register 8 as the program wrote it.
    --Reg(kVdcScrollY);
    PceVdc.NextLineToRender = kPcePictureFirstLine;
  }
  if (line == kPceLastRenderLine) {
    PceVdcCatchUp();
    PceVdc.NextLineToRender = kPceRenderClosed;
  }
  bool irq = false;
  if (line + 1 == (Reg(kVdcRasterCompare) & kRasterMask)) {
    PceVdc.VdcStatus |= kVdcStatusRaster;
    irq |= (Reg(kVdcControl) & kVdcControlRasterIrq) != 0;
  }
  if (line == kPceTableLine) {
    PceVdc.VdcStatus |= kVdcStatusTableDone;
    irq |= (Reg(kVdcCopyControl) & kVdcCopyTableIrq) != 0;
  }
  return irq;
}

bool EndOfFrameEvents() {
  if (PceRenderThisFrame()) PceBuildSpriteLists();
  Reg(kVdcScrollY) = PceVdc.BgYLatch;
  PceVdc.VdcStatus = (PceVdc.VdcStatus & 0xF3) | kVdcStatusVblank;
  return (Reg(kVdcControl) & kVdcControlVblankIrq) != 0;
}

// The file keeps the line counter but not where the line and the lazy rendering stood. A
// state is taken when a run returns, at a slice end: it resumes at the first half of a line,
// and outside the picture lines (where a save in the borders restores exactly) the catch-up
// is closed and the Y scroll equals the value last written.
void RestoreLinePhase() {
  uint16_t line = PceVdc.LineCounter;
  PceVdc.lineToggle = false;
  PceVdc.CurrentLine = line >= 1 && line <= kPceLastRenderLine ? line : kPceLastRenderLine;
  bool inPicture = line >= kPcePictureFirstLine && line < kPceLastRenderLine;
  PceVdc.NextLineToRender = inPicture ? static_cast<uint16_t>(line + 1) : kPceRenderClosed;
  PceVdc.BgYLatch = Reg(kVdcScrollY);
}

}  // namespace

int32_t PceVdcPictureLines() {
  int32_t available = kPceLineCount - kPcePictureFirstLine - PceVdc.PictureTopOffset;
  return std::clamp(PceVdc.DisplayHeight, 0, available);
}

void PceVdcCatchUp() {
  if (PceVdc.NextLineToRender > PceVdc.CurrentLine) return;
  if (PceRenderThisFrame()) {
    PceRenderBackground(PceVdc.NextLineToRender, PceVdc.CurrentLine);
    PceRenderSprites(PceVdc.NextLineToRender, PceVdc.CurrentLine);
  }
  // The Y scroll steps one line for every line drawn (modulo 16 bits, as the register holds it).
  Reg(kVdcScrollY) =
      static_cast<uint16_t>(Reg(kVdcScrollY) + PceVdc.CurrentLine - PceVdc.NextLineToRender + 1);
  PceVdc.NextLineToRender = PceVdc.CurrentLine + 1;
}

bool PceLineStep() {
  PceVdc.lineToggle = !PceVdc.lineToggle;
  if (PceVdc.lineToggle) return false;
  ++PceVdc.LineCounter;
  if (PceVdc.LineCounter < kPceFrameHookLine) return LineEvents(PceVdc.LineCounter);
  if (PceVdc.LineCounter == kPceFrameHookLine) {
    FrameHook(PceVdc.frameWidth, PceVdc.frameHeight);
    return EndOfFrameEvents();
  }
  PceVdc.LineCounter = 0;
  return false;
}

uint8_t PceVdcRead(int port) {
  switch (port) {
    case 0: {
      PceVdcCatchUp();
      uint8_t status = PceVdc.VdcStatus;
      PceVdc.VdcStatus = 0;
      return status;
    }
    case 1:
      PceVdcCatchUp();
      PceVdc.VdcStatus = 0;
      return 0;
    case 2:
      if (PceVdc.RegisterSelect == kVdcVramData)
        return static_cast<uint8_t>(PceVdc.Vram[Reg(kVdcReadAddress)]);
      LogPrintf("HuC6270 Read Error : [%02X - low]\n", PceVdc.RegisterSelect);
      return 0;
    default:
      if (PceVdc.RegisterSelect == kVdcVramData) {
        uint8_t high = static_cast<uint8_t>(PceVdc.Vram[Reg(kVdcReadAddress)] >> 8);
        Reg(kVdcReadAddress) = static_cast<uint16_t>(Reg(kVdcReadAddress) + PceVdc.VramIncrement);
        return high;
      }
      LogPrintf("HuC6270 Read Error : [%02X - high]\n", PceVdc.RegisterSelect);
      return 0;
  }
}

void PceVdcWrite(int port, uint8_t value) {
  switch (port) {
    case 0:
      PceVdc.RegisterSelect = value & kRegisterSelectMask;
      break;
    case 2:
    case 3:
      if (PceVdc.RegisterSelect != kVdcVramData) PceVdcCatchUp();
      if (port == 2)
        WriteLow(PceVdc.RegisterSelect, value);
      else
        WriteHigh(PceVdc.RegisterSelect, value);
      break;
    default:
      LogPrintf("HuC6270 Write Error : %02X <- %02X\n", port, value);
      break;
  }
}

int32_t PceVideoInit() {
  SetDefaultGeometry();
  PceVdc.VdsValue = PceVdc.VcrValue = 0;
  PceVdc.Vram = static_cast<uint16_t*>(std::calloc(kPceVramWords, sizeof(uint16_t)));
  if (PceVdc.Vram == nullptr || PceRenderAllocate() != 0) return -1;
  std::memset(PceVdc.VdcRegisters, 0, sizeof PceVdc.VdcRegisters);
  PceVdc.RegisterSelect = PceVdc.VdcStatus = 0;
  PceVdc.BgYLatch = 0;
  // A program may write colours without setting the address first: they start at entry 0.
  PceVce.VceControl = 0;
  PceVce.ColourAddress = 0;
  UpdateFrameSize();
  return 0;
}

void PceVideoRelease() {
  std::free(PceVdc.Vram);
  PceVdc.Vram = nullptr;
  PceRenderRelease();
}

// A state file is outside input: geometry that the registers could never produce would steer
// the renderer outside its buffers, so such a file is refused.
void PceVdcSerialize(StateIo& io) {
  // Until the chunk has set the real size, the frame is the load-time size.
  if (io.Loading() && io.Ok()) {
    PceVdc.frameWidth = kDefaultWidth;
    PceVdc.frameHeight = kDefaultHeight;
  }
  io.Tag("PC-Engine Video");
  for (int32_t* field : {&PceVdc.MapWidthTiles, &PceVdc.MapHeightPixels, &PceVdc.LineBufferLeft,
                         &PceVdc.PictureTopOffset, &PceVdc.DisplayWidth, &PceVdc.DisplayHeight,
                         &PceVdc.VdsValue, &PceVdc.VcrValue}) {
    io.U32(*field);
  }
  if (io.Loading() && io.Ok() && !GeometryValid()) {
    SetDefaultGeometry();
    io.Refuse();
  }
  for (uint32_t i = 0; i < kPceVramWords; ++i) io.U16(PceVdc.Vram[i]);
  PceRenderSerialize(io);
  PceVceSerialize(io);
  io.U8(PceVdc.RegisterSelect);
  io.U8(PceVdc.VdcStatus);
  for (uint16_t& reg : PceVdc.VdcRegisters) io.U16(reg);
  if (io.Loading() && io.Ok()) {
    PceVdc.RegisterSelect &= kRegisterSelectMask;
    PceRenderMarkAllTilesStale();
    UpdateFrameSize();
    RestoreLinePhase();
  }
}
