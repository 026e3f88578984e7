// The windows of the full picture. Each area takes a four-bit setting (window 1 inverted and
// enabled, window 2 inverted and enabled) and a two-bit rule for when both are enabled.
#include "superfamicom/full_window.h"

#include "superfamicom/full_ppu.h"
#include "superfamicom/machine.h"
#include "superfamicom/ppu_registers.h"

namespace {

constexpr uint8_t kWindow1Invert = 0x01;
constexpr uint8_t kWindow1Enable = 0x02;
constexpr uint8_t kWindow2Invert = 0x04;
constexpr uint8_t kWindow2Enable = 0x08;

enum WindowLogic {
  kWindowOr,
  kWindowAnd,
  kWindowXor,
  kWindowXnor
};

// A window covers its left edge to its right edge, both included; a left edge past the right
// one leaves it empty (and inverting it covers the whole line).
bool InWindow(SfcMachine& m, uint32_t leftRegister, uint32_t x, bool invert) {
  bool inside =
      x >= SfcFullReg(m.fullPpu, leftRegister) && x <= SfcFullReg(m.fullPpu, leftRegister + 1);
  return inside != invert;
}

}  // namespace

void SfcFullWindowMask(SfcMachine& m, int area, bool (&covered)[kSfcFullWidth]) {
  // Two areas per setting register (W12SEL, W34SEL, WOBJSEL), four per rule register: the
  // backgrounds in WBGLOG, the sprites and the colour window in WOBJLOG's low bits.
  auto index = static_cast<uint32_t>(area);
  uint8_t setting = static_cast<uint8_t>(SfcFullReg(m.fullPpu, kSfcRegWindowBg12 + index / 2) >>
                                         4 * (index & 1)) &
                    0x0F;
  uint32_t logicShift = 2 * (index & 3);
  uint32_t logicRegister =
      index < kSfcFullWindowSprites ? kSfcRegWindowBgLogic : kSfcRegWindowObjLogic;
  uint32_t logic = (SfcFullReg(m.fullPpu, logicRegister) >> logicShift) & 3;
  bool use1 = (setting & kWindow1Enable) != 0;
  bool use2 = (setting & kWindow2Enable) != 0;
  for (uint32_t x = 0; x < kSfcFullWidth; ++x) {
    bool in1 =
        use1 && InWindow(m, kSfcRegWindow1Left, x, (setting & kWindow1Invert) != 0);
    bool in2 =
        use2 && InWindow(m, kSfcRegWindow2Left, x, (setting & kWindow2Invert) != 0);
    if (!use1 || !use2) {
      covered[x] = in1 || in2;
      continue;
    }
    switch (logic) {
      case kWindowOr:
        covered[x] = in1 || in2;
        break;
      case kWindowAnd:
        covered[x] = in1 && in2;
        break;
      case kWindowXor:
        covered[x] = in1 != in2;
        break;
      default:
        covered[x] = in1 == in2;
        break;
    }
  }
}
