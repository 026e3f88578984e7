// The full picture's call-outs, time base and slices (see full_bus.h).
//
// I/O window in the full picture:
//   0x2000-0x3FFF  PPU registers, every 8 bytes (full_ppu.cpp), after the PPU caught up
//   0x4014         sprite DMA from the page written, 513 cycles (514 from an odd cycle)
//   0x4015 read    channel status with the sample reader's and the IRQ bits (full_sound.cpp)
//   0x4010-0x4017  writes reach the frame counter and sample reader too
//   the rest       as in the plug-in model (bus.cpp)
#include "famicom/full_bus.h"

#include <algorithm>
#include <iterator>

#include "driver/frame.h"
#include "famicom/bus.h"
#include "famicom/full_ppu.h"
#include "famicom/full_sound.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"
#include "famicom/sound.h"
#include "famicom/video.h"

namespace {

constexpr uint16_t kPpuLast = 0x3FFF;
constexpr uint16_t kSpriteDmaPort = 0x4014;
constexpr uint16_t kSoundStatusPort = 0x4015;
constexpr uint16_t kFrameCounterPort = 0x4017;
constexpr uint16_t kSampleFirstPort = 0x4010;
constexpr int32_t kSpriteDmaCycles = 513;
// The dots after which a slice ends (see full_bus.h); without a board that counts A12, only the
// first (a line is 114 cycles at most, within what a slice may hold).
constexpr int32_t kSliceDots[] = {2, 262, 326};
constexpr int32_t kSliceDotsWithoutA12 = 1;

uint8_t FullIoRead(FcMachine& m, uint16_t address) {
  if (address <= kPpuLast) {
    FcFullCatchUp(m);
    return FcFullPpuRead(m, address);
  }
  if (address == kSoundStatusPort) return FcFullSoundStatus(m);
  return FcIoRead(m, address);
}

// The DMA writes the page through 0x2004, so it starts at the OAM address.
void SpriteDma(FcMachine& m, uint8_t page) {
  FcFullCatchUp(m);
  uint8_t at = m.fullPpu.oamAddr;
  for (int32_t i = 0; i < 256; ++i)
    m.ppu.oam[static_cast<uint8_t>(at + i)] = FcCpuPeek(m.memory, static_cast<uint16_t>(page << 8 | i));
  FcFullStall(m, kSpriteDmaCycles + static_cast<int32_t>(FcFullNow(m) & 1));
}

void FullIoWrite(FcMachine& m, uint16_t address, uint8_t value) {
  if (address <= kPpuLast) {
    FcFullCatchUp(m);
    return FcFullPpuWrite(m, address, value);
  }
  if (address == kSpriteDmaPort) return SpriteDma(m, value);
  if (address >= kSampleFirstPort && address <= kFrameCounterPort) FcFullSoundWrite(m, address, value);
  FcIoWrite(m, address, value);
}

// Brings the devices up to the slice end and calls the frame hook when a frame ended in the slice;
// the NMI was raised by the PPU itself.
int32_t FullSliceEnd(FcMachine& m) {
  FcFullSoundRunTo(m, FcFullNow(m));
  FcFullPpuRunTo(m, FcFullNow(m) * kFcFullDotsPerCycle);
  if (m.fullPpu.frameEnded) {
    m.fullPpu.frameEnded = false;
    FrameHook(m, kFcScreenWidth, kFcVisibleLines);
    FcSoundFrame(m.sound);
  }
  return 0;
}

// The IRQ is a level: the processor's pending bit follows whatever asserts it now, so that a
// source acknowledged while interrupts were masked raises nothing later, and one still asserted
// when they are unmasked is taken at once (cpu_ops.h); a counter of the plug-in model fires
// once, so its request waits until the processor took it.
int32_t FullIrqPoll(FcMachine& m) {
  if ((m.cpu.IntPending & kFcIntIrq) == 0) m.fullTiming.boardIrqLatched = false;
  m.cpu.IntPending &= ~kFcIntIrq;
  bool level = m.fullTiming.boardIrqLatched || m.mapper.IrqLine != 0 ||
               FcFullSoundIrq(m.fullSound);
  return level ? 1 : 0;
}

// The next slice end in dots: just after the next of the slice dots.
int64_t NextSliceDot(const FcFullPpuState& p) {
  int64_t lineStart = p.dotClock - p.dot;
  int32_t count = p.watchA12 ? static_cast<int32_t>(std::size(kSliceDots)) : kSliceDotsWithoutA12;
  for (int32_t i = 0; i < count; ++i) {
    if (kSliceDots[i] > p.dot) return lineStart + kSliceDots[i];
  }
  return lineStart + kFcFullDotsPerLine + kSliceDots[0];
}

}  // namespace

const FcCpuBus kFcFullBus = {FullIoRead, FullIoWrite, FcMapperWrite, FullSliceEnd, FullIrqPoll};

int32_t FcFullLoad(FcMachine& m) {
  if (FcFullPpuInit(m) != 0) return -1;
  FcFullSoundInit(m);
  m.fullTiming = FcFullTiming{};
  m.bus = kFcFullBus;
  return 0;
}

void FcFullUnload(FcMachine& m) { FcFullPpuFree(m); }

int64_t FcFullNow(const FcMachine& m) { return m.fullTiming.sliceEnd - m.cpu.CyclesLeft; }

// Accesses happen in an instruction's last cycle: the PPU runs up to that cycle's first dot.
// Before FcFullLoad (the cartridge maps its first banks) there is nothing to catch up.
void FcFullCatchUp(FcMachine& m) {
  if (m.fullPpu.screen == nullptr) return;
  FcFullPpuRunTo(m, (FcFullNow(m) - 1) * kFcFullDotsPerCycle);
}

void FcFullNextSlice(FcMachine& m, int32_t entryCycles) {
  int64_t now = FcFullNow(m);
  int64_t dot = NextSliceDot(m.fullPpu);
  int64_t next = (dot + kFcFullDotsPerCycle - 1) / kFcFullDotsPerCycle;
  next = std::max(now + 1, std::min(next, FcFullSoundNextEvent(m.fullSound)));
  m.fullTiming.sliceEnd = next;
  m.cpu.CyclesLeft = static_cast<int32_t>(next - now) - entryCycles;
}

void FcFullEndSliceNow(FcMachine& m) {
  if (m.cpu.CyclesLeft < 0) return;
  m.fullTiming.sliceEnd = FcFullNow(m) - 1;
  m.cpu.CyclesLeft = -1;
}

void FcFullRaiseNmi(FcMachine& m) {
  m.cpu.IntPending |= kFcIntNmi;
  FcFullEndSliceNow(m);
}

void FcFullCancelNmi(FcMachine& m) { m.cpu.IntPending &= ~kFcIntNmi; }

void FcFullRaiseIrq(FcMachine& m) {
  if (m.cpu.flagI == 0) FcFullEndSliceNow(m);
}

void FcFullStall(FcMachine& m, int32_t cycles) { m.cpu.CyclesLeft -= cycles; }

void FcFullLineStart(FcMachine& m, int32_t line) {
  m.ppu.line = line == kFcFullPreRenderLine ? -1 : line;
  if (FcIrqPoll(m) != 0) m.fullTiming.boardIrqLatched = true;
}
