#include "superfamicom/machine_fixture.h"

#include <memory>

#include "driver/emu.h"
#include "fixtures/test_run.h"
#include "superfamicom/console.h"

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
  // The new machine takes the old one's place, so that `m` names it. It keeps the run's
  // settings a test gave the old one, as the driver sets them on each machine before its load.
  const bool fullPicture = m.fullPicture;
  const int32_t frameSkip = m.frameSkip;
  const bool waitLoopSkipping = m.waitLoopSkipping;
  SfcUnload(m);
  std::destroy_at(&m);
  std::construct_at(&m);
  m.fullPicture = fullPicture;
  m.frameSkip = frameSkip;
  m.waitLoopSkipping = waitLoopSkipping;
  LogCapture capture;
  loadResult_ = SfcLoad(m, TestWriteFile(name, image).c_str());
  log_ = capture.Text();
}

int32_t SfcMachineTest::RunFrames(int32_t frameSkip) {
  LogCapture quiet;
  TestRun run(kConsoleSuperFamicom, m, frameSkip);
  run.RunOnce();
  return run.session().frame.counter;
}

void SfcMachineTest::TearDown() { SfcUnload(m); }
