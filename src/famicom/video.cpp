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
#include "famicom/machine.h"
#include "famicom/render.h"
#include "famicom/sound.h"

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

void ResetRegisters(FcPpuState& ppu) {
  ppu.PpuAddrIncrement = 1;
  ppu.PpuNameTableSelect = ppu.PpuSpritePatternTable = ppu.PpuBgPatternTable = 0;
  ppu.PpuCtrl = ppu.PpuMask = ppu.PpuStatus = 0;
  ppu.OamAddr = ppu.PpuScrollX = ppu.PpuScrollY = 0;
  ppu.PpuVramAddr = 0;
  ppu.PpuAddrLatch = ppu.PpuReadNoAdvance = 0;
  ppu.PpuScrollLatch = -1;
}

void ResetNameTablePointers(FcPpuState& ppu) {
  for (int i = 0; i < 8; ++i) ppu.nameTables[i] = ppu.ppuRam + i * kNameTableSize;
}

// Sprite 0 is tested on its pattern alone: an opaque row on this line sets the hit, wherever
// the sprite stands horizontally and whatever the background shows.
void TestSpriteZeroRow(FcMachine& m, int32_t line, int32_t y) {
  int32_t tile = m.ppu.oam[1];
  bool flip = (m.ppu.oam[2] & 0x80) != 0;
  int32_t row = (line - y - 1) & 15;
  const uint8_t* pattern;
  if ((m.ppu.PpuCtrl & kFcCtrlSprites8x16) != 0) {
    if (flip) row = 15 - row;
    pattern = m.memory.patternPages[tile & 1] + (tile & 0xFE) * 16 + (row & 8) * 2 + (row & 7);
  } else {
    if (row >= 8) return;
    if (flip) row = 7 - row;
    pattern = m.memory.patternPages[m.ppu.PpuSpritePatternTable] + tile * 16 + row;
  }
  if (pattern[0] != 0 || pattern[8] != 0) m.ppu.PpuStatus |= kFcStatusSprite0Hit;
}

// Most lines lie outside the sprite's 16 rows; they cost one comparison.
inline void TestSpriteZero(FcMachine& m, int32_t line) {
  int32_t y = m.ppu.oam[0];
  if (y < line && line <= y + 16) TestSpriteZeroRow(m, line, y);
}

void StartLine(FcMachine& m, int32_t line) {
  if (line == -1) m.ppu.PpuStatus &= static_cast<uint8_t>(~kFcStatusSprite0Hit);
  if (line == 0) {
    m.ppu.PpuNextLine = 0;
    m.ppu.PpuRendering = 1;
  }
  if (line >= 0 && line <= kLastVisibleLine) {
    m.ppu.PpuCurLine = line;
    TestSpriteZero(m, line);
  }
  if (line == kLastVisibleLine) {
    FcPpuCatchUp(m);
    m.ppu.PpuScrollYCounter = ScrollYStart(m.ppu.PpuScrollY);
    m.ppu.PpuCurLine = kFcIdleLine;
    m.ppu.PpuNextLine = kFcIdleNextLine;
    m.ppu.PpuRendering = 0;
  }
  if (line == kVblankHoldEnd) m.ppu.PpuVblankHold = 0;
}

int32_t StartVerticalBlank(FcPpuState& ppu) {
  ppu.PpuVblankHold = 1;
  ppu.PpuStatus = static_cast<uint8_t>((ppu.PpuStatus & 0x3F) | kFcStatusVblank);
  return ppu.PpuCtrl & kFcCtrlNmiEnable;
}

void AdvanceAddress(FcPpuState& ppu) {
  ppu.PpuVramAddr = static_cast<uint16_t>((ppu.PpuVramAddr + ppu.PpuAddrIncrement) & 0x3FFF);
}

// A mid-frame address write moves the picture: the next line starts at the coarse row and
// name table the address names.
void FollowAddressMidFrame(FcMachine& m) {
  if (m.ppu.PpuRendering != 1 || m.ppu.PpuCurLine < kFirstMidFrameAddressLine) return;
  FcPpuCatchUp(m);
  m.ppu.PpuNameTableSelect = (m.ppu.PpuVramAddr >> 10) & 3;
  m.ppu.PpuScrollYCounter = (m.ppu.PpuVramAddr >> 2) & 0xF8;
}

// The palette's entry 0x10 is the backdrop, entry 0; 0x14, 0x18, 0x1C are entries of their own.
uint8_t* PaletteEntry(FcPpuState& ppu, uint16_t address) {
  int32_t index = address & 31;
  return &FcPalette(ppu)[index == 0x10 ? 0 : index];
}

// The timing fields that are not saved follow from the line counter.
void SyncTimingToLine(FcPpuState& ppu) {
  bool drawing = ppu.line >= 0 && ppu.line < kLastVisibleLine;
  ppu.PpuRendering = drawing ? 1 : 0;
  ppu.PpuCurLine = drawing ? ppu.line : kFcIdleLine;
  ppu.PpuNextLine = drawing ? ppu.line + 1 : kFcIdleNextLine;
  ppu.PpuVblankHold = ppu.line >= kFcFrameHookLine && ppu.line < kVblankHoldEnd ? 1 : 0;
  if (!drawing) ppu.PpuScrollYCounter = ScrollYStart(ppu.PpuScrollY);
}

}  // namespace

int32_t FcLineStep(FcMachine& m) {
  ++m.ppu.line;
  // Most lines are visible lines with nothing else to start.
  if (m.ppu.line > 0 && m.ppu.line < kLastVisibleLine) {
    m.ppu.PpuCurLine = m.ppu.line;
    TestSpriteZero(m, m.ppu.line);
    return 0;
  }
  StartLine(m, m.ppu.line);
  if (m.ppu.line == kFcFrameHookLine) {
    FrameHook(m, kFcScreenWidth, kFcVisibleLines);
    FcSoundFrame(m.sound);
    return StartVerticalBlank(m.ppu);
  }
  if (m.ppu.line >= kLastLine) m.ppu.line = -2;
  return 0;
}

uint8_t FcPpuRead(FcMachine& m, uint16_t address) {
  if (address != kStatus && address != kData) LogPrintf("%4X\n", address);
  uint8_t result = 0;
  switch (address) {
    case kCtrl:
      FcPpuCatchUp(m);
      // Bit 1 reads inverted from line 239 until the next frame's line 0.
      return static_cast<uint8_t>(m.ppu.PpuCtrl ^ ((m.ppu.PpuCurLine / 120) & 2));
    case kMask:
      return m.ppu.PpuMask;
    case kStatus:
      FcPpuCatchUp(m);
      result = m.ppu.PpuStatus;
      if (m.ppu.PpuVblankHold == 0) m.ppu.PpuStatus &= static_cast<uint8_t>(~kFcStatusVblank);
      m.ppu.PpuScrollLatch = -1;
      m.ppu.PpuAddrLatch = 0;
      return result;
    case kOamData:
      return m.ppu.oam[m.ppu.OamAddr++];
    case kScroll:
      if (m.ppu.PpuScrollLatch != 0) {
        m.ppu.PpuScrollLatch = 0;
        return m.ppu.PpuScrollX;
      }
      m.ppu.PpuScrollLatch = -1;
      return static_cast<uint8_t>(m.ppu.PpuScrollYCounter % kScrollYWrap);
    case kData:
      result = FcPpuMemRead(m, m.ppu.PpuVramAddr);
      if (m.ppu.PpuReadNoAdvance != 0)
        m.ppu.PpuReadNoAdvance = 0;
      else
        AdvanceAddress(m.ppu);
      return result;
    default:  // 0x2003, 0x2006
      LogPrintf("PPU Error\n");
      return 0;
  }
}

void FcPpuWrite(FcMachine& m, uint16_t address, uint8_t value) {
  switch (address) {
    case kCtrl:
      FcPpuCatchUp(m);
      m.ppu.PpuCtrl = value;
      // While lines are drawn only the horizontal table bit follows the register.
      m.ppu.PpuNameTableSelect =
          m.ppu.PpuRendering == 0 ? (value & 3) : ((m.ppu.PpuNameTableSelect & 2) | (value & 1));
      m.ppu.PpuAddrIncrement = (value & kFcCtrlIncrement32) != 0 ? 32 : 1;
      m.ppu.PpuSpritePatternTable = (value >> 3) & 1;
      m.ppu.PpuBgPatternTable = (value >> 4) & 1;
      break;
    case kMask:
      FcPpuCatchUp(m);
      m.ppu.PpuMask = value;
      break;
    case kStatus:
      LogPrintf("PPU Error\n");
      break;
    case kOamAddress:
      m.ppu.OamAddr = value;
      break;
    case kOamData:
      FcPpuCatchUp(m);
      m.ppu.oam[m.ppu.OamAddr++] = value;
      break;
    case kScroll:
      FcPpuCatchUp(m);
      if (m.ppu.PpuScrollLatch != 0) {
        m.ppu.PpuScrollX = value;
        m.ppu.PpuScrollLatch = 0;
      } else {
        m.ppu.PpuScrollY = value;
        // During the visible lines a new vertical scroll waits for the line-239 reload.
        if (m.ppu.PpuRendering == 0) m.ppu.PpuScrollYCounter = ScrollYStart(value);
        m.ppu.PpuScrollLatch = -1;
      }
      break;
    case kAddress:
      if (m.ppu.PpuAddrLatch != 0) {
        m.ppu.PpuAddrLatch = 0;
        m.ppu.PpuVramAddr = static_cast<uint16_t>((m.ppu.PpuVramAddr & 0x3F00) | value);
        m.ppu.PpuReadNoAdvance = -1;
      } else {
        m.ppu.PpuAddrLatch = -1;
        m.ppu.PpuVramAddr = static_cast<uint16_t>((value & 0x3F) << 8 | (m.ppu.PpuVramAddr & 0xFF));
      }
      FollowAddressMidFrame(m);
      break;
    default:  // kData
      FcPpuMemWrite(m, m.ppu.PpuVramAddr, value);
      AdvanceAddress(m.ppu);
      break;
  }
}

void FcSpriteDma(FcPpuState& ppu, const uint8_t* source) {
  std::memcpy(ppu.oam, source, sizeof ppu.oam);
}

uint8_t FcPpuMemRead(FcMachine& m, uint16_t address) {
  address &= 0x3FFF;
  if (address < 0x2000) return m.memory.patternPages[address >> 12][address & 0xFFF];
  if (address < 0x3000) return m.ppu.nameTables[(address >> 10) & 3][address & 0x3FF];
  if (address >= 0x3F00 && address < 0x3F20) return *PaletteEntry(m.ppu, address);
  return 0;
}

// Pattern writes reach character RAM only: a program that clears its tiles this way on a
// cartridge with VROM leaves them as they are, as the ROM on a real board would.
void FcPpuMemWrite(FcMachine& m, uint16_t address, uint8_t value) {
  address &= 0x3FFF;
  if (address < 0x2000) {
    uint8_t* page = m.memory.patternPages[address >> 12];
    if (FcPatternPageWritable(m.memory, page)) page[address & 0xFFF] = value;
  } else if (address < 0x3000) {
    m.ppu.nameTables[(address >> 10) & 3][address & 0x3FF] = value;
  } else if (address >= 0x3F00 && address < 0x3F20) {
    *PaletteEntry(m.ppu, address) = value;
  }
}

// Name tables A-D are the four 1 KB pieces of ppuRam.
void FcSetMirroring(FcPpuState& ppu, int32_t value) {
  ppu.PpuMirroring = value;
  uint8_t* table[4] = {ppu.ppuRam, ppu.ppuRam + kNameTableSize, ppu.ppuRam + 2 * kNameTableSize,
                       ppu.ppuRam + 3 * kNameTableSize};
  int layout[4];
  if (ppu.PpuScreens == 1 && (value == 0 || value == 1)) {
    int only = value == 0 ? 1 : 0;  // B B B B or A A A A
    for (int& t : layout) t = only;
  } else if (ppu.PpuScreens == 2 && value == 0) {
    int horizontal[4] = {0, 0, 1, 1};
    std::memcpy(layout, horizontal, sizeof layout);
  } else if (ppu.PpuScreens == 2 && value == 1) {
    int vertical[4] = {0, 1, 0, 1};
    std::memcpy(layout, vertical, sizeof layout);
  } else if (ppu.PpuScreens == 4) {
    int four[4] = {0, 1, 2, 3};
    std::memcpy(layout, four, sizeof layout);
  } else {
    return;
  }
  for (int i = 0; i < 4; ++i) ppu.nameTables[i] = table[layout[i]];
}

void FcSetScreens(FcPpuState& ppu, int32_t count) {
  ppu.PpuScreens = count;
  FcSetMirroring(ppu, ppu.PpuMirroring);
}

int32_t FcPpuInit(FcMachine& m) {
  if (FcLineBufferAllocate(m.renderer) != 0) return -1;
  ResetNameTablePointers(m.ppu);
  ResetRegisters(m.ppu);
  FcSetMirroring(m.ppu, m.ppu.PpuMirroring);
  return 0;
}

void FcPpuReset(FcPpuState& ppu) {
  ResetRegisters(ppu);
  FcSetMirroring(ppu, ppu.PpuMirroring);
}

void FcPpuFree(FcMachine& m) { FcLineBufferFree(m.renderer); }

void FcPpuSerialize(FcPpuState& ppu, StateIo& io) {
  io.Tag(kVideoTag);
  for (int k = 0; k < 8; ++k) io.Block(ppu.ppuRam + k * kNameTableSize, kNameTableSize);
  io.Block(ppu.oam, sizeof ppu.oam);
  // Name tables are saved as the 1 KB piece of video memory they show (0 when none).
  uint32_t tables[8] = {};
  for (int i = 0; i < 8; ++i) {
    for (uint32_t k = 0; k < 8; ++k) {
      if (ppu.nameTables[i] == ppu.ppuRam + k * kNameTableSize) tables[i] = k;
    }
  }
  for (uint32_t& index : tables) io.U32(index);
  io.U32(ppu.PpuMirroring);
  io.U32(ppu.PpuScreens);
  io.U32(ppu.PpuAddrIncrement);
  io.U32(ppu.PpuNameTableSelect);
  io.U32(ppu.PpuSpritePatternTable);
  io.U32(ppu.PpuBgPatternTable);
  for (uint8_t* byte : {&ppu.PpuCtrl, &ppu.PpuMask, &ppu.PpuStatus, &ppu.OamAddr, &ppu.PpuScrollX,
                        &ppu.PpuScrollY}) {
    io.U8(*byte);
  }
  io.U32(ppu.PpuScrollLatch);
  io.U16(ppu.PpuVramAddr);
  io.U32(ppu.PpuAddrLatch);
  io.U32(ppu.PpuReadNoAdvance);
  if (!io.Loading()) return;
  // Indices and selectors from the file address tables: out of range, the state is refused.
  for (uint32_t index : tables) {
    if (index > 7) io.Refuse();
  }
  if (ppu.PpuNameTableSelect < 0 || ppu.PpuNameTableSelect > 3 || ppu.PpuSpritePatternTable < 0 ||
      ppu.PpuSpritePatternTable > 1 || ppu.PpuBgPatternTable < 0 || ppu.PpuBgPatternTable > 1) {
    io.Refuse();
  }
  if (!io.Ok()) return;
  for (int i = 0; i < 8; ++i) ppu.nameTables[i] = ppu.ppuRam + tables[i] * kNameTableSize;
  FcSetMirroring(ppu, ppu.PpuMirroring);
  SyncTimingToLine(ppu);
}
