// Routing of the processor's writes, and of every access to the OAM and the I/O page, to the
// device that owns the address. The first matching row of each switch wins, which is why
// KEY1 (0xFF4D) is picked out before the LCD range that surrounds it.
#include "gameboy/bus.h"

#include "gameboy/machine.h"

namespace {

constexpr char kStateTag[] = "GAMEBOY State File";
constexpr uint16_t kOamEnd = 0xFEA0;
constexpr uint16_t kRegP1 = 0xFF00, kRegSerialFirst = 0xFF01, kRegSerialLast = 0xFF02;
constexpr uint16_t kRegDiv = 0xFF04, kRegIf = 0xFF0F, kRegKey1 = 0xFF4D, kRegVbk = 0xFF4F;
constexpr uint16_t kRegSvbk = 0xFF70;
constexpr uint16_t kRegIe = 0xFFFF, kHighRamFirst = 0xFF80;
constexpr uint16_t kSoundFirst = 0xFF10, kSoundLast = 0xFF3F;
constexpr uint16_t kLcdFirst = 0xFF40, kLcdLast = 0xFF6F;

uint8_t& Plain(GbBusState& bus, uint16_t address) {
  return bus.ioRegs[address & (kGbIoRegsSize - 1)];
}

// The registers that ticks change or that decide what ticks do; the OAM and high RAM only
// hold bytes.
bool TickRegister(uint16_t address) {
  return (address >= kRegP1 && address < kHighRamFirst) || address == kRegIe;
}

constexpr uint16_t kRegTac = 0xFF07;
constexpr uint8_t kIfUnused = 0xE0;
// A write takes effect as its machine cycle begins; a read sees the state at the cycle's end
// (measured against a reference emulator with TIMA read after timed waits).
constexpr int32_t kReadSettles = 4;

// Clocks from an instruction's start to its access of the I/O page, by its opcode: LDH (n)
// and LD (HL), n in their third machine cycle, LD (nn) in their fourth, the CB page's (HL)
// forms in their third (a read) or fourth (a write), and every one-byte form in its second
// (INC and DEC (HL) write a cycle later than that: taken as their read's cycle).
int32_t AccessDelay(const GbMachine& m) {
  const uint8_t* at = m.cpu.window.at;
  std::ptrdiff_t bytes = at - m.cpu.window.start;
  if (bytes >= 2 && (at[-2] == 0xE0 || at[-2] == 0xF0 || at[-2] == 0x36)) return 8;
  if (bytes >= 3 && (at[-3] == 0xEA || at[-3] == 0xFA)) return 12;
  if (bytes >= 2 && at[-2] == 0xCB) return (at[-1] & 0xC0) == 0x40 ? 8 : 12;
  return 4;
}

}  // namespace

int32_t GbBusAccessClocks(const GbMachine& m, bool write) {
  int32_t residual = m.cpu.cycleBudget - m.cpu.deferredTicks * m.cpu.CPUMode;
  return m.cpu.CPUMode - residual + AccessDelay(m) + (write ? 0 : kReadSettles);
}

void GbBusSerialize(GbMachine& m, StateIo& io) {
  io.Tag(kStateTag);
  io.U32(m.cartridge.cartFlags);
  int32_t speed = m.cpu.speedFactor;
  io.U32(speed);
  // Only the two speeds exist; any other factor would stall or overflow the tick budget.
  if (io.Loading() && io.Ok() && speed != 1 && speed != 2) io.Refuse();
  if (io.Loading() && io.Ok()) {
    m.cpu.speedFactor = speed;
    m.cpu.CPUMode = GbClocksPerTick(m) * speed;
  }
  io.Block(m.bus.ioRegs, sizeof m.bus.ioRegs);
}

uint8_t GbIoRead(GbMachine& m, uint16_t address) {
  if (TickRegister(address)) GbCpuCatchUp(m);
  // The full model reads IF's three unused bits as 1, as the chip does.
  if (address == kRegIf) return m.fullPicture ? m.cpu.IF | kIfUnused : m.cpu.IF;
  if (address == kRegIe) return m.cpu.IE;
  if (address == kRegKey1) return m.cpu.KEY1;
  if (m.fullPicture && address >= kRegDiv && address <= kRegTac) return GbFullTimerRead(m, address);
  if (address < kOamEnd) return GbLcdRead(m, address);
  if (address == kRegP1) return GbPadRead(m.pad);
  if (address >= kRegSerialFirst && address <= kRegSerialLast) return GbSerialRead(m.pad, address);
  if (address >= kSoundFirst && address <= kSoundLast) return GbSoundRead(m.sound, address);
  if (address >= kLcdFirst && address <= kLcdLast) return GbLcdRead(m, address);
  if (address == kRegSvbk) return GbWramBankRead(m.cartridge);
  return Plain(m.bus, address);  // DIV, the timer registers, unused bytes and high RAM
}

void GbIoWrite(GbMachine& m, uint16_t address, uint8_t value) {
  if (TickRegister(address)) GbCpuEndDeferral(m);
  if (m.fullPicture && address >= kRegDiv && address <= kRegTac) {
    GbFullTimerWrite(m, address, value);
  } else if (address == kRegDiv) {
    GbTimerResetDivider(m);
  } else if (address == kRegIf) {
    m.cpu.IF = value;
  } else if (address == kRegIe) {
    m.cpu.IE = value;
  } else if (address == kRegKey1) {
    m.cpu.KEY1 = value;
  } else if (address < kOamEnd) {
    GbLcdWrite(m, address, value);
  } else if (address == kRegP1) {
    GbPadWrite(m.pad, value);
  } else if (address >= kRegSerialFirst && address <= kRegSerialLast) {
    GbSerialWrite(m.pad, address, value);
  } else if (address >= kSoundFirst && address <= kSoundLast) {
    GbSoundWrite(m, address, value);
  } else if (address >= kLcdFirst && address <= kLcdLast) {
    GbLcdWrite(m, address, value);
  } else if (address == kRegSvbk) {
    GbWramBankSelect(m, value);
  } else {
    Plain(m.bus, address) = value;
  }
  // The bank registers move pages under the processor's code window.
  if (address == kRegVbk || address == kRegSvbk) GbCpuOpenWindow(m, GbCpuPcNow(m));
}

void GbBusWriteRouted(GbMachine& m, uint16_t address, uint8_t value) {
  if (address < 0x8000) {
    GbMbcWrite(m, address, value);
    GbCpuOpenWindow(m, GbCpuPcNow(m));  // a bank switch may move the page under PC
  } else if (address >= 0xA000 && address < 0xC000) {
    GbCartRamWrite(m, address, value);
  } else if (address < 0xFE00) {
    m.bus.pageTable[address >> 12][address & 0xFFF] = value;
  } else {
    GbIoWrite(m, address, value);
  }
}
