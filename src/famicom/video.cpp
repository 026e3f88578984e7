// Video registers, the PPU address space, mirroring and line timing.
//
// Frame: line -1 (pre-render: sprite-0 hit cleared), 0-239 visible (drawing catches up when a
// register that affects the picture changes, and in one batch at line 239), 245 frame hook,
// sound frame step and vertical blank (NMI when enabled), 248 vertical-blank hold released,
// 260 the last line. Deliberately simple: no read buffer on 0x2007, no sprite overflow, and the
// vertical scroll only moves mid-frame through a 0x2006 write.
#include "famicom/video.h"

#include <cstring>
#include <initializer_list>

#include "driver/frame.h"
#include "driver/log.h"
#include "driver/state.h"
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/render.h"
#include "famicom/sound.h"

FcPpuState FcPpu;
uint8_t* const FcPalette = FcPpu.FcPpuRam + kFcPaletteOffset;

namespace {

constexpr int32_t kLastLine = 260;
constexpr int32_t kLastVisibleLine = 239;
constexpr int32_t kVblankHoldEnd = 248;
constexpr int32_t kNameTableSize = 0x400;
constexpr int32_t kFirstMidFrameAddressLine = 3;
// The vertical counter runs through two stacked tables of 240 rows. A scroll value of 240-255
// lands 16 rows short in the other table (250 shows its row 234).
constexpr int32_t kScrollYWrap = 240;
constexpr int32_t kScrollYOverflow = 224;
constexpr char kVideoTag[] = "FAMICOM Video";

enum Register : uint16_t {
  kCtrl = 0x2000,
  kMask = 0x2001,
  kStatus = 0x2002,
  kOamAddress = 0x2003,
  kOamData = 0x2004,
  kScroll = 0x2005,
  kAddress = 0x2006,
  kData = 0x2007,
};

int32_t ScrollYStart(uint8_t value) {
  return value < kScrollYWrap ? value : value + kScrollYOverflow;
}

void ResetRegisters() {
  FcPpu.PpuAddrIncrement = 1;
  FcPpu.PpuNameTableSelect = FcPpu.PpuSpritePatternTable = FcPpu.PpuBgPatternTable = 0;
  FcPpu.PpuCtrl = FcPpu.PpuMask = FcPpu.PpuStatus = 0;
  FcPpu.OamAddr = FcPpu.PpuScrollX = FcPpu.PpuScrollY = 0;
  FcPpu.PpuVramAddr = 0;
  FcPpu.PpuAddrLatch = FcPpu.PpuReadNoAdvance = 0;
  FcPpu.PpuScrollLatch = -1;
}

void ResetNameTablePointers() {
  for (int i = 0; i < 8; ++i) FcPpu.FcNameTables[i] = FcPpu.FcPpuRam + i * kNameTableSize;
}

// Sprite 0 is tested on its pattern alone: an opaque row on this line sets the hit, wherever
// the sprite stands horizontally and whatever the background shows.
void TestSpriteZeroRow(int32_t line, int32_t y) {
  int32_t tile = FcPpu.FcOam[1];
  bool flip = (FcPpu.FcOam[2] & 0x80) != 0;
  int32_t row = (line - y - 1) & 15;
  const uint8_t* pattern;
  if ((FcPpu.PpuCtrl & kFcCtrlSprites8x16) != 0) {
    if (flip) row = 15 - row;
    pattern = FcMemory.FcPatternPages[tile & 1] + (tile & 0xFE) * 16 + (row & 8) * 2 + (row & 7);
  } else {
    if (row >= 8) return;
    if (flip) row = 7 - row;
    pattern = FcMemory.FcPatternPages[FcPpu.PpuSpritePatternTable] + tile * 16 + row;
  }
  if (pattern[0] != 0 || pattern[8] != 0) FcPpu.PpuStatus |= kFcStatusSprite0Hit;
}

// Most lines lie outside the sprite's 16 rows; they cost one comparison.
inline void TestSpriteZero(int32_t line) {
  int32_t y = FcPpu.FcOam[0];
  if (y < line && line <= y + 16) TestSpriteZeroRow(line, y);
}

void StartLine(int32_t line) {
  if (line == -1) FcPpu.PpuStatus &= static_cast<uint8_t>(~kFcStatusSprite0Hit);
  if (line == 0) {
    FcPpu.PpuNextLine = 0;
    FcPpu.PpuRendering = 1;
  }
  if (line >= 0 && line <= kLastVisibleLine) {
    FcPpu.PpuCurLine = line;
    TestSpriteZero(line);
  }
  if (line == kLastVisibleLine) {
    FcPpuCatchUp();
    FcPpu.PpuScrollYCounter = ScrollYStart(FcPpu.PpuScrollY);
    FcPpu.PpuCurLine = kFcIdleLine;
    FcPpu.PpuNextLine = kFcIdleNextLine;
    FcPpu.PpuRendering = 0;
  }
  if (line == kVblankHoldEnd) FcPpu.PpuVblankHold = 0;
}

int32_t StartVerticalBlank() {
  FcPpu.PpuVblankHold = 1;
  FcPpu.PpuStatus = static_cast<uint8_t>((FcPpu.PpuStatus & 0x3F) | kFcStatusVblank);
  return FcPpu.PpuCtrl & kFcCtrlNmiEnable;
}

void AdvanceAddress() {
  FcPpu.PpuVramAddr = static_cast<uint16_t>((FcPpu.PpuVramAddr + FcPpu.PpuAddrIncrement) & 0x3FFF);
}

// A mid-frame address write moves the picture: the next line starts at the coarse row and
// name table the address names.
void FollowAddressMidFrame() {
  if (FcPpu.PpuRendering != 1 || FcPpu.PpuCurLine < kFirstMidFrameAddressLine) return;
  FcPpuCatchUp();
  FcPpu.PpuNameTableSelect = (FcPpu.PpuVramAddr >> 10) & 3;
  FcPpu.PpuScrollYCounter = (FcPpu.PpuVramAddr >> 2) & 0xF8;
}

// The palette's entry 0x10 is the backdrop, entry 0; 0x14, 0x18, 0x1C are entries of their own.
uint8_t* PaletteEntry(uint16_t address) {
  int32_t index = address & 31;
  return &FcPalette[index == 0x10 ? 0 : index];
}

// The timing fields that are not saved follow from the line counter.
void SyncTimingToLine() {
  bool drawing = FcPpu.FcLine >= 0 && FcPpu.FcLine < kLastVisibleLine;
  FcPpu.PpuRendering = drawing ? 1 : 0;
  FcPpu.PpuCurLine = drawing ? FcPpu.FcLine : kFcIdleLine;
  FcPpu.PpuNextLine = drawing ? FcPpu.FcLine + 1 : kFcIdleNextLine;
  FcPpu.PpuVblankHold = FcPpu.FcLine >= kFcFrameHookLine && FcPpu.FcLine < kVblankHoldEnd ? 1 : 0;
  if (!drawing) FcPpu.PpuScrollYCounter = ScrollYStart(FcPpu.PpuScrollY);
}

}  // namespace

int32_t FcLineStep() {
  ++FcPpu.FcLine;
  // Most lines are visible lines with nothing else to start.
  if (FcPpu.FcLine > 0 && FcPpu.FcLine < kLastVisibleLine) {
    FcPpu.PpuCurLine = FcPpu.FcLine;
    TestSpriteZero(FcPpu.FcLine);
    return 0;
  }
  StartLine(FcPpu.FcLine);
  if (FcPpu.FcLine == kFcFrameHookLine) {
    FrameHook(kFcScreenWidth, kFcVisibleLines);
    FcSoundFrame();
    return StartVerticalBlank();
  }
  if (FcPpu.FcLine >= kLastLine) FcPpu.FcLine = -2;
  return 0;
}

uint8_t FcPpuRead(uint16_t address) {
  if (address != kStatus && address != kData) LogPrintf("%4X\n", address);
  uint8_t result = 0;
  switch (address) {
    case kCtrl:
      FcPpuCatchUp();
      // Bit 1 reads inverted from line 239 until the next frame's line 0.
      return static_cast<uint8_t>(FcPpu.PpuCtrl ^ ((FcPpu.PpuCurLine / 120) & 2));
    case kMask:
      return FcPpu.PpuMask;
    case kStatus:
      FcPpuCatchUp();
      result = FcPpu.PpuStatus;
      if (FcPpu.PpuVblankHold == 0) FcPpu.PpuStatus &= static_cast<uint8_t>(~kFcStatusVblank);
      FcPpu.PpuScrollLatch = -1;
      FcPpu.PpuAddrLatch = 0;
      return result;
    case kOamData:
      return FcPpu.FcOam[FcPpu.OamAddr++];
    case kScroll:
      if (FcPpu.PpuScrollLatch != 0) {
        FcPpu.PpuScrollLatch = 0;
        return FcPpu.PpuScrollX;
      }
      FcPpu.PpuScrollLatch = -1;
      return static_cast<uint8_t>(FcPpu.PpuScrollYCounter % kScrollYWrap);
    case kData:
      result = FcPpuMemRead(FcPpu.PpuVramAddr);
      if (FcPpu.PpuReadNoAdvance != 0)
        FcPpu.PpuReadNoAdvance = 0;
      else
        AdvanceAddress();
      return result;
    default:  // 0x2003, 0x2006
      LogPrintf("PPU Error\n");
      return 0;
  }
}

void FcPpuWrite(uint16_t address, uint8_t value) {
  switch (address) {
    case kCtrl:
      FcPpuCatchUp();
      FcPpu.PpuCtrl = value;
      // While lines are drawn only the horizontal table bit follows the register.
      FcPpu.PpuNameTableSelect =
          FcPpu.PpuRendering == 0 ? (value & 3) : ((FcPpu.PpuNameTableSelect & 2) | (value & 1));
      FcPpu.PpuAddrIncrement = (value & kFcCtrlIncrement32) != 0 ? 32 : 1;
      FcPpu.PpuSpritePatternTable = (value >> 3) & 1;
      FcPpu.PpuBgPatternTable = (value >> 4) & 1;
      break;
    case kMask:
      FcPpuCatchUp();
      FcPpu.PpuMask = value;
      break;
    case kStatus:
      LogPrintf("PPU Error\n");
      break;
    case kOamAddress:
      FcPpu.OamAddr = value;
      break;
    case kOamData:
      FcPpuCatchUp();
      FcPpu.FcOam[FcPpu.OamAddr++] = value;
      break;
    case kScroll:
      FcPpuCatchUp();
      if (FcPpu.PpuScrollLatch != 0) {
        FcPpu.PpuScrollX = value;
        FcPpu.PpuScrollLatch = 0;
      } else {
        FcPpu.PpuScrollY = value;
        // During the visible lines a new vertical scroll waits for the line-239 reload.
        if (FcPpu.PpuRendering == 0) FcPpu.PpuScrollYCounter = ScrollYStart(value);
        FcPpu.PpuScrollLatch = -1;
      }
      break;
    case kAddress:
      if (FcPpu.PpuAddrLatch != 0) {
        FcPpu.PpuAddrLatch = 0;
        FcPpu.PpuVramAddr = static_cast<uint16_t>((FcPpu.PpuVramAddr & 0x3F00) | value);
        FcPpu.PpuReadNoAdvance = -1;
      } else {
        FcPpu.PpuAddrLatch = -1;
        FcPpu.PpuVramAddr = static_cast<uint16_t>((value & 0x3F) << 8 | (FcPpu.PpuVramAddr & 0xFF));
      }
      FollowAddressMidFrame();
      break;
    default:  // kData
      FcPpuMemWrite(FcPpu.PpuVramAddr, value);
      AdvanceAddress();
      break;
  }
}

void FcSpriteDma(const uint8_t* source) { std::memcpy(FcPpu.FcOam, source, sizeof FcPpu.FcOam); }

uint8_t FcPpuMemRead(uint16_t address) {
  address &= 0x3FFF;
  if (address < 0x2000) return FcMemory.FcPatternPages[address >> 12][address & 0xFFF];
  if (address < 0x3000) return FcPpu.FcNameTables[(address >> 10) & 3][address & 0x3FF];
  if (address >= 0x3F00 && address < 0x3F20) return *PaletteEntry(address);
  return 0;
}

// Pattern writes reach character RAM only: a program that clears its tiles this way on a
// cartridge with VROM leaves them as they are, as the ROM on a real board would.
void FcPpuMemWrite(uint16_t address, uint8_t value) {
  address &= 0x3FFF;
  if (address < 0x2000) {
    uint8_t* page = FcMemory.FcPatternPages[address >> 12];
    if (FcPatternPageWritable(page)) page[address & 0xFFF] = value;
  } else if (address < 0x3000) {
    FcPpu.FcNameTables[(address >> 10) & 3][address & 0x3FF] = value;
  } else if (address >= 0x3F00 && address < 0x3F20) {
    *PaletteEntry(address) = value;
  }
}

// Name tables A-D are the four 1 KB pieces of FcPpuRam.
void FcSetMirroring(int32_t value) {
  FcPpu.PpuMirroring = value;
  uint8_t* table[4] = {FcPpu.FcPpuRam, FcPpu.FcPpuRam + kNameTableSize,
                       FcPpu.FcPpuRam + 2 * kNameTableSize, FcPpu.FcPpuRam + 3 * kNameTableSize};
  int layout[4];
  if (FcPpu.PpuScreens == 1 && (value == 0 || value == 1)) {
    int only = value == 0 ? 1 : 0;  // B B B B or A A A A
    for (int& t : layout) t = only;
  } else if (FcPpu.PpuScreens == 2 && value == 0) {
    int horizontal[4] = {0, 0, 1, 1};
    std::memcpy(layout, horizontal, sizeof layout);
  } else if (FcPpu.PpuScreens == 2 && value == 1) {
    int vertical[4] = {0, 1, 0, 1};
    std::memcpy(layout, vertical, sizeof layout);
  } else if (FcPpu.PpuScreens == 4) {
    int four[4] = {0, 1, 2, 3};
    std::memcpy(layout, four, sizeof layout);
  } else {
    return;
  }
  for (int i = 0; i < 4; ++i) FcPpu.FcNameTables[i] = table[layout[i]];
}

void FcSetScreens(int32_t count) {
  FcPpu.PpuScreens = count;
  FcSetMirroring(FcPpu.PpuMirroring);
}

int32_t FcPpuInit() {
  if (FcLineBufferAllocate() != 0) return -1;
  ResetNameTablePointers();
  ResetRegisters();
  FcSetMirroring(FcPpu.PpuMirroring);
  return 0;
}

void FcPpuReset() {
  ResetRegisters();
  FcSetMirroring(FcPpu.PpuMirroring);
}

void FcPpuFree() { FcLineBufferFree(); }

void FcPpuSerialize(StateIo& io) {
  io.Tag(kVideoTag);
  for (int k = 0; k < 8; ++k) io.Block(FcPpu.FcPpuRam + k * kNameTableSize, kNameTableSize);
  io.Block(FcPpu.FcOam, sizeof FcPpu.FcOam);
  // Name tables are saved as the 1 KB piece of video memory they show (0 when none).
  uint32_t tables[8] = {};
  for (int i = 0; i < 8; ++i) {
    for (uint32_t k = 0; k < 8; ++k) {
      if (FcPpu.FcNameTables[i] == FcPpu.FcPpuRam + k * kNameTableSize) tables[i] = k;
    }
  }
  for (uint32_t& index : tables) io.U32(index);
  io.U32(FcPpu.PpuMirroring);
  io.U32(FcPpu.PpuScreens);
  io.U32(FcPpu.PpuAddrIncrement);
  io.U32(FcPpu.PpuNameTableSelect);
  io.U32(FcPpu.PpuSpritePatternTable);
  io.U32(FcPpu.PpuBgPatternTable);
  for (uint8_t* byte : {&FcPpu.PpuCtrl, &FcPpu.PpuMask, &FcPpu.PpuStatus, &FcPpu.OamAddr,
                        &FcPpu.PpuScrollX, &FcPpu.PpuScrollY}) {
    io.U8(*byte);
  }
  io.U32(FcPpu.PpuScrollLatch);
  io.U16(FcPpu.PpuVramAddr);
  io.U32(FcPpu.PpuAddrLatch);
  io.U32(FcPpu.PpuReadNoAdvance);
  if (!io.Loading()) return;
  // Indices and selectors from the file address tables: out of range, the state is refused.
  for (uint32_t index : tables) {
    if (index > 7) io.Refuse();
  }
  if (FcPpu.PpuNameTableSelect < 0 || FcPpu.PpuNameTableSelect > 3 ||
      FcPpu.PpuSpritePatternTable < 0 || FcPpu.PpuSpritePatternTable > 1 ||
      FcPpu.PpuBgPatternTable < 0 || FcPpu.PpuBgPatternTable > 1) {
    io.Refuse();
  }
  if (!io.Ok()) return;
  for (int i = 0; i < 8; ++i) FcPpu.FcNameTables[i] = FcPpu.FcPpuRam + tables[i] * kNameTableSize;
  FcSetMirroring(FcPpu.PpuMirroring);
  SyncTimingToLine();
}
