// The mapper table, the routing to the loaded mapper, the IRQ poll and the mapper fields of
// the state file.
#include "famicom/mappers.h"

#include "driver/log.h"
#include "driver/state.h"
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/console.h"
#include "famicom/cpu.h"
#include "famicom/machine.h"
#include "famicom/video.h"

extern const FcMapperOps kFcMapperNrom, kFcMapperMmc1, kFcMapperUxrom, kFcMapperCnrom, kFcMapperMmc3,
    kFcMapperFfe6, kFcMapperMmc2, kFcMapperBandai16, kFcMapperNamco19, kFcMapperVrc4a, kFcMapperVrc2a,
    kFcMapperVrc2b, kFcMapperVrc4b, kFcMapperBnrom;

namespace {

constexpr const FcMapperOps* kMappers[] = {
    &kFcMapperNrom,      // 0
    &kFcMapperMmc1,      // 1
    &kFcMapperUxrom,     // 2
    &kFcMapperCnrom,     // 3
    &kFcMapperMmc3,      // 4
    &kFcMapperFfe6,      // 6
    &kFcMapperMmc2,      // 9
    &kFcMapperBandai16,  // 16
    &kFcMapperNamco19,   // 19
    &kFcMapperVrc4a,     // 21
    &kFcMapperVrc2a,     // 22
    &kFcMapperVrc2b,     // 23
    &kFcMapperVrc4b,     // 25
    &kFcMapperBnrom,     // 34
};

constexpr int32_t kFrameIrqLine = 250;
constexpr uint16_t kBatteryRamFirst = 0x6000;

// The loaded mapper's row is chosen when the mapper is set up rather than searched for at
// every access (the IRQ poll alone asks at every line).
const FcMapperOps* Loaded(const FcMachine& m) { return m.mapper.Loaded; }

int32_t Unsupported() {
  LogPrintf("This mapper type is not supported\n");
  return -1;
}

}  // namespace

const FcMapperOps* FcFindMapper(int32_t number) {
  for (const FcMapperOps* mapper : kMappers) {
    if (mapper->number == number) return mapper;
  }
  return nullptr;
}

void FcMapFirstAndLastPrg16(FcMachine& m) {
  FcMapPrg16(m, 0, 0);
  FcMapPrg16(m, 1, m.memory.prgBankCount - 1);
}

void FcMapFixedPrg32(FcMachine& m) {
  FcMapPrg16(m, 0, 0);
  FcMapPrg16(m, 1, 0);
  FcMapPrg16(m, 1, 1);  // fails harmlessly on a 16 KB cartridge
}

// Every board starts with its registers and counters at 0.
int32_t FcMapperInit(FcMachine& m) {
  FcMapChr8(m, m.memory.chrBankCount > 0 ? 0 : -1);
  m.mapper = {};
  m.mapper.Loaded = FcFindMapper(m.memory.mapperNumber);
  const FcMapperOps* mapper = Loaded(m);
  if (mapper == nullptr) return Unsupported();
  mapper->setup(m);
  return 0;
}

void FcMapperWrite(FcMachine& m, uint16_t address, uint8_t value) {
  const FcMapperOps* mapper = Loaded(m);
  if (mapper != nullptr && mapper->write != nullptr) mapper->write(m, address, value);
}

void FcMapperWriteBatteryRam(FcMachine& m, uint16_t address, uint8_t value) {
  if (address >= kBatteryRamFirst)
    m.memory.cpuPages[address >> kFcPageShift][address & kFcPageMask] = value;
}

uint8_t FcMapperReadBatteryRam(FcMachine& m, uint16_t address) {
  return address >= kBatteryRamFirst ? FcCpuPeek(m.memory, address) : 0;
}

void FcMapperWriteLow(FcMachine& m, uint16_t address, uint8_t value) {
  const FcMapperOps* mapper = Loaded(m);
  if (mapper != nullptr && mapper->writeLow != nullptr)
    mapper->writeLow(m, address, value);
  else
    FcMapperWriteBatteryRam(m, address, value);
}

uint8_t FcMapperRead(FcMachine& m, uint16_t address) {
  const FcMapperOps* mapper = Loaded(m);
  if (mapper != nullptr && mapper->read != nullptr) return mapper->read(m, address);
  return FcMapperReadBatteryRam(m, address);
}

int32_t FcMapperIrq(FcMachine& m) {
  const FcMapperOps* mapper = Loaded(m);
  return mapper != nullptr && mapper->irq != nullptr ? mapper->irq(m) : 0;
}

// Line 250 also carries the frame interrupt and steps the mapper's counter twice more: the
// counters see 264 polls a frame. Every other line steps the counter once, as the last call.
int32_t FcIrqPoll(FcMachine& m) {
  if (m.ppu.line == kFrameIrqLine) return FcIrqPollFrameLine(m);
  return FcMapperIrq(m);
}

int32_t FcIrqPollFrameLine(FcMachine& m) {
  int32_t result = static_cast<int32_t>(m.options.FrameIrq) | FcMapperIrq(m);
  result |= FcMapperIrq(m);
  return result | FcMapperIrq(m);
}

void FcMapperSerialize(FcMachine& m, StateIo& io) {
  if (!io.Ok()) return;
  const FcMapperOps* mapper = Loaded(m);
  if (mapper == nullptr) {
    Unsupported();
    io.Refuse();
  } else if (mapper->serialize != nullptr) {
    mapper->serialize(m.mapper, io);
  }
}

void FcMirrorSync(FcMachine& m, int32_t mirroring) {
  FcPpuCatchUp(m);
  FcSetMirroring(m.ppu, mirroring);
}

void FcScreensSync(FcMachine& m, int32_t screens) {
  FcPpuCatchUp(m);
  FcSetScreens(m.ppu, screens);
}
