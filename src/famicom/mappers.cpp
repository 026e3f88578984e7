// The mapper table, the routing to the loaded mapper, the IRQ poll and the mapper fields of
// the state file.
#include "famicom/mappers.h"

#include "driver/log.h"
#include "driver/state.h"
#include "famicom/banks.h"
#include "famicom/bus.h"
#include "famicom/console.h"
#include "famicom/cpu.h"
#include "famicom/video.h"

extern const FcMapperOps FcMapperNrom, FcMapperMmc1, FcMapperUxrom, FcMapperCnrom, FcMapperMmc3,
    FcMapperFfe6, FcMapperMmc2, FcMapperBandai16, FcMapperNamco19, FcMapperVrc4a, FcMapperVrc2a,
    FcMapperVrc2b, FcMapperVrc4b, FcMapperBnrom;

namespace {

constexpr const FcMapperOps* kMappers[] = {
    &FcMapperNrom,      // 0
    &FcMapperMmc1,      // 1
    &FcMapperUxrom,     // 2
    &FcMapperCnrom,     // 3
    &FcMapperMmc3,      // 4
    &FcMapperFfe6,      // 6
    &FcMapperMmc2,      // 9
    &FcMapperBandai16,  // 16
    &FcMapperNamco19,   // 19
    &FcMapperVrc4a,     // 21
    &FcMapperVrc2a,     // 22
    &FcMapperVrc2b,     // 23
    &FcMapperVrc4b,     // 25
    &FcMapperBnrom,     // 34
};

constexpr int32_t kFrameIrqLine = 250;
constexpr uint16_t kBatteryRamFirst = 0x6000;

// The loaded mapper's row is chosen when the mapper is set up rather than searched for at
// every access (the IRQ poll alone asks at every line).
const FcMapperOps* Loaded() { return FcMapper.Loaded; }

int32_t Unsupported() {
  LogPrintf("This mapper type is not supported\n");
  return -1;
}

}  // namespace

FcMapperState FcMapper;

const FcMapperOps* FcFindMapper(int32_t number) {
  for (const FcMapperOps* mapper : kMappers) {
    if (mapper->number == number) return mapper;
  }
  return nullptr;
}

void FcMapFirstAndLastPrg16() {
  FcMapPrg16(0, 0);
  FcMapPrg16(1, FcMemory.FcPrgBankCount - 1);
}

void FcMapFixedPrg32() {
  FcMapPrg16(0, 0);
  FcMapPrg16(1, 0);
  FcMapPrg16(1, 1);  // fails harmlessly on a 16 KB cartridge
}

// Every board starts with its registers and counters at 0.
int32_t FcMapperInit() {
  FcMapChr8(FcMemory.FcChrBankCount > 0 ? 0 : -1);
  FcMapper = {};
  FcMapper.Loaded = FcFindMapper(FcMemory.FcMapperNumber);
  const FcMapperOps* mapper = Loaded();
  if (mapper == nullptr) return Unsupported();
  mapper->setup();
  return 0;
}

void FcMapperWrite(uint16_t address, uint8_t value) {
  const FcMapperOps* mapper = Loaded();
  if (mapper != nullptr && mapper->write != nullptr) mapper->write(address, value);
}

void FcMapperWriteBatteryRam(uint16_t address, uint8_t value) {
  if (address >= kBatteryRamFirst)
    FcMemory.FcCpuPages[address >> kFcPageShift][address & kFcPageMask] = value;
}

uint8_t FcMapperReadBatteryRam(uint16_t address) {
  return address >= kBatteryRamFirst ? FcCpuPeek(address) : 0;
}

void FcMapperWriteLow(uint16_t address, uint8_t value) {
  const FcMapperOps* mapper = Loaded();
  if (mapper != nullptr && mapper->writeLow != nullptr)
    mapper->writeLow(address, value);
  else
    FcMapperWriteBatteryRam(address, value);
}

uint8_t FcMapperRead(uint16_t address) {
  const FcMapperOps* mapper = Loaded();
  if (mapper != nullptr && mapper->read != nullptr) return mapper->read(address);
  return FcMapperReadBatteryRam(address);
}

int32_t FcMapperIrq() {
  const FcMapperOps* mapper = Loaded();
  return mapper != nullptr && mapper->irq != nullptr ? mapper->irq() : 0;
}

// Line 250 also carries the frame interrupt and steps the mapper's counter twice more: the
// counters see 264 polls a frame. Every other line steps the counter once, as the last call.
int32_t FcIrqPoll() {
  if (FcPpu.FcLine == kFrameIrqLine) return FcIrqPollFrameLine();
  return FcMapperIrq();
}

int32_t FcIrqPollFrameLine() {
  int32_t result = static_cast<int32_t>(FcOptions.FrameIrq) | FcMapperIrq();
  result |= FcMapperIrq();
  return result | FcMapperIrq();
}

void FcMapperSerialize(StateIo& io) {
  if (!io.Ok()) return;
  const FcMapperOps* mapper = Loaded();
  if (mapper == nullptr) {
    Unsupported();
    io.Refuse();
  } else if (mapper->serialize != nullptr) {
    mapper->serialize(io);
  }
}

void FcMirrorSync(int32_t mirroring) {
  FcPpuCatchUp();
  FcSetMirroring(mirroring);
}

void FcScreensSync(int32_t screens) {
  FcPpuCatchUp();
  FcSetScreens(screens);
}
