#include "superfamicom/machine_fixture.h"

#include <memory>

#include "driver/consoles.h"
#include "driver/emu.h"
#include "driver/frame.h"
#include "superfamicom/console.h"
#include "superfamicom/cpu.h"
#include "superfamicom/pad.h"
#include "superfamicom/render.h"

namespace {

// The machine RunFrames runs. The frame hook renders and hands the pads over through the
// console table, so while it runs the console's row is one that reaches this machine.
SfcMachine* running = nullptr;

ConsoleOps RunningRow() {
  ConsoleOps row = *EmuConsoleOps(kConsoleSuperFamicom);
  row.render = [](SurfaceDesc* surface) { return SfcRender(*running, surface); };
  row.updatePad = [](PadState* pads) { SfcUpdatePad(*running, pads); };
  return row;
}

}  // namespace

std::vector<uint8_t> SfcTestImage(const std::vector<uint8_t>& program,
                                  const std::vector<uint8_t>& nmi) {
  std::vector<uint8_t> image(0x8000, 0);
  std::copy(program.begin(), program.end(), image.begin());
  std::copy(nmi.begin(), nmi.end(), image.begin() + kSfcTestNmiOffset);
  image[0x7800] = 0x40;  // RTI
  image[0x7FD7] = 5;     // 32 KB
  auto vector = [&](uint32_t at, uint16_t target) {
    image[at - 0x8000] = static_cast<uint8_t>(target);
    image[at - 0x8000 + 1] = static_cast<uint8_t>(target >> 8);
  };
  vector(0xFFEA, 0xF000);
  vector(0xFFEE, 0xF800);
  vector(0xFFE6, 0xF800);
  vector(0xFFE4, 0xF800);
  vector(0xFFF4, 0xF800);
  vector(0xFFFE, 0xF800);
  vector(0xFFFC, 0x8000);
  return image;
}

void SfcMachineTest::Load(const std::vector<uint8_t>& image, const std::string& name) {
  // The new machine takes the old one's place, so that `m` names it.
  SfcUnload(m);
  std::destroy_at(&m);
  std::construct_at(&m);
  LogCapture capture;
  loadResult_ = SfcLoad(m, TestWriteFile(name, image).c_str());
  log_ = capture.Text();
}

void SfcMachineTest::RunFrames(int32_t frameSkip) {
  ConsoleType = kConsoleSuperFamicom;
  FrameSkip = frameSkip;
  FrameCounter = 0;
  EmuRequest = kRequestNone;
  LogCapture quiet;
  static const ConsoleOps row = RunningRow();
  running = &m;
  const ConsoleOps* previous = EmuReplaceConsole(kConsoleSuperFamicom, &row);
  SfcCpuRun(m);
  EmuReplaceConsole(kConsoleSuperFamicom, previous);
  running = nullptr;
}

void SfcMachineTest::TearDown() {
  SfcUnload(m);
  FrameBufferFree();
  FrameSkip = 0;
}
