// The video display controller: video RAM, its register file, the line and frame timing, and
// the catch-up that renders pending lines before a register change can affect them.
#pragma once

#include <cstdint>

#include "driver/state.h"

struct PceMachine;

constexpr uint32_t kPceVramWords = 0x10000;
constexpr int kPceVdcRegisterCount = 32;

// Register numbers.
constexpr int kVdcWriteAddress = 0;
constexpr int kVdcReadAddress = 1;
constexpr int kVdcVramData = 2;
constexpr int kVdcControl = 5;
constexpr int kVdcRasterCompare = 6;
constexpr int kVdcScrollX = 7;
constexpr int kVdcScrollY = 8;
constexpr int kVdcMemoryWidth = 9;
constexpr int kVdcHorizontalSync = 10;
constexpr int kVdcHorizontalDisplay = 11;
constexpr int kVdcVerticalSync = 12;
constexpr int kVdcVerticalDisplay = 13;
constexpr int kVdcVerticalDisplayEnd = 14;
constexpr int kVdcCopyControl = 15;
constexpr int kVdcCopySource = 16;
constexpr int kVdcCopyDestination = 17;
constexpr int kVdcCopyLength = 18;
constexpr int kVdcSpriteTable = 19;

// Control register bits.
constexpr uint16_t kVdcControlRasterIrq = 0x04;
constexpr uint16_t kVdcControlVblankIrq = 0x08;
constexpr uint16_t kVdcControlSprites = 0x40;
constexpr uint16_t kVdcControlBackground = 0x80;
// Copy control bits.
constexpr uint16_t kVdcCopyTableIrq = 0x01;
constexpr uint16_t kVdcCopySourceDown = 0x04;
constexpr uint16_t kVdcCopyDestinationDown = 0x08;
// Status bits.
constexpr uint8_t kVdcStatusRaster = 0x04;
constexpr uint8_t kVdcStatusTableDone = 0x08;
constexpr uint8_t kVdcStatusCopyDone = 0x10;
constexpr uint8_t kVdcStatusVblank = 0x20;

// Line numbers of the frame.
constexpr uint16_t kPcePictureFirstLine = 63;
constexpr uint16_t kPceTableLine = 6;
constexpr uint16_t kPceLastRenderLine = 319;
constexpr uint16_t kPceFrameHookLine = 320;
constexpr uint16_t kPceRenderClosed = 500;  // NextLineToRender while no line may be rendered

struct PceVdcState {
  uint16_t* Vram = nullptr;  // 65536 words, allocated by PceVideoInit
  uint16_t VdcRegisters[kPceVdcRegisterCount] = {};
  uint8_t RegisterSelect = 0;
  uint8_t VdcStatus = 0;
  uint16_t VramIncrement = 1;   // not in the state file
  int32_t MapWidthTiles = 0;    // 32, 64 or 128
  int32_t MapHeightPixels = 0;  // 256 or 512
  int32_t DisplayWidth = 0, DisplayHeight = 0;
  int32_t LineBufferLeft = 0;  // first visible column of the line buffers
  int32_t PictureTopOffset = 0;
  int32_t VdsValue = 0, VcrValue = 0;  // kept for the state file only
  uint16_t BgYLatch = 0;               // the Y scroll as the program last wrote it
  uint16_t CurrentLine = 0;
  uint16_t NextLineToRender = 0;
  uint16_t LineCounter = 0;
  bool lineToggle = false;                      // the line step acts on every second slice end
  int32_t frameWidth = 256, frameHeight = 240;  // the size reported to the frame hook
};

// Called at every slice end; true requests the video interrupt.
bool PceLineStep(PceMachine& m);
uint8_t PceVdcRead(PceMachine& m, int port);
void PceVdcWrite(PceMachine& m, int port, uint8_t value);
// Renders the lines from NextLineToRender to CurrentLine with the registers as they stand.
void PceVdcCatchUp(PceMachine& m);
// The number of picture lines the line buffers can show for the current display height.
int32_t PceVdcPictureLines(PceMachine& m);

int32_t PceVideoInit(PceMachine& m);
void PceVideoRelease(PceMachine& m);

// The "PC-Engine Video" chunk: the controller's geometry and video RAM, the renderer's sprite
// lists, the colour encoder, then the controller's registers.
void PceVdcSerialize(PceMachine& m, StateIo& io);
