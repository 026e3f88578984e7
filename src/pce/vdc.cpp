// Video display controller: for now only the line counter that drives the frame hook.
#include "pce/vdc.h"

#include "driver/frame.h"

PceVdcState PceVdc;

bool PceLineStep() {
  PceVdc.lineToggle = !PceVdc.lineToggle;
  if (PceVdc.lineToggle) return false;
  ++PceVdc.LineCounter;
  if (PceVdc.LineCounter < kPceFrameHookLine) return false;
  if (PceVdc.LineCounter == kPceFrameHookLine) {
    FrameHook(PceVdc.frameWidth, PceVdc.frameHeight);
    return false;
  }
  PceVdc.LineCounter = 0;
  return false;
}

uint8_t PceVdcRead(int) { return 0; }
void PceVdcWrite(int, uint8_t) {}
int32_t PceVideoInit() { return 0; }
void PceVideoRelease() {}
int32_t PceVideoSaveState() { return 0; }
int32_t PceVideoLoadState() { return 0; }
