// The state the console's own boot program leaves behind when it hands over to the cartridge
// at 0x100, set up directly, with no boot program run: the full picture starts from it, the
// plug-in model from its own simpler reset.
#pragma once

struct GbMachine;

// After the cartridge is loaded and the processor reset: registers, I/O, the boot logo in
// video RAM (monochrome model), DIV's phase and the LCD's position.
void GbFullPostBoot(GbMachine& m);
