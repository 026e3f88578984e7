// The routing of the processor's I/O window 0x2000-0x7FFF to the devices, the processor's
// page table and the "FAMICOM Memory" state chunk. The memory map is in bus.h.
#include "famicom/bus.h"

#include <cstring>

#include "driver/state.h"
#include "famicom/banks.h"
#include "famicom/cpu.h"
#include "famicom/machine.h"
#include "famicom/mappers.h"
#include "famicom/pad.h"
#include "famicom/sound.h"
#include "famicom/video.h"

namespace {

constexpr uint16_t kPadPort1 = 0x4016;
constexpr uint16_t kPadPort2 = 0x4017;
constexpr uint16_t kSpriteDmaPort = 0x4014;
constexpr uint16_t kSoundStatusPort = 0x4015;
constexpr uint16_t kSoundLast = 0x4013;

constexpr int kRamPages = 12;       // 0x0000-0x5FFF
constexpr int kSramFirstPage = 12;  // 0x6000
constexpr int kTrainerPage = 14;    // 0x7000
constexpr int kRomFirstPage = 16;

constexpr char kMemoryTag[] = "FAMICOM Memory";

}  // namespace

// Processor pages below the cartridge's program ROM; 0x8000-0xFFFF start as absent memory,
// so a mapper that maps nothing there leaves zeros rather than an unmapped page.
void FcBusBuildMap(FcMemoryState& memory) {
  for (int page = 0; page < kRamPages; ++page) memory.cpuPages[page] = memory.ram;
  for (int i = 0; i < 4; ++i) memory.cpuPages[kSramFirstPage + i] = memory.sram + i * 0x800;
  if (memory.trainer != nullptr) memory.cpuPages[kTrainerPage] = memory.trainer;
  for (int page = kRomFirstPage; page < kFcCpuPageCount; ++page)
    memory.cpuPages[page] = memory.absentPage;
}

uint8_t FcIoRead(FcMachine& m, uint16_t address) {
  if (address >= kFcPpuFirst && address <= kFcPpuLast) return FcPpuRead(m, address);
  if ((address >= kFcSoundFirst && address <= kSoundLast) || address == kSoundStatusPort) {
    return FcSoundRead(m.sound, address);
  }
  if (address == kPadPort1 || address == kPadPort2) return FcPadRead(m.pad, address);
  return FcMapperRead(m, address);
}

void FcIoWrite(FcMachine& m, uint16_t address, uint8_t value) {
  if (address >= kFcPpuFirst && address <= kFcPpuLast) return FcPpuWrite(m, address, value);
  if ((address >= kFcSoundFirst && address <= kSoundLast) || address == kSoundStatusPort) {
    return FcSoundWrite(m, address, value);
  }
  if (address == kSpriteDmaPort) {
    uint8_t page[256];
    for (int i = 0; i < 256; ++i)
      page[i] = FcCpuPeek(m.memory, static_cast<uint16_t>(value << 8 | i));
    return FcSpriteDma(m.ppu, page);
  }
  if (address == kPadPort1) return FcPadWrite(m.pad, address, value);
  if (address == kPadPort2) return;
  FcMapperWriteLow(m, address, value);
}

void FcMemorySerialize(FcMachine& m, StateIo& io) {
  io.Tag(kMemoryTag);
  io.Block(m.memory.ram, kFcRamSize);
  io.Block(m.memory.vram, kFcVramSize);
  io.Block(m.memory.chr1kBuffer, kFcChr1kBufferSize);
  io.Block(m.memory.sram, kFcSramSize);
  uint32_t pages[kFcCpuPageCount] = {};
  uint32_t patterns[kFcPatternPages] = {};
  if (io.Saving()) {
    for (int i = 0; i < kFcCpuPageCount; ++i)
      pages[i] = FcPrgIndexOfPage(m.memory, m.memory.cpuPages[i]);
    for (int i = 0; i < kFcPatternPages; ++i)
      patterns[i] = FcPatternIndexOfPage(m.memory, m.memory.patternPages[i]);
  }
  for (uint32_t& index : pages) io.U32(index);
  for (uint32_t& index : patterns) io.U32(index);
  if (io.Loading()) {
    // Indices come from the file: one that designates nothing fails the load rather than
    // leaving a page the processor or the renderer would follow into nowhere.
    uint8_t* cpuPages[kFcCpuPageCount];
    uint8_t* patternPages[kFcPatternPages];
    for (int i = 0; i < kFcCpuPageCount; ++i) cpuPages[i] = FcPrgPageOfIndex(m.memory, pages[i]);
    for (int i = 0; i < kFcPatternPages; ++i)
      patternPages[i] = FcPatternPageOfIndex(m.memory, patterns[i]);
    for (uint8_t* page : cpuPages) {
      if (page == nullptr) io.Refuse();
    }
    for (uint8_t* page : patternPages) {
      if (page == nullptr) io.Refuse();
    }
    if (io.Ok()) {
      std::memcpy(m.memory.cpuPages, cpuPages, sizeof cpuPages);
      std::memcpy(m.memory.patternPages, patternPages, sizeof patternPages);
    }
  }
  FcMapperSerialize(m, io);
}
