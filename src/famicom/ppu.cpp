// Video registers, the PPU address space, mirroring and line timing.
//
// Frame: line -1 (pre-render: sprite-0 hit cleared), 0-239 visible (drawing catches up when a
// register that affects the picture changes, and in one batch at line 239), 245 frame hook,
// sound frame step and vertical blank (NMI when enabled), 248 vertical-blank hold released,
// 260 the last line. Deliberately simple: no read buffer on 0x2007, no sprite overflow, and the
// vertical scroll only moves mid-frame through a 0x2006 write.
#include "famicom/ppu.h"

#include <cstring>
#include <initializer_list>

#include "driver/frame.h"
#include "driver/log.h"
#include "driver/state.h"
#include "famicom/banks.h"
#include "famicom/render.h"
#include "famicom/sound.h"

int32_t FcLine = -1;
int32_t PpuCurLine = kFcIdleLine;
int32_t PpuNextLine = kFcIdleNextLine;
int32_t PpuRendering = 0;
int32_t PpuVblankHold = 0;
int32_t PpuScrollYCounter = 0;
uint8_t PpuCtrl = 0, PpuMask = 0, PpuStatus = 0, OamAddr = 0, PpuScrollX = 0, PpuScrollY = 0;
uint16_t PpuVramAddr = 0;
int32_t PpuScrollLatch = -1;
int32_t PpuAddrLatch = 0;
int32_t PpuReadNoAdvance = 0;
int32_t PpuNameTableSelect = 0;
int32_t PpuAddrIncrement = 1;
int32_t PpuSpritePatternTable = 0;
int32_t PpuBgPatternTable = 0;
int32_t PpuMirroring = 0;
int32_t PpuScreens = 2;
uint8_t FcPpuRam[kFcPpuRamSize] = {};
uint8_t* const FcPalette = FcPpuRam + kFcPaletteOffset;
uint8_t* FcNameTables[8] = {};
uint8_t FcOam[256] = {};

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
  PpuAddrIncrement = 1;
  PpuNameTableSelect = PpuSpritePatternTable = PpuBgPatternTable = 0;
  PpuCtrl = PpuMask = PpuStatus = OamAddr = PpuScrollX = PpuScrollY = 0;
  PpuVramAddr = 0;
  PpuAddrLatch = PpuReadNoAdvance = 0;
  PpuScrollLatch = -1;
}

void ResetNameTablePointers() {
  for (int i = 0; i < 8; ++i) FcNameTables[i] = FcPpuRam + i * kNameTableSize;
}

// Sprite 0 is tested on its pattern alone: an opaque row on this line sets the hit, wherever
// the sprite stands horizontally and whatever the background shows.
void TestSpriteZeroRow(int32_t line, int32_t y) {
  int32_t tile = FcOam[1];
  bool flip = (FcOam[2] & 0x80) != 0;
  int32_t row = (line - y - 1) & 15;
  const uint8_t* pattern;
  if ((PpuCtrl & kFcCtrlSprites8x16) != 0) {
    if (flip) row = 15 - row;
    pattern = FcPatternPages[tile & 1] + (tile & 0xFE) * 16 + (row & 8) * 2 + (row & 7);
  } else {
    if (row >= 8) return;
    if (flip) row = 7 - row;
    pattern = FcPatternPages[PpuSpritePatternTable] + tile * 16 + row;
  }
  if (pattern[0] != 0 || pattern[8] != 0) PpuStatus |= kFcStatusSprite0Hit;
}

// Most lines lie outside the sprite's 16 rows; they cost one comparison.
inline void TestSpriteZero(int32_t line) {
  int32_t y = FcOam[0];
  if (y < line && line <= y + 16) TestSpriteZeroRow(line, y);
}

void StartLine(int32_t line) {
  if (line == -1) PpuStatus &= static_cast<uint8_t>(~kFcStatusSprite0Hit);
  if (line == 0) {
    PpuNextLine = 0;
    PpuRendering = 1;
  }
  if (line >= 0 && line <= kLastVisibleLine) {
    PpuCurLine = line;
    TestSpriteZero(line);
  }
  if (line == kLastVisibleLine) {
    FcPpuCatchUp();
    PpuScrollYCounter = ScrollYStart(PpuScrollY);
    PpuCurLine = kFcIdleLine;
    PpuNextLine = kFcIdleNextLine;
    PpuRendering = 0;
  }
  if (line == kVblankHoldEnd) PpuVblankHold = 0;
}

int32_t StartVerticalBlank() {
  PpuVblankHold = 1;
  PpuStatus = static_cast<uint8_t>((PpuStatus & 0x3F) | kFcStatusVblank);
  return PpuCtrl & kFcCtrlNmiEnable;
}

void AdvanceAddress() {
  PpuVramAddr = static_cast<uint16_t>((PpuVramAddr + PpuAddrIncrement) & 0x3FFF);
}

// A mid-frame address write moves the picture: the next line starts at the coarse row and
// name table the address names.
void FollowAddressMidFrame() {
  if (PpuRendering != 1 || PpuCurLine < kFirstMidFrameAddressLine) return;
  FcPpuCatchUp();
  PpuNameTableSelect = (PpuVramAddr >> 10) & 3;
  PpuScrollYCounter = (PpuVramAddr >> 2) & 0xF8;
}

// The palette's entry 0x10 is the backdrop, entry 0; 0x14, 0x18, 0x1C are entries of their own.
uint8_t* PaletteEntry(uint16_t address) {
  int32_t index = address & 31;
  return &FcPalette[index == 0x10 ? 0 : index];
}

// The timing fields that are not saved follow from the line counter.
void SyncTimingToLine() {
  bool drawing = FcLine >= 0 && FcLine < kLastVisibleLine;
  PpuRendering = drawing ? 1 : 0;
  PpuCurLine = drawing ? FcLine : kFcIdleLine;
  PpuNextLine = drawing ? FcLine + 1 : kFcIdleNextLine;
  PpuVblankHold = FcLine >= kFcFrameHookLine && FcLine < kVblankHoldEnd ? 1 : 0;
  if (!drawing) PpuScrollYCounter = ScrollYStart(PpuScrollY);
}

}  // namespace

int32_t FcLineStep() {
  ++FcLine;
  // Most lines are visible lines with nothing else to start.
  if (FcLine > 0 && FcLine < kLastVisibleLine) {
    PpuCurLine = FcLine;
    TestSpriteZero(FcLine);
    return 0;
  }
  StartLine(FcLine);
  if (FcLine == kFcFrameHookLine) {
    FrameHook(kFcScreenWidth, kFcVisibleLines);
    FcSoundFrame();
    return StartVerticalBlank();
  }
  if (FcLine >= kLastLine) FcLine = -2;
  return 0;
}

uint8_t FcPpuRead(uint16_t address) {
  if (address != kStatus && address != kData) LogPrintf("%4X\n", address);
  uint8_t result = 0;
  switch (address) {
    case kCtrl:
      FcPpuCatchUp();
      // Bit 1 reads inverted from line 239 until the next frame's line 0.
      return static_cast<uint8_t>(PpuCtrl ^ ((PpuCurLine / 120) & 2));
    case kMask: return PpuMask;
    case kStatus:
      FcPpuCatchUp();
      result = PpuStatus;
      if (PpuVblankHold == 0) PpuStatus &= static_cast<uint8_t>(~kFcStatusVblank);
      PpuScrollLatch = -1;
      PpuAddrLatch = 0;
      return result;
    case kOamData: return FcOam[OamAddr++];
    case kScroll:
      if (PpuScrollLatch != 0) {
        PpuScrollLatch = 0;
        return PpuScrollX;
      }
      PpuScrollLatch = -1;
      return static_cast<uint8_t>(PpuScrollYCounter % kScrollYWrap);
    case kData:
      result = FcPpuMemRead(PpuVramAddr);
      if (PpuReadNoAdvance != 0)
        PpuReadNoAdvance = 0;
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
      PpuCtrl = value;
      // While lines are drawn only the horizontal table bit follows the register.
      PpuNameTableSelect =
          PpuRendering == 0 ? (value & 3) : ((PpuNameTableSelect & 2) | (value & 1));
      PpuAddrIncrement = (value & kFcCtrlIncrement32) != 0 ? 32 : 1;
      PpuSpritePatternTable = (value >> 3) & 1;
      PpuBgPatternTable = (value >> 4) & 1;
      break;
    case kMask:
      FcPpuCatchUp();
      PpuMask = value;
      break;
    case kStatus: LogPrintf("PPU Error\n"); break;
    case kOamAddress: OamAddr = value; break;
    case kOamData:
      FcPpuCatchUp();
      FcOam[OamAddr++] = value;
      break;
    case kScroll:
      FcPpuCatchUp();
      if (PpuScrollLatch != 0) {
        PpuScrollX = value;
        PpuScrollLatch = 0;
      } else {
        PpuScrollY = value;
        // During the visible lines a new vertical scroll waits for the line-239 reload.
        if (PpuRendering == 0) PpuScrollYCounter = ScrollYStart(value);
        PpuScrollLatch = -1;
      }
      break;
    case kAddress:
      if (PpuAddrLatch != 0) {
        PpuAddrLatch = 0;
        PpuVramAddr = static_cast<uint16_t>((PpuVramAddr & 0x3F00) | value);
        PpuReadNoAdvance = -1;
      } else {
        PpuAddrLatch = -1;
        PpuVramAddr = static_cast<uint16_t>((value & 0x3F) << 8 | (PpuVramAddr & 0xFF));
      }
      FollowAddressMidFrame();
      break;
    default:  // kData
      FcPpuMemWrite(PpuVramAddr, value);
      AdvanceAddress();
      break;
  }
}

void FcSpriteDma(const uint8_t* source) { std::memcpy(FcOam, source, sizeof FcOam); }

uint8_t FcPpuMemRead(uint16_t address) {
  address &= 0x3FFF;
  if (address < 0x2000) return FcPatternPages[address >> 12][address & 0xFFF];
  if (address < 0x3000) return FcNameTables[(address >> 10) & 3][address & 0x3FF];
  if (address >= 0x3F00 && address < 0x3F20) return *PaletteEntry(address);
  return 0;
}

void FcPpuMemWrite(uint16_t address, uint8_t value) {
  address &= 0x3FFF;
  if (address < 0x2000)
    FcPatternPages[address >> 12][address & 0xFFF] = value;
  else if (address < 0x3000)
    FcNameTables[(address >> 10) & 3][address & 0x3FF] = value;
  else if (address >= 0x3F00 && address < 0x3F20)
    *PaletteEntry(address) = value;
}

// Name tables A-D are the four 1 KB pieces of FcPpuRam.
void FcSetMirroring(int32_t value) {
  PpuMirroring = value;
  uint8_t* table[4] = {FcPpuRam, FcPpuRam + kNameTableSize, FcPpuRam + 2 * kNameTableSize,
                       FcPpuRam + 3 * kNameTableSize};
  int layout[4];
  if (PpuScreens == 1 && (value == 0 || value == 1)) {
    int only = value == 0 ? 1 : 0;  // B B B B or A A A A
    for (int& t : layout) t = only;
  } else if (PpuScreens == 2 && value == 0) {
    int horizontal[4] = {0, 0, 1, 1};
    std::memcpy(layout, horizontal, sizeof layout);
  } else if (PpuScreens == 2 && value == 1) {
    int vertical[4] = {0, 1, 0, 1};
    std::memcpy(layout, vertical, sizeof layout);
  } else if (PpuScreens == 4) {
    int four[4] = {0, 1, 2, 3};
    std::memcpy(layout, four, sizeof layout);
  } else {
    return;
  }
  for (int i = 0; i < 4; ++i) FcNameTables[i] = table[layout[i]];
}

void FcSetScreens(int32_t count) {
  PpuScreens = count;
  FcSetMirroring(PpuMirroring);
}

int32_t FcPpuInit() {
  if (FcLineBufferAllocate() != 0) return -1;
  ResetNameTablePointers();
  ResetRegisters();
  FcSetMirroring(PpuMirroring);
  return 0;
}

void FcPpuReset() {
  ResetRegisters();
  FcSetMirroring(PpuMirroring);
}

void FcPpuFree() { FcLineBufferFree(); }

int32_t FcPpuLoadState() {
  if (StateReadTag(kVideoTag) != 0) return -1;
  for (int k = 0; k < 8; ++k) {
    if (StateReadBlock(FcPpuRam + k * kNameTableSize, kNameTableSize) != 0) return -1;
  }
  if (StateReadBlock(FcOam, sizeof FcOam) != 0) return -1;
  uint32_t tables[8];
  for (uint32_t& index : tables) index = StateRead32();
  int32_t fields[6];
  for (int32_t& field : fields) field = static_cast<int32_t>(StateRead32());
  uint8_t bytes[6];
  for (uint8_t& byte : bytes) byte = StateRead8();
  int32_t scrollLatch = static_cast<int32_t>(StateRead32());
  uint16_t vramAddr = StateRead16();
  int32_t addrLatch = static_cast<int32_t>(StateRead32());
  int32_t readNoAdvance = static_cast<int32_t>(StateRead32());
  // Indices and selectors from the file address tables: out of range, the state is refused.
  for (uint32_t index : tables) {
    if (index > 7) return -1;
  }
  if (fields[3] < 0 || fields[3] > 3 || fields[4] < 0 || fields[4] > 1 || fields[5] < 0 ||
      fields[5] > 1) {
    return -1;
  }
  for (int i = 0; i < 8; ++i) FcNameTables[i] = FcPpuRam + tables[i] * kNameTableSize;
  PpuMirroring = fields[0];
  PpuScreens = fields[1];
  PpuAddrIncrement = fields[2];
  PpuNameTableSelect = fields[3];
  PpuSpritePatternTable = fields[4];
  PpuBgPatternTable = fields[5];
  PpuCtrl = bytes[0];
  PpuMask = bytes[1];
  PpuStatus = bytes[2];
  OamAddr = bytes[3];
  PpuScrollX = bytes[4];
  PpuScrollY = bytes[5];
  PpuScrollLatch = scrollLatch;
  PpuVramAddr = vramAddr;
  PpuAddrLatch = addrLatch;
  PpuReadNoAdvance = readNoAdvance;
  FcSetMirroring(PpuMirroring);
  SyncTimingToLine();
  return 0;
}

int32_t FcPpuSaveState() {
  if (StateWriteTag(kVideoTag) != 0) return -1;
  StateWriteBlock(FcPpuRam, sizeof FcPpuRam);
  StateWriteBlock(FcOam, sizeof FcOam);
  for (uint8_t* table : FcNameTables) {
    uint32_t index = 0;
    for (uint32_t k = 0; k < 8; ++k) {
      if (table == FcPpuRam + k * kNameTableSize) index = k;
    }
    StateWrite32(index);
  }
  for (int32_t field : {PpuMirroring, PpuScreens, PpuAddrIncrement, PpuNameTableSelect,
                        PpuSpritePatternTable, PpuBgPatternTable}) {
    StateWrite32(static_cast<uint32_t>(field));
  }
  for (uint8_t byte : {PpuCtrl, PpuMask, PpuStatus, OamAddr, PpuScrollX, PpuScrollY}) {
    StateWrite8(byte);
  }
  StateWrite32(static_cast<uint32_t>(PpuScrollLatch));
  StateWrite16(PpuVramAddr);
  StateWrite32(static_cast<uint32_t>(PpuAddrLatch));
  StateWrite32(static_cast<uint32_t>(PpuReadNoAdvance));
  return 0;
}
