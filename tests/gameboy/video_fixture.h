// A loaded monochrome or colour cartridge whose LCD a test drives tick by tick, with the
// renderer set to draw the frame in progress.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "cart_fixture.h"
#include "driver/emu.h"
#include "gameboy/console.h"
#include "gameboy/machine.h"

// Fills tile n (tile data at 0x8000 of the given video-RAM bank) with one colour number.
void GbSolidTile(GbMachine& m, int n, int colour, int bank = 0);

class GbLcdTest : public testing::Test {
 protected:
  void LoadCart(uint8_t type = 0x00, uint8_t colour = 0x00);
  void TearDown() override;
  // Ticks until the LCD stands at the given line and tick.
  void TickTo(int line, int tick);
  // Picture byte and attribute byte of screen pixel (x, y).
  uint8_t Pixel(int x, int y) const;
  uint8_t Attr(int x, int y) const;

  GbMachine m;
};
