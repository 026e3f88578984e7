// The picture processor's registers 0x2100-0x213F as the hardware keeps them, for the full
// picture of the kivo tool. The plug-in's own model (video.h) stays as it is; this one follows
// the same writes, with its own VRAM, CGRAM and OAM, and is filled only while the full picture
// is wanted. It is no part of the state file.
#pragma once

#include <cstdint>
#include <memory>

struct SfcMachine;

constexpr uint32_t kSfcFullVramSize = 0x10000;
constexpr int kSfcFullCgramColours = 256;
constexpr uint32_t kSfcFullOamSize = 0x220;  // 512 bytes of sprites, then the 32-byte high table
constexpr uint32_t kSfcFullOamHighTable = 0x200;
constexpr int kSfcFullBackgrounds = 4;
constexpr uint32_t kSfcFullRegFirst = 0x2100;

// INIDISP (0x2100)
constexpr uint8_t kSfcFullForcedBlank = 0x80;
constexpr uint8_t kSfcFullBrightnessMask = 0x0F;
// BGMODE (0x2105)
constexpr uint8_t kSfcFullModeMask = 0x07;
constexpr uint8_t kSfcFullBg3Priority = 0x08;
constexpr uint8_t kSfcFullBg1BigTiles = 0x10;  // then 0x20, 0x40, 0x80 for BG2-4
// MOSAIC (0x2106): bits 4-7 the block size less one, bits 0-3 the backgrounds it applies to
constexpr uint8_t kSfcFullMosaicSizeShift = 4;
// BGnSC (0x2107-0x210A)
constexpr uint8_t kSfcFullMapWide = 0x01;
constexpr uint8_t kSfcFullMapTall = 0x02;
// OAMADDH (0x2103)
constexpr uint8_t kSfcFullOamRotation = 0x80;
// M7SEL (0x211A): bits 6-7 say what lies outside the 1024 x 1024 field
constexpr uint8_t kSfcFullMode7FlipX = 0x01;
constexpr uint8_t kSfcFullMode7FlipY = 0x02;
constexpr uint8_t kSfcFullMode7OutsideShift = 6;
constexpr uint8_t kSfcFullMode7Transparent = 2;  // 0 and 1 repeat the field
constexpr uint8_t kSfcFullMode7TileZero = 3;
// SETINI (0x2133)
constexpr uint8_t kSfcFullInterlace = 0x01;     // high-resolution backgrounds read 2 lines a line
constexpr uint8_t kSfcFullObjInterlace = 0x02;  // sprites show every other row
constexpr uint8_t kSfcFullOverscan = 0x04;
constexpr uint8_t kSfcFullPseudoHires = 0x08;  // main and sub screen interleaved in any mode
constexpr uint8_t kSfcFullExtBackground = 0x40;
// TM, TS (0x212C, 0x212D) and CGADSUB (0x2131): one bit per layer, BG1 in bit 0
constexpr uint8_t kSfcFullLayerSprites = 0x10;
constexpr uint8_t kSfcFullLayerBackdrop = 0x20;  // CGADSUB only
// CGWSEL (0x2130): bits 6-7 where the main screen is black, bits 4-5 where colour math is
// left out, each as never, outside the colour window, inside it, always
constexpr uint8_t kSfcFullDirectColour = 0x01;   // 8-bit backgrounds give colours, not indices
constexpr uint8_t kSfcFullMathSubScreen = 0x02;  // mix with the sub screen, not the fixed colour
constexpr uint8_t kSfcFullBlackShift = 6;
constexpr uint8_t kSfcFullNoMathShift = 4;
// CGADSUB (0x2131)
constexpr uint8_t kSfcFullMathSubtract = 0x80;
constexpr uint8_t kSfcFullMathHalf = 0x40;
// COLDATA (0x2132): bits 5-7 choose which of red, green and blue take the 5-bit value
constexpr uint8_t kSfcFullFixedRed = 0x20;
constexpr uint8_t kSfcFullFixedValueMask = 0x1F;

// Mode 7's registers in the order of SfcFullPpuState::mode7.
enum SfcFullMode7Register {
  kSfcFullM7HOffset,
  kSfcFullM7VOffset,
  kSfcFullM7A,
  kSfcFullM7B,
  kSfcFullM7C,
  kSfcFullM7D,
  kSfcFullM7CentreX,
  kSfcFullM7CentreY,
  kSfcFullMode7Registers
};

struct SfcFullPpuState {
  // The raw bytes of 0x2100-0x2133, for settings that need no decoding beyond their bits.
  uint8_t regs[0x34] = {};

  uint16_t vramAddress = 0;  // word address, before remapping
  uint16_t oamReload = 0;    // OAMADDL/H: 9-bit word address, reloaded at vertical blank
  uint16_t oamAddress = 0;   // the internal byte address (10 bits)
  uint8_t oamLatch = 0;      // the even byte of a low-table pair, written with the odd one
  uint8_t cgramAddress = 0;  // in colours
  bool cgramHigh = false;    // the next CGDATA byte is the high one
  uint8_t cgramLatch = 0;    // the low byte, written together with the high one
  uint8_t scrollLatch = 0;   // shared by all eight background scroll registers
  uint8_t mode7Latch = 0;    // shared by the mode 7 matrix, centre and scroll registers
  // Kept as written, all 16 bits: the next horizontal write takes bits 8-10 back. The picture
  // uses the low 10 bits.
  uint16_t hScroll[kSfcFullBackgrounds] = {};
  uint16_t vScroll[kSfcFullBackgrounds] = {};
  uint16_t mode7[kSfcFullMode7Registers] = {};  // 13 or 16 bits as written
  uint16_t fixedColour = 0;                     // COLDATA's three components, 15 bits
  // Vertical mosaic blocks count from the line MOSAIC was last written on, or from the top
  // line once a new frame begins.
  int32_t mosaicStart = 1;
  bool oddField = false;  // flips every frame; interlaced pictures show their odd lines then

  // The read side.
  uint16_t vramPrefetch = 0;  // the word VMDATALREAD/HREAD return, fetched ahead
  uint16_t latchedH = 0;      // the counters SLHV latched
  uint16_t latchedV = 0;
  bool hCounterHigh = false;  // OPHCT's and OPVCT's byte flip-flops
  bool vCounterHigh = false;
  bool countersLatched = false;  // STAT78 bit 6, until STAT78 is read
  bool rangeOver = false;        // STAT77: more than 32 sprites on a line this frame
  bool timeOver = false;         // STAT77: more than 34 slivers on a line this frame

  // Allocated by SfcFullAlloc, in a machine of the full picture only.
  std::unique_ptr<uint8_t[]> vram;
  uint16_t cgram[kSfcFullCgramColours] = {};
  uint8_t oam[kSfcFullOamSize] = {};
};

// Allocates the full picture's large memories (VRAM, the frame), zeroed; -1 when out of memory.
// Only a machine that draws the full picture has them.
int32_t SfcFullAlloc(SfcMachine& m);
// A register write the game made to 0x2100-0x213F (the read-only rest is ignored).
void SfcFullPpuWrite(SfcMachine& m, uint32_t address, uint8_t value);
// A read of 0x2134-0x213F. Bits the hardware leaves to the open bus read as 0.
uint8_t SfcFullPpuRead(SfcMachine& m, uint32_t address);
// Vertical blank outside forced blank reloads the OAM address from OAMADDL/H.
void SfcFullPpuVblank(SfcMachine& m);
// Inline: the renderer, HDMA and the line's end read settings many times a line.
inline uint8_t SfcFullReg(const SfcFullPpuState& ppu, uint32_t address) {
  return ppu.regs[address - kSfcFullRegFirst];
}
// The word the VRAM port reaches for `address`, after VMAIN's remapping.
uint16_t SfcFullVramRemap(uint16_t address, uint8_t vmain);
