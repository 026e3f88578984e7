// Routing of the processor's writes, and of every access to the OAM and the I/O page, to the
// device that owns the address. The first matching row of each switch wins, which is why
// KEY1 (0xFF4D) is picked out before the LCD range that surrounds it.
#include "gameboy/bus.h"

#include "gameboy/cartridge.h"
#include "gameboy/cpu.h"
#include "gameboy/pad.h"
#include "gameboy/sound.h"
#include "gameboy/timer.h"
#include "gameboy/video.h"

GbBusState GbBus;

namespace {

constexpr char kStateTag[] = "GAMEBOY State File";
constexpr uint16_t kOamEnd = 0xFEA0;
constexpr uint16_t kRegP1 = 0xFF00, kRegSerialFirst = 0xFF01, kRegSerialLast = 0xFF02;
constexpr uint16_t kRegDiv = 0xFF04, kRegIf = 0xFF0F, kRegKey1 = 0xFF4D, kRegVbk = 0xFF4F;
constexpr uint16_t kRegSvbk = 0xFF70;
constexpr uint16_t kRegIe = 0xFFFF, kHighRamFirst = 0xFF80;
constexpr uint16_t kSoundFirst = 0xFF10, kSoundLast = 0xFF3F;
constexpr uint16_t kLcdFirst = 0xFF40, kLcdLast = 0xFF6F;

uint8_t& Plain(uint16_t address) { return GbBus.GbIoRegs[address & (kGbIoRegsSize - 1)]; }

// The registers that ticks change or that decide what ticks do; the OAM and high RAM only
// hold bytes.
bool TickRegister(uint16_t address) {
  return (address >= kRegP1 && address < kHighRamFirst) || address == kRegIe;
}

}  // namespace

void GbBusSerialize(StateIo& io) {
  io.Tag(kStateTag);
  io.U32(GbCartridge.GbCartFlags);
  int32_t speed = GbCpu.GbSpeedFactor;
  io.U32(speed);
  // Only the two speeds exist; any other factor would stall or overflow the tick budget.
  if (io.Loading() && io.Ok() && speed != 1 && speed != 2) io.Refuse();
  if (io.Loading() && io.Ok()) {
    GbCpu.GbSpeedFactor = speed;
    GbCpu.CPUMode = kGbClocksPerTick * speed;
  }
  io.Block(GbBus.GbIoRegs, sizeof GbBus.GbIoRegs);
}

uint8_t GbIoRead(uint16_t address) {
  if (TickRegister(address)) GbCpuCatchUp();
  if (address == kRegIf) return GbCpu.IF;
  if (address == kRegIe) return GbCpu.IE;
  if (address == kRegKey1) return GbCpu.KEY1;
  if (address < kOamEnd) return GbLcdRead(address);
  if (address == kRegP1) return GbPadRead();
  if (address >= kRegSerialFirst && address <= kRegSerialLast) return GbSerialRead(address);
  if (address >= kSoundFirst && address <= kSoundLast) return GbSoundRead(address);
  if (address >= kLcdFirst && address <= kLcdLast) return GbLcdRead(address);
  if (address == kRegSvbk) return GbWramBankRead();
  return Plain(address);  // DIV, the timer registers, unused bytes and high RAM
}

void GbIoWrite(uint16_t address, uint8_t value) {
  if (TickRegister(address)) GbCpuEndDeferral();
  if (address == kRegDiv) {
    GbTimerResetDivider();
  } else if (address == kRegIf) {
    GbCpu.IF = value;
  } else if (address == kRegIe) {
    GbCpu.IE = value;
  } else if (address == kRegKey1) {
    GbCpu.KEY1 = value;
  } else if (address < kOamEnd) {
    GbLcdWrite(address, value);
  } else if (address == kRegP1) {
    GbPadWrite(value);
  } else if (address >= kRegSerialFirst && address <= kRegSerialLast) {
    GbSerialWrite(address, value);
  } else if (address >= kSoundFirst && address <= kSoundLast) {
    GbSoundWrite(address, value);
  } else if (address >= kLcdFirst && address <= kLcdLast) {
    GbLcdWrite(address, value);
  } else if (address == kRegSvbk) {
    GbWramBankSelect(value);
  } else {
    Plain(address) = value;
  }
  // The bank registers move pages under the processor's code window.
  if (address == kRegVbk || address == kRegSvbk) GbCpuOpenWindow(GbCpuPcNow());
}

void GbBusWriteRouted(uint16_t address, uint8_t value) {
  if (address < 0x8000) {
    GbMbcWrite(address, value);
    GbCpuOpenWindow(GbCpuPcNow());  // a bank switch may move the page under PC
  } else if (address >= 0xA000 && address < 0xC000) {
    GbCartRamWrite(address, value);
  } else if (address < 0xFE00) {
    GbBus.GbPageTable[address >> 12][address & 0xFFF] = value;
  } else {
    GbIoWrite(address, value);
  }
}
